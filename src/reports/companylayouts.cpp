/*
 * Lays out company records as three printed documents: a summary table, a detail list and a sheet
 * of address labels. Each build() makes a fresh document from the context's page set-up and goes
 * through the records in the order given. The two lists share setUpPage() for heading and footer
 * and addCount() for the closing total, whereas labels have neither, since the whole sheet is
 * divided into labels. The helpers read the records and the shared values without changing them,
 * and the shared values may be null.
 */
#include "reports/companylayouts.h"

#include "base/dates.h"
#include "base/sharedvalues.h"
#include "reports/reportkeys.h"
#include "reportwriter/reportbands.h"
#include "reportwriter/reportmetrics.h"
#include "reportwriter/reporttable.h"
#include "storage/schema.h"

#include <QDate>

namespace {

const QString projectRowText = QStringLiteral("(this project)");

QString companyTitle(const QString &kind) {
    return QStringLiteral("Companies & Individuals - ") + kind;
}

// The project's own entry is recognised by its untrimmed reference, exactly as projectOwnRef holds
// it, and printed as a phrase. Other references are printed trimmed.
QString shownReference(const Record &r) {
    const QString ref = r.trimmed(QStringLiteral("NAMEREF"));
    return r.text(QStringLiteral("NAMEREF")) == projectOwnRef ? projectRowText : ref;
}

// Uses today's date when the parameters hold no valid one. Without shared values the date is not
// written in the US format.
QString printedDate(const ReportContext &context) {
    QDate date = context.parameters.printed;
    if (!date.isValid())
        date = QDate::currentDate();
    return Dates::text(date, context.values && context.values->usDateFormat);
}

// The common heading and footer of both company lists.
void setUpPage(ReportDocument &doc, const ReportContext &context, const QString &kind) {
    const qreal width = doc.contentWidth();
    const SharedValues *sv = context.values;
    // The heading prefers the project's title, then its number, and falls back to a general line
    // when both are blank or there are no shared values.
    QString project = sv ? sv->projtitle.trimmed() : QString();
    if (project.isEmpty() && sv)
        project = sv->project.trimmed();
    ReportHeading heading;
    heading.logo = context.logo;
    heading.topLine = project.isEmpty() ? QStringLiteral("Companies & Individuals") : project;
    heading.secondLine = companyTitle(kind);
    heading.rightText = QStringLiteral("Printed ") + printedDate(context);
    doc.setPageHeader(ReportBands::pageHeader(heading, width));

    QString footer = sv ? sv->systemname : QStringLiteral("Tollivant");
    if (sv && !sv->project.trimmed().isEmpty())
        footer += QStringLiteral(" - Project ") + sv->project.trimmed();
    doc.setPageFooter(ReportBands::pageFooter(footer, width));
}

// Only a count of exactly 1 takes the singular, so an empty list ends with "0 companies".
void addCount(ReportDocument &doc, int count) {
    doc.addSpace(3);
    ReportBand summary;
    summary.addText(0, 0, doc.contentWidth(),
                    count == 1 ? QStringLiteral("1 company")
                               : QStringLiteral("%1 companies").arg(count),
                    ReportTextStyle().withBold());
    doc.addBand(summary);
}

// Collects ADDRESS1 to ADDRESS5 and then the postcode, leaving out blank ones so that no gaps are
// printed. With only ADDRESS1, ADDRESS3 and POSTCODE filled in, the result has three lines.
QStringList addressLines(const Record &r) {
    QStringList lines;
    for (int i = 1; i <= 5; ++i) {
        const QString line = r.trimmed(QStringLiteral("ADDRESS%1").arg(i));
        if (!line.trimmed().isEmpty())
            lines << line;
    }
    const QString postcode = r.trimmed(QStringLiteral("POSTCODE"));
    if (!postcode.trimmed().isEmpty())
        lines << postcode;
    return lines;
}

} // namespace

QString CompanySummaryLayout::title(const ReportContext &) const {
    return companyTitle(QStringLiteral("Summary"));
}

