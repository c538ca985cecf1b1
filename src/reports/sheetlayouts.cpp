/*
 * Builds the printed form of a single sheet: heading, identity boxes, dates, status, then the
 * query, its actionees and boxes to sign, and, for the query-and-response form, the further-action
 * stage. The sheet is the first record of the context; its type row supplies the captions, and an
 * empty label there can leave out the part it names. The helpers add their bands and tables to the
 * end of the document, so the order of calls in build is the order on paper. Without a database
 * the narratives, the originator's name and the recipients are left out.
 */
#include "reports/sheetlayouts.h"

#include "base/sharedvalues.h"
#include "base/text.h"
#include "core/companies/companylookups.h"
#include "core/queries/querysheets.h"
#include "core/queries/querystatus.h"
#include "core/queries/recipients.h"
#include "reports/registerselection.h"
#include "reports/reportkeys.h"
#include "reports/sheetreportparts.h"
#include "reportwriter/reportbands.h"
#include "reportwriter/reportmetrics.h"
#include "reportwriter/reporttable.h"

namespace Parts = SheetReportParts;

namespace {

constexpr qreal padding = 1.5;
const QColor sectionFill(225, 225, 225);
const ReportTextStyle captionStyle = ReportTextStyle().withSize(7).withColor(QColor(90, 90, 90));
const ReportTextStyle valueStyle = ReportTextStyle().withSize(10);
const ReportTextStyle textStyle = ReportTextStyle().withSize(10);

struct Field {
    QString caption;
    QString value;
    qreal width = 0;
};

// A row of boxes, each with a small caption at its top and the value below it.
ReportBand fieldBoxes(const QList<Field> &fields, const ReportTextStyle &style = valueStyle) {
    ReportBand band;
    qreal x = 0;
    for (const Field &f : fields) {
        band.addStretchBox(x, 0, f.width);
        // The value is placed 0.5 mm under the end of its caption, so a taller caption pushes it
        // down.
        const qreal below =
            band.addText(x + padding, padding, f.width - 2 * padding, f.caption, captionStyle);
        band.addText(x + padding, below + 0.5, f.width - 2 * padding, f.value, style);
        x += f.width;
    }
    band.setBottomSpacing(padding);
    // Room for one caption line and one value line, so a row of empty values keeps its height.
    band.setMinimumHeight(ReportMetrics::lineHeight(captionStyle) +
                          ReportMetrics::lineHeight(style) + 2 * padding + 0.5);
    return band;
}

// Boxes of equal width across the page.
QList<Field> spread(const QList<std::pair<QString, QString>> &pairs, qreal width) {
    QList<Field> fields;
    // The guard avoids dividing by zero. With a width of 190, four pairs give boxes of 47.5 each.
    const qreal each = pairs.isEmpty() ? width : width / pairs.size();
    for (const auto &[caption, value] : pairs)
        fields.append({caption, value, each});
    return fields;
}

void addSection(ReportDocument &doc, const QString &caption) {
    doc.addSpace(3);
    ReportBand band;
    const ReportTextStyle style = ReportTextStyle().withSize(10).withBold();
    const qreal height = ReportMetrics::lineHeight(style) + 2 * padding;
    band.addBox(QRectF(0, 0, doc.contentWidth(), height), ReportBoxStyle::filled(sectionFill, 0.2));
    band.addText(padding, padding, doc.contentWidth() - 2 * padding, caption, style);
    band.setMinimumHeight(height);
    // A section caption must not be left alone at the foot of a page.
    band.setKeepWithNext(true);
    doc.addBand(band);
}

// The text in a frame, with room to write when there is none.
void addTextBox(ReportDocument &doc, const QString &text) {
    ReportBand band;
    band.addStretchBox(0, 0, doc.contentWidth());
    band.addText(2, 2, doc.contentWidth() - 4, text, textStyle);
    band.setBottomSpacing(2);
    // Text of blanks counts as none: it gets 25 mm to write in, any other text at least 12 mm.
    band.setMinimumHeight(text.trimmed().isEmpty() ? 25 : 12);
    doc.addBand(band);
}

void addNarrative(ReportDocument &doc, const QString &narrative) {
    const QString text = withoutTrailingWhiteSpace(narrative);
    if (text.trimmed().isEmpty())
        return;
    ReportBand band;
    band.addText(0, 1.5, doc.contentWidth(), text, textStyle.withSize(9).withItalic());
    band.setBottomSpacing(1);
    doc.addBand(band);
}

void addRecipients(ReportDocument &doc, Database *db, const QuerySheets::SheetKey &key,
                   const QString &level) {
    const qreal width = doc.contentWidth();
    const ReportTextStyle cellStyle = ReportTextStyle().withSize(9);
    const qreal cellPadding = 1.2;
    // A reference stays whole on one line, however wide its letters.
    const qreal ref = qMax<qreal>(22, ReportKeys::companyReference(cellStyle) + 2 * cellPadding);
    // Name and Dealt With take 62 + 18 = 80 mm and Comments the rest: with a width of 190 and a
    // reference column of 22 that is 88 mm. A wider reference column narrows Comments only.
    ReportTable table({keyColumn(QStringLiteral("Ref."), ref, ref),
                       {QStringLiteral("Name"), 62},
                       {QStringLiteral("Dealt With"), 18, Qt::AlignHCenter},
                       {QStringLiteral("Comments"), width - ref - 80}});
    table.setTextStyle(cellStyle);
    table.setHeadingStyle(cellStyle.withBold());
    table.setCellPadding(cellPadding);
    // The empty list without a database is what lets the loop below dereference db.
    const QList<Record> recipients = db ? Recipients::forSheet(*db, key, level) : QList<Record>{};
    for (const Record &r : recipients) {
        // Hides the column width of the same name. The reference goes to the lookup as stored;
        // trailing blanks are cut for printing only.
        const QString ref = r.text(QStringLiteral("NAMEREF"));
        if (ref.trimmed().isEmpty())
            continue;
        table.addRow({withoutTrailingBlanks(ref),
                      withoutTrailingBlanks(CompanyLookups::getNameByRef(*db, ref)),
                      r.flag(QStringLiteral("DEALTWITH")) ? QStringLiteral("Yes") : QString(),
                      withoutTrailingWhiteSpace(Recipients::plainComments(r))});
    }
    // Counted on the table, not the list, since recipients without a reference are skipped and may
    // leave it empty.
    if (table.rowCount() == 0)
        table.addRow({QString(), QStringLiteral("None"), QString(), QString()});
    doc.addSpace(1.5);
    table.appendTo(doc);
}

// "Signed", "Name" and "Date" boxes to sign in, under a caption.
void addSignatures(ReportDocument &doc, const QString &caption) {
    doc.addSpace(2.5);
    const qreal width = doc.contentWidth();
    ReportBand band;
    const qreal top = band.addText(0, 0, width, caption, ReportTextStyle().withSize(9).withBold());
    const qreal boxTop = top + 1;
    const qreal boxHeight = 14;
    // The shares add up to the full width; on 190 mm the boxes are 85.5, 66.5 and 38 mm.
    const QList<std::pair<QString, qreal>> boxes = {{QStringLiteral("Signed"), width * 0.45},
                                                    {QStringLiteral("Name"), width * 0.35},
                                                    {QStringLiteral("Date"), width * 0.20}};
    qreal x = 0;
    for (const auto &[text, w] : boxes) {
        band.addBox(QRectF(x, boxTop, w, boxHeight));
        band.addText(x + padding, boxTop + padding, w - 2 * padding, text, captionStyle);
        x += w;
    }
    band.setMinimumHeight(boxTop + boxHeight);
    doc.addBand(band);
}

// Used by both title and build, so the preview caption and the printed heading fall back to the
// same words.
QString typeDescription(const Record &type) {
    const QString desc = type.trimmed(QStringLiteral("DESC"));
    return desc.trimmed().isEmpty() ? QStringLiteral("Query & Response Sheet") : desc;
}

} // namespace

