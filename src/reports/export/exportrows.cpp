/*
 * Works out the columns of a register export from the type's labels and the requested figures,
 * then turns a sheet into one cell per column. The constructor does the shared reading first: the
 * type record and, when rows are wanted, the calendar and the recipients, hashed by originator and
 * query number. cellsOf then walks m_columns and m_what side by side, taking recipients from that
 * hash and reference prefixes from a cache that it fills as it goes. The database and the shared
 * values are held by reference, so both must outlive the object.
 */
#include "reports/export/exportrows.h"

#include "base/sharedvalues.h"
#include "base/text.h"
#include "core/calendar/projectcalendar.h"
#include "core/queries/financialdetails.h"
#include "core/queries/querynumbering.h"
#include "core/querytypes/querytypes.h"
#include "reports/sheetreportparts.h"
#include "storage/database.h"
#include "storage/memotext.h"
#include "storage/schema.h"

namespace Parts = SheetReportParts;
using namespace RegisterSelection;

namespace RegisterExport {

namespace {

// An empty text becomes an Empty cell, so a writer can tell "nothing here" from the kind alone.
Cell textCell(const QString &text) {
    Cell c;
    if (!text.isEmpty()) {
        c.is = Cell::Is::Text;
        c.text = text;
    }
    return c;
}

// An invalid or null date becomes an Empty cell, so a cell of kind Date holds a date that can be
// formatted.
Cell dateCell(const QDate &date) {
    Cell c;
    if (date.isValid()) {
        c.is = Cell::Is::Date;
        c.date = date;
    }
    return c;
}

// Zero is a number like the others here; a caller that wants a blank has to pass a default Cell
// instead.
Cell numberCell(qint64 number) {
    Cell c;
    c.is = Cell::Is::Number;
    c.number = number;
    return c;
}

// Padding both parts to fixed widths keeps the boundary between them: "A" with "B1" and "AB" with
// "1" would otherwise join to the same key. Storing and looking up must both go through here, or
// recipients are not found.
QString sheetKey(const QString &madeby, const QString &queryno) {
    return padded(madeby, Schema::companyRefWidth) + padded(queryno, Schema::queryNoWidth);
}

// Day 5 of month 3 begins "03/05" in the US form and "05/03" in the other.
QString dateText(const QDate &date, bool us) {
    return date.toString(us ? QStringLiteral("MM/dd/yyyy") : QStringLiteral("dd/MM/yyyy"));
}

QString figuresText(Figures figures) {
    switch (figures) {
    case Figures::CostAndValue:
        return QStringLiteral("Cost & Value");
    case Figures::CostOnly:
        return QStringLiteral("Cost Only");
    case Figures::ValueOnly:
        return QStringLiteral("Value Only");
    case Figures::None:
        return QStringLiteral("None");
    }
    return {};
}

} // namespace

// Line ends are unified before trailing white space goes, so "a\r\nb\rc\n" comes out as "a\nb\nc".
// The memo texts must already be decoded when they get here.
QString cellText(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            // CR LF and a CR alone both end a line.
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            out += u'\n';
        } else if (c == u'\n' || c == u'\t' || c.unicode() >= 0x20) {
            // These two code units pass the control character test above, but XML 1.0 does not
            // allow them either.
            if (c.unicode() != 0xFFFE && c.unicode() != 0xFFFF)
                out += c;
        }
    }
    return withoutTrailingWhiteSpace(out);
}