ReportDocument CompanySummaryLayout::build(const ReportContext &context) const {
    ReportDocument doc(context.pageSetup);
    setUpPage(doc, context, QStringLiteral("Summary"));
    const qreal width = doc.contentWidth();
    // Reference, name, description, contact, telephone; name and description share what the
    // paper leaves.
    const qreal ref = 22;
    const qreal contact = 32;
    const qreal phone = 36;
    // On a width of 190 this leaves 190 - 22 - 32 - 36 = 100, so the name gets 55 and the
    // description 45. The minimum of 40 keeps both columns usable on narrow paper, where the sum
    // may then exceed the width given to fitColumns().
    const qreal rest = qMax<qreal>(40, width - ref - contact - phone);
    // A reference stays whole on one line, however wide its letters.
    const qreal cellPadding = 1;
    // The same style and padding serve for measuring the reference column and for drawing the
    // table. If they differed, the measured width would no longer suit the printed text.
    const ReportTextStyle cellStyle;
    QList<ReportColumn> columns = {
        keyColumn(QStringLiteral("Ref."), ref,
                  ReportKeys::companyReference(cellStyle) + 2 * cellPadding),
        {QStringLiteral("Name"), rest * 0.55},
        {QStringLiteral("Description"), rest * 0.45},
        {QStringLiteral("Contact"), contact},
        {QStringLiteral("Telephone"), phone}};
    fitColumns(columns, width);
    ReportTable table(columns);
    table.setTextStyle(cellStyle);
    table.setCellPadding(cellPadding);
    for (const Record &r : context.records) {
        table.addRow({shownReference(r), r.trimmed(QStringLiteral("NAME")),
                      r.trimmed(QStringLiteral("DESC")), r.trimmed(QStringLiteral("CONTACT")),
                      r.trimmed(QStringLiteral("TFNO"))});
    }
    table.appendTo(doc);
    addCount(doc, int(context.records.size()));
    return doc;
}

QString CompanyDetailLayout::title(const ReportContext &) const {
    return companyTitle(QStringLiteral("Detail"));
}

ReportDocument CompanyDetailLayout::build(const ReportContext &context) const {
    ReportDocument doc(context.pageSetup);
    setUpPage(doc, context, QStringLiteral("Detail"));
    const qreal width = doc.contentWidth();
    const ReportTextStyle text;
    const ReportTextStyle caption = text.withSize(8).withColor(QColor(90, 90, 90));
    const ReportTextStyle bold = text.withSize(10).withBold();
    const ReportTextStyle reference = bold.withKeepWhole();
    // Room for the widest reference on one line.
    const qreal refWidth = qMax<qreal>(24, ReportKeys::companyReference(reference));
    const qreal left = refWidth + 2;
    // The space right of the reference is split 45 to 55 between address and details. With a width
    // of 190 and a reference width of 24, left is 26 and middle is 26 + 164 * 0.45 = 99.8.
    const qreal middle = left + (width - left) * 0.45;
    const qreal captionWidth = 24;

    // Record fields with their captions, in the order in which they are printed.
    const QList<std::pair<QString, QString>> details = {
        {QStringLiteral("CONTACT"), QStringLiteral("Contact")},
        {QStringLiteral("CONTPOS"), QStringLiteral("Position")},
        {QStringLiteral("TFNO"), QStringLiteral("Telephone")},
        {QStringLiteral("TFNO2"), QStringLiteral("Telephone 2")},
        {QStringLiteral("MOBNO"), QStringLiteral("Mobile")},
        {QStringLiteral("MOBNO2"), QStringLiteral("Mobile 2")},
        {QStringLiteral("FAXNO"), QStringLiteral("Fax No.")},
        {QStringLiteral("EMAIL"), QStringLiteral("E-mail")},
        {QStringLiteral("TQPREFIX"), QStringLiteral("Query Prefix")}};

    for (const Record &r : context.records) {
        ReportBand band;
        band.addText(0, 0, refWidth, shownReference(r), reference);
        // The value returned by addText() serves as the top of the next text, so a name that wraps
        // pushes down what follows.
        qreal y = band.addText(left, 0, width - left, r.trimmed(QStringLiteral("NAME")), bold);
        const QString desc = r.trimmed(QStringLiteral("DESC"));
        if (!desc.trimmed().isEmpty())
            y = band.addText(left, y, width - left, desc, text.withItalic());
        y += 1;

        const QStringList address = addressLines(r);
        // The address is kept 3 short of the details column, which leaves a gap between them.
        const qreal addressBottom =
            band.addText(left, y, middle - left - 3, address.join(u'\n'), text);

        // The details start level with the address and move down on their own, so neither column
        // depends on the other's height.
        qreal detailY = y;
        const qreal valueX = middle + captionWidth;
        // A blank value is skipped without moving detailY, so the remaining details close up.
        const auto addDetail = [&](const QString &label, const QString &value) {
            if (value.trimmed().isEmpty())
                return;
            // The caption must be drawn first, as the next statement moves detailY below the
            // value.
            band.addText(middle, detailY, captionWidth, label, caption);
            detailY = band.addText(valueX, detailY, width - valueX, value, text);
        };
        for (const auto &[field, label] : details)
            addDetail(label, r.trimmed(field));
        // Zero or a negative number means there are no response days to print.
        const qint64 days = r.number(QStringLiteral("TQRETND"));
        if (days > 0)
            addDetail(QStringLiteral("Response Days"), QString::number(days));

        // The rule goes below the longer column: with the address ending at 30 and the details at
        // 42, it is drawn at 43.5.
        const qreal bottom = qMax(addressBottom, detailY) + 1.5;
        band.addHorizontalLine(bottom, 0, width, ReportBoxStyle{0.1, QColor(160, 160, 160)});
        band.setBottomSpacing(2);
        // Each company is a band of its own, holding its texts and the closing rule together.
        doc.addBand(band);
    }
    addCount(doc, int(context.records.size()));
    return doc;
}