QString SheetFormLayout::name() const {
    return m_stages == Stages::Instruction ? QStringLiteral("PRNINSTR")
                                           : QStringLiteral("PRNQSHEET");
}

QString SheetFormLayout::title(const ReportContext &context) const {
    if (context.records.isEmpty())
        return QStringLiteral("Query & Response Sheet");
    const Record &sheet = context.records.first();
    const Record type = Parts::typeRow(context, sheet.text(QStringLiteral("TYPE")));
    Parts::References references(context.database);
    return typeDescription(type) + QStringLiteral(" ") + references.of(sheet);
}

ReportDocument SheetFormLayout::build(const ReportContext &context) const {
    ReportDocument doc(context.pageSetup);
    const qreal width = doc.contentWidth();
    const SharedValues *sv = context.values;
    // Set before the test for records, so that a form without a sheet has its footer too.
    doc.setPageFooter(Parts::pageFooter(context, width));
    if (context.records.isEmpty()) {
        ReportHeading heading;
        heading.logo = context.logo;
        heading.topLine = QStringLiteral("Query & Response Sheet");
        doc.setPageHeader(ReportBands::pageHeader(heading, width));
        return doc;
    }
    const Record &sheet = context.records.first();
    const QuerySheets::SheetKey key = QuerySheets::SheetKey::fromRecord(sheet);
    const Record type = Parts::typeRow(context, key.type);
    Database *db = context.database;
    Parts::References references(db);
    const QString reference = references.of(sheet);
    // This one date is printed in the heading and also decides the status and the days late, so
    // the form agrees with itself when the caller gives a date other than today.
    const QDate printed = Parts::printedOn(context);

    ReportHeading heading;
    heading.logo = context.logo;
    heading.topLine = typeDescription(type);
    // The project title comes first, then the project itself; without shared values the second
    // line stays empty.
    QString project = sv ? sv->projtitle.trimmed() : QString();
    if (project.isEmpty() && sv)
        project = sv->project.trimmed();
    heading.secondLine = project;
    heading.rightText =
        reference + QStringLiteral("\nPrinted ") + Parts::dateText(printed, context);
    doc.setPageHeader(ReportBands::pageHeader(heading, width));

    // Who raised it and under which references.
    QString originator = withoutTrailingBlanks(key.madeby);
    if (db) {
        const QString name = withoutTrailingBlanks(CompanyLookups::getNameByRef(*db, key.madeby));
        // A reference with no known name is printed alone, without a dangling dash.
        if (!name.trimmed().isEmpty())
            originator += QStringLiteral(" - ") + name;
    }
    const QString mcinoLabel = type.trimmed(QStringLiteral("MCINO"));
    const bool mcino = !mcinoLabel.trimmed().isEmpty();
    // The shares add up to the full width either way: 0.5 + 0.25 + 0.25 with the third box, 0.7 +
    // 0.3 without it. A change to one needs a change to the others.
    QList<Field> identity{{Parts::caption(type, QStringLiteral("MADEBY")), originator,
                           mcino ? width * 0.5 : width * 0.7},
                          {Parts::caption(type, QStringLiteral("QUERYNO")), reference,
                           mcino ? width * 0.25 : width * 0.3}};
    if (mcino)
        identity.append({mcinoLabel, sheet.trimmed(QStringLiteral("MCINO")), width * 0.25});
    doc.addBand(fieldBoxes(identity, valueStyle.withBold()));

    QList<std::pair<QString, QString>> dates;
    // The same field name is read from two records: in the type row it holds the label, in the
    // sheet the date. A date without a label is left out even when the sheet has one, and the
    // remaining boxes share the width.
    for (const QString &field : RegisterSelection::dateFields()) {
        const QString caption = type.trimmed(field);
        if (!caption.trimmed().isEmpty())
            dates.append({caption, Parts::dateText(sheet.date(field), context)});
    }
    if (!dates.isEmpty())
        doc.addBand(fieldBoxes(spread(dates, width)));

    const QString status = Parts::status(sheet, printed);
    const QString late = Parts::daysLate(Parts::calendar(context), sheet, printed);
    QString statusLine = QStringLiteral("Status as at ") + Parts::dateText(printed, context) +
                         QStringLiteral(": ") + Parts::statusWord(status);
    if (!late.isEmpty())
        statusLine += QStringLiteral(" (") + late + QStringLiteral(" late)");
    ReportBand statusBand;
    statusBand.addText(0, 1.5, width, statusLine, ReportTextStyle().withSize(9).withBold());
    doc.addBand(statusBand);

    // The query and its actionees.
    const QString detailsLabel = type.trimmed(QStringLiteral("DETAILS"));
    if (!detailsLabel.trimmed().isEmpty()) {
        addSection(doc, detailsLabel);
        addTextBox(doc, Parts::plainText(sheet.text(QStringLiteral("DETAILS"))));
    }
    // Stands outside the test above, so it is printed whether or not the type labels DETAILS.
    if (db)
        addNarrative(doc, QueryStatus::getPreNarByTqTyp(*db, key.type, QStringLiteral("A")));
    const QString actionLabel = type.trimmed(QStringLiteral("ACTION"));
    if (!actionLabel.trimmed().isEmpty()) {
        addSection(doc, actionLabel);
        addRecipients(doc, db, key, QStringLiteral("A"));
    }
    // Both signature blocks are printed even when ACTION has no label and its list was left out.
    addSignatures(doc, Parts::caption(type, QStringLiteral("MADEBY")));
    addSignatures(doc, Parts::caption(type, QStringLiteral("ACTION")));

    // The further-action stage.
    const QString furtherLabel = type.trimmed(QStringLiteral("FURTHER"));
    // The instruction form ends with the signatures above. A type without a FURTHER label ends
    // there too and loses its ACTIONBY part, which is nested in here.
    if (m_stages == Stages::QueryAndResponse && !furtherLabel.trimmed().isEmpty()) {
        addSection(doc, furtherLabel);
        addTextBox(doc, Parts::plainText(sheet.text(QStringLiteral("FURTHER"))));
        // The level of this stage is a single blank, where the query's is "A"; the recipients
        // below are read under the same code.
        if (db)
            addNarrative(doc, QueryStatus::getPreNarByTqTyp(*db, key.type, QStringLiteral(" ")));
        const QString byLabel = type.trimmed(QStringLiteral("ACTIONBY"));
        if (!byLabel.trimmed().isEmpty()) {
            addSection(doc, byLabel);
            addRecipients(doc, db, key, QStringLiteral(" "));
        }
        // Signatures are asked for even when ACTIONBY has no label, so furtherLabel goes along
        // with the call.
        addSignatures(doc, Parts::label(type, QStringLiteral("ACTIONBY"), furtherLabel));
    }
    return doc;
}