ExportRows::ExportRows(Database &db, const SharedValues &sv, const Request &request, bool forRows)
    : m_db(db)
    , m_sv(sv)
    , m_request(request) {
    // The normalised key serves both the type lookup and the recipient query, so the two agree on
    // the type.
    m_typeCode = QueryTypes::key(request.criteria.type);
    m_type = QueryTypes::lookup(db, m_typeCode);
    // Only the days late cells use the calendar, so a request for columns alone skips reading the
    // holidays.
    if (forRows)
        m_calendar = WorkingCalendar(sv.inhibitdays, Holidays::load(db));

    // A label of nothing but blanks counts as no label, which leaves its column out.
    const auto labelOf = [&](const QString &field) { return m_type.trimmed(field).trimmed(); };
    const auto labelled = [&](const QString &field) { return !labelOf(field).isEmpty(); };

    addColumn(What::Reference, QStringLiteral("QUERYNO"),
              Parts::caption(m_type, QStringLiteral("QUERYNO")), Kind::Text);
    addColumn(What::Originator, QStringLiteral("MADEBY"),
              Parts::caption(m_type, QStringLiteral("MADEBY")), Kind::Text);
    if (labelled(QStringLiteral("MCINO")))
        addColumn(What::Mcino, QStringLiteral("MCINO"), labelOf(QStringLiteral("MCINO")),
                  Kind::Text);
    for (const QString &field : dateFields()) {
        if (labelled(field))
            addColumn(What::Date, field, labelOf(field), Kind::Date);
    }
    addColumn(What::Status, QStringLiteral("STATUS"), QStringLiteral("Status"), Kind::Text);
    addColumn(What::DaysLate, QStringLiteral("DAYSLATE"), QStringLiteral("Days Late"), Kind::Count);
    // These two flags steer four columns: ACTION also brings in Response and ACTIONBY also brings
    // in Remarks, as those columns have no label of their own. They decide below whether
    // recipients are read at all.
    const bool actionees = labelled(QStringLiteral("ACTION"));
    const bool furtherRecipients = labelled(QStringLiteral("ACTIONBY"));
    if (actionees)
        addColumn(What::Actionees, QStringLiteral("ACTION"), labelOf(QStringLiteral("ACTION")),
                  Kind::Text);
    if (furtherRecipients)
        addColumn(What::FurtherRecipients, QStringLiteral("ACTIONBY"),
                  labelOf(QStringLiteral("ACTIONBY")), Kind::Text);
    if (labelled(QStringLiteral("DETAILS")))
        addColumn(What::Details, QStringLiteral("DETAILS"), labelOf(QStringLiteral("DETAILS")),
                  Kind::Text);
    if (actionees)
        addColumn(What::Response, QStringLiteral("RESPONSE"), QStringLiteral("Response"),
                  Kind::Text);
    if (labelled(QStringLiteral("FURTHER")))
        addColumn(What::Further, QStringLiteral("FURTHER"), labelOf(QStringLiteral("FURTHER")),
                  Kind::Text);
    if (furtherRecipients)
        addColumn(What::Remarks, QStringLiteral("REMARKS"), QStringLiteral("Remarks"), Kind::Text);

    const Figures figures = request.figures;
    // Adds a status column followed by its amounts, but only when the type labels at least one of
    // the amounts. With two of the cost fields labelled, the group is three columns: the status
    // and those two. With none labelled, the status would describe nothing and is left out too.
    const auto addFigures = [&](What status, const QString &statusField,
                                const QString &statusHeader, const QStringList &fields) {
        QStringList shown;
        for (const QString &field : fields) {
            if (labelled(field))
                shown << field;
        }
        if (shown.isEmpty())
            return;
        addColumn(status, statusField, statusHeader, Kind::Text);
        for (const QString &field : shown)
            addColumn(What::Amount, field, labelOf(field), Kind::Amount);
    };
    // Both groups are added for CostAndValue, value before cost; Figures::None matches neither
    // test and adds no amounts.
    if (figures == Figures::CostAndValue || figures == Figures::ValueOnly)
        addFigures(What::ValueStatus, FinancialDetails::valueStatusField,
                   QStringLiteral("Value Status"), FinancialDetails::valueFields);
    if (figures == Figures::CostAndValue || figures == Figures::CostOnly)
        addFigures(What::CostStatus, FinancialDetails::costStatusField,
                   QStringLiteral("Cost Status"), FinancialDetails::costFields);

    // Only the four recipient columns use this data, so without either label the read is spared.
    if (forRows && (actionees || furtherRecipients))
        loadRecipients(db);
}

// The two lists grow together and must stay the same length, because cellsOf uses one index for
// both.
void ExportRows::addColumn(What what, const QString &field, const QString &header, Kind kind) {
    m_columns.append({field, header, kind});
    m_what.append(what);
}

// Every recipient of the type's sheets in one read, instead of a lookup per sheet.
void ExportRows::loadRecipients(Database &db) {
    QString sql = QStringLiteral("SELECT MADEBY, QUERYNO, LEVEL, NAMEREF, DEALTWITH, COMMENTS "
                                 "FROM POPTQACT WHERE TYPE = ?");
    QVariantList binds{m_typeCode};
    const QString originator = m_request.criteria.originator;
    // A blank originator means all of them. A given one is padded to the column width to match the
    // stored form, and narrows the read to that originator's sheets.
    if (!originator.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND MADEBY = ?");
        binds << padded(originator, Schema::companyRefWidth);
    }
    // The order decides the order of the lines in a cell: recipients are appended as they are read
    // and never sorted again, so within a level they follow NAMEREF.
    sql += QStringLiteral(" ORDER BY MADEBY, QUERYNO, LEVEL, NAMEREF");
    Statement st = db.prepare(sql);
    st.bindAll(binds);
    while (st.step()) {
        Recipient r;
        r.reference = withoutTrailingBlanks(st.text(3));
        // A row without a reference would give an empty line in the cell, so it is dropped.
        if (r.reference.trimmed().isEmpty())
            continue;
        // Padding to one character makes an empty LEVEL equal to the blank one. Every other level
        // counts as an actionee.
        r.furtherAction = padded(st.text(2), 1) == u" ";
        r.dealtWith = st.integer(4) != 0;
        // Decoding and cleaning happen once here, so commentLines can test for emptiness and join
        // the texts as they are.
        r.comments = cellText(uncodeText(st.text(5)));
        m_recipients[sheetKey(st.text(0), st.text(1))].append(r);
    }
}