QString CompanyLabelLayout::title(const ReportContext &) const {
    return QStringLiteral("Address Labels");
}

ReportDocument CompanyLabelLayout::build(const ReportContext &context) const {
    ReportDocument doc(context.pageSetup);
    const ReportLabelSheet sheet = ReportLabelSheet::averyL7163();
    doc.setLabelSheet(sheet);
    const QSizeF area = sheet.contentSize();

    for (const Record &r : context.records) {
        QStringList lines;
        // Index of the name among the lines, for printing it bold; -1 matches no line when the
        // name is blank. It is taken before the name is appended, so it is 1 after a contact and 0
        // without one.
        int nameLine = -1;
        const QString contact = r.trimmed(QStringLiteral("CONTACT"));
        if (!contact.trimmed().isEmpty())
            lines << contact;
        const QString name = r.trimmed(QStringLiteral("NAME"));
        if (!name.trimmed().isEmpty()) {
            nameLine = int(lines.size());
            lines << name;
        }
        lines << addressLines(r);

        ReportBand label;
        if (!lines.isEmpty()) {
            // The largest size at which every line fits; the smallest cuts at the last whole line.
            static constexpr qreal sizes[] = {11, 10, 9, 8, 7};
            // Stays at the smallest size, 7, when none of the candidates fits.
            qreal size = sizes[std::size(sizes) - 1];
            // The first size that fits wins, so the sizes must run from large to small. If the
            // lines need heights of 41, 38 and 34 at sizes 11, 10 and 9 and the label has 35, size
            // 9 is taken.
            for (qreal candidate : sizes) {
                qreal height = 0;
                for (int i = 0; i < lines.size(); ++i) {
                    // The lines are measured with the same size, weight and width as they are
                    // drawn with below, because bold text is wider and may wrap sooner.
                    const ReportTextStyle style =
                        ReportTextStyle().withSize(candidate).withBold(i == nameLine);
                    height += ReportMetrics::textHeight(lines.at(i), style, area.width());
                }
                if (height <= area.height()) {
                    size = candidate;
                    break;
                }
            }
            qreal y = 0;
            for (int i = 0; i < lines.size(); ++i) {
                y = label.addText(0, y, area.width(), lines.at(i),
                                  ReportTextStyle().withSize(size).withBold(i == nameLine));
            }
        }
        // A record without name, contact or address still adds an empty label, so there is one
        // label for each record.
        doc.addLabel(label);
    }
    return doc;
}
