/*
 * Builds two sample documents from the records of a report context, taking the records in the
 * order given. The register collects its rows in a table, which goes into the document only when
 * complete, between the page header and a closing count. The label layout turns each record into
 * one label of a fixed sheet and does not use the context's page setup.
 */
#include "demolayouts.h"

#include "base/amounts.h"
#include "reportwriter/reportbands.h"
#include "reportwriter/reporttable.h"
#include "storage/record.h"

ReportDocument DemoRegisterLayout::build(const ReportContext &context) const {
    ReportDocument doc(context.pageSetup);
    const qreal width = doc.contentWidth();
    ReportHeading heading;
    heading.logo = context.logo;
    heading.topLine = context.parameters.topLine;
    heading.secondLine = context.parameters.secondLine;
    heading.rightText = QStringLiteral("As at 01/03/2024");
    doc.setPageHeader(ReportBands::pageHeader(heading, width));
    doc.setPageFooter(ReportBands::pageFooter(QStringLiteral("Demo register"), width));

    // The two outer columns take 30 each and Details the rest, so a content width of 180 leaves it
    // 120.
    ReportTable table({{QStringLiteral("Ref"), 30},
                       {QStringLiteral("Details"), width - 60},
                       {QStringLiteral("Amount"), 30, Qt::AlignRight, true, 2}},
                      Amounts::format);
    QString group;
    for (const Record &r : context.records) {
        // A group ends when GROUP changes, so the records must come sorted by it: A, B, A would
        // give A two groups and two subtotals.
        if (r.trimmed(QStringLiteral("GROUP")) != group) {
            if (!group.isEmpty())
                table.endGroup(QStringLiteral("Subtotal ") + group);
            group = r.trimmed(QStringLiteral("GROUP"));
            table.beginGroup(QStringLiteral("Group ") + group);
        }
        const qint64 amount = r.number(QStringLiteral("AMOUNT"));
        table.addRow({r.trimmed(QStringLiteral("REF")), r.text(QStringLiteral("DETAILS")),
                      Amounts::format(amount, 2)},
                     {amount});
    }
    // The loop closes a group only when the next one starts, so the last is closed here. Without
    // records there is none to close.
    if (!group.isEmpty())
        table.endGroup(QStringLiteral("Subtotal ") + group);
    table.appendTo(doc);

    doc.addSpace(4);
    ReportBand summary;
    summary.addText(0, 0, width,
                    QStringLiteral("Extracted: %1 Records").arg(context.records.size()),
                    ReportTextStyle().withBold());
    doc.addBand(summary);
    return doc;
}

ReportDocument DemoLabelLayout::build(const ReportContext &context) const {
    ReportDocument doc;
    const ReportLabelSheet sheet = ReportLabelSheet::averyL7163();
    doc.setLabelSheet(sheet);
    const qreal width = sheet.contentSize().width();
    for (const Record &r : context.records) {
        ReportBand label;
        if (!r.trimmed(QStringLiteral("NAME")).isEmpty()) {
            // The address starts 1 below the end of the name, wherever that falls.
            const qreal y = label.addText(0, 0, width, r.trimmed(QStringLiteral("NAME")),
                                          ReportTextStyle().withSize(11).withBold());
            label.addText(0, y + 1, width, r.text(QStringLiteral("ADDRESS")),
                          ReportTextStyle().withSize(10));
        }
        // Added even when empty, so that a record without a name still uses up its place on the
        // sheet.
        doc.addLabel(label);
    }
    return doc;
}