// Picks one level out of the sheet's mixed list. An actionee "ABC" still to act and a "DEF" who
// has dealt with the sheet give "ABC\nDEF (Dealt With)"; with excludeDealtWith only "ABC" is left.
// When nobody qualifies the text is empty, and so is the cell.
QString ExportRows::recipientLines(const QList<Recipient> &recipients, bool furtherAction) const {
    QStringList lines;
    for (const Recipient &r : recipients) {
        if (r.furtherAction != furtherAction)
            continue;
        // The report leaves out those who have dealt with the sheet when so asked.
        if (r.dealtWith && m_request.criteria.excludeDealtWith)
            continue;
        lines << r.reference + (r.dealtWith ? QStringLiteral(" (Dealt With)") : QString());
    }
    return lines.join(u'\n');
}

// Recipients without comments give no entry. Unlike recipientLines, this does not look at
// excludeDealtWith, so a recipient left out of the name column can still have its comments here.
// Two entries come out as "ABC :\nfirst\n\nDEF (Dealt With) :\nsecond".
QString ExportRows::commentLines(const QList<Recipient> &recipients, bool furtherAction) {
    QStringList entries;
    for (const Recipient &r : recipients) {
        if (r.furtherAction != furtherAction || r.comments.isEmpty())
            continue;
        entries << r.reference + (r.dealtWith ? QStringLiteral(" (Dealt With)") : QString()) +
                       QStringLiteral(" :\n") + r.comments;
    }
    return entries.join(QStringLiteral("\n\n"));
}

// Each case below must append exactly one cell, since the writers match cells to columns by
// position. The caller's list is emptied first and can be reused from row to row. The method is
// not const because it adds to m_prefixes.
void ExportRows::cellsOf(const Record &sheet, QList<Cell> &cells) {
    cells.clear();
    cells.reserve(m_columns.size());
    const QDate asAt = m_request.criteria.asAt;
    const QString madeby = sheet.text(QStringLiteral("MADEBY"));
    const QString queryno = sheet.text(QStringLiteral("QUERYNO"));
    const QList<Recipient> *recipients = nullptr;
    // The hash is searched on first use and the result kept for the rest of the row, so up to four
    // recipient columns cost one lookup. A sheet without recipients gets the shared empty list.
    // The pointer into m_recipients stays valid because nothing changes that hash during the call.
    const auto recipientsOf = [&]() -> const QList<Recipient> & {
        static const QList<Recipient> none;
        if (!recipients) {
            const auto it = m_recipients.constFind(sheetKey(madeby, queryno));
            recipients = it == m_recipients.constEnd() ? &none : &*it;
        }
        return *recipients;
    };
    static const QList<FinancialDetails::Status> valueStatuses = FinancialDetails::valueStatuses();
    static const QList<FinancialDetails::Status> costStatuses = FinancialDetails::costStatuses();

    // The column's field names are upper case already: read them without Record's conversion.
    const QMap<QString, QVariant> &values = sheet.values();
    for (qsizetype c = 0; c < m_columns.size(); ++c) {
        const QString &field = m_columns.at(c).field;
        switch (m_what.at(c)) {
        case What::Reference: {
            // The prefix is looked up once per originator and then reused, which spares a database
            // call for every further sheet of the same originator.
            auto it = m_prefixes.find(madeby);
            if (it == m_prefixes.end())
                it = m_prefixes.insert(madeby, QueryNumbering::getTqPrefixByRef(m_db, madeby));
            cells << textCell(
                withoutTrailingWhiteSpace(QueryNumbering::queryReference(*it, queryno).trimmed()));
            break;
        }
        case What::Originator:
            cells << textCell(withoutTrailingBlanks(madeby));
            break;
        case What::Mcino:
            cells << textCell(cellText(values.value(field).toString()));
            break;
        case What::Date:
            cells << dateCell(values.value(field).toDate());
            break;
        case What::Status:
            cells << textCell(Parts::status(sheet, asAt));
            break;
        case What::DaysLate: {
            // LATEDAYS gives "  3 Days"; the count goes out as a number.
            const QString late = Parts::daysLate(m_calendar, sheet, asAt);
            bool ok = false;
            // Skipping empty parts matters because of the leading blanks: the first part of "  3
            // Days" is then "3" and not an empty text. When the text does not start with a number,
            // ok stays false and the cell is left empty, which keeps "not late" apart from a count
            // of 0.
            const int days = late.section(u' ', 0, 0, QString::SectionSkipEmpty).toInt(&ok);
            cells << (ok ? numberCell(days) : Cell{});
            break;
        }
        case What::Actionees:
            cells << textCell(recipientLines(recipientsOf(), false));
            break;
        case What::FurtherRecipients:
            cells << textCell(recipientLines(recipientsOf(), true));
            break;
        case What::Details:
        case What::Further:
            // The memo is decoded before cellText cleans it, so line breaks and control characters
            // that come from decoding are handled too.
            cells << textCell(cellText(uncodeText(values.value(field).toString())));
            break;
        case What::Response:
            cells << textCell(commentLines(recipientsOf(), false));
            break;
        case What::Remarks:
            cells << textCell(commentLines(recipientsOf(), true));
            break;
        case What::ValueStatus:
            cells << textCell(FinancialDetails::statusText(valueStatuses, sheet.trimmed(field)));
            break;
        case What::CostStatus:
            cells << textCell(FinancialDetails::statusText(costStatuses, sheet.trimmed(field)));
            break;
        case What::Amount:
            // The stored whole number of hundredths is passed on unchanged, so no rounding takes
            // place. A missing value converts to 0, so an amount cell is never empty.
            cells << numberCell(values.value(field).toLongLong());
            break;
        }
    }
}

// The number of sheets comes from the caller, so this can only be called with a final count once
// the rows have been walked.
QList<std::pair<QString, Cell>> ExportRows::selectionLines(qint64 sheets) const {
    const Criteria &c = m_request.criteria;
    const bool us = m_sv.usDateFormat;
    QList<std::pair<QString, Cell>> lines;
    lines.append({QStringLiteral("Project"), textCell(m_sv.project.trimmed())});
    lines.append({QStringLiteral("Project Title"), textCell(m_sv.projtitle.trimmed())});
    QString type = m_typeCode.trimmed();
    const QString desc = m_type.trimmed(QStringLiteral("DESC")).trimmed();
    if (!desc.isEmpty())
        type += QStringLiteral(" ") + desc;
    lines.append({QStringLiteral("Type"), textCell(type)});
    const QString originator = c.originator.trimmed();
    lines.append({Parts::caption(m_type, QStringLiteral("MADEBY")),
                  textCell(originator.isEmpty() ? QStringLiteral("All") : originator)});
    lines.append({QStringLiteral("As at Date"), dateCell(c.asAt)});
    // The range test guards the caption list; a criterion outside it is shown as set by hand.
    const int criterion = int(m_request.criterion);
    lines.append(
        {QStringLiteral("Status Criteria"), textCell(criterion >= 0 && criterion < criterionCount
                                                         ? criterionCaptions().at(criterion)
                                                         : QStringLiteral("Manual Criteria"))});
    // The option's numeric value is the index into this list, so the order here has to follow that
    // enumeration.
    static const QStringList options{QStringLiteral("Any"), QStringLiteral("Yes"),
                                     QStringLiteral("No"), QStringLiteral("O/due")};
    // Only dates that the type labels are listed, matching the date columns. c.dates and
    // dateFields() share the index. An option of 1 with just a lower limit reads "Yes, from " and
    // the date.
    for (int i = 0; i < dateCount; ++i) {
        const QString label = m_type.trimmed(dateFields().at(i)).trimmed();
        if (label.isEmpty())
            continue;
        const DateRule &rule = c.dates[i];
        QString text = options.at(int(rule.option));
        if (rule.from.isValid())
            text += QStringLiteral(", from ") + dateText(rule.from, us);
        if (rule.to.isValid())
            text += QStringLiteral(", to ") + dateText(rule.to, us);
        lines.append({label, textCell(text)});
    }
    // Either field may be blank: two references read "ABC or DEF", one stands alone, and none
    // leaves the caption with an empty cell.
    QStringList actionees;
    for (const QString &ref : {c.actionee, c.orActionee}) {
        if (!ref.trimmed().isEmpty())
            actionees << ref.trimmed();
    }
    lines.append(
        {QStringLiteral("Actionee Contains"), textCell(actionees.join(QStringLiteral(" or ")))});
    lines.append({QStringLiteral("Details of Query Contain"), textCell(c.details.trimmed())});
    lines.append({QStringLiteral("Further Actions Contain"), textCell(c.further.trimmed())});
    lines.append({QStringLiteral("Exclude Actionees marked as 'Dealt-With'"),
                  textCell(c.excludeDealtWith ? QStringLiteral("Yes") : QStringLiteral("No"))});
    lines.append({QStringLiteral("Figures"), textCell(figuresText(m_request.figures))});
    lines.append({QStringLiteral("Sheets"), numberCell(sheets)});
    lines.append({QStringLiteral("Exported on"), dateCell(QDate::currentDate())});
    return lines;
}

} // namespace RegisterExport
