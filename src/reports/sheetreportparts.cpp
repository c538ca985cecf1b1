/*
 * Works out the texts, dates and labels that the query-sheet layouts print, from a report context
 * and the sheet's record. Missing pieces of the context have fallbacks: today for the dates, a
 * default weekend for the calendar, an empty type row without a database. Status and lateness both
 * pass the return dates through asItStood() first, so a register run for a past date shows the
 * sheets as they were then. The functions keep no state between calls; only References does,
 * remembering the prefixes it has looked up.
 */
#include "reports/sheetreportparts.h"

#include "base/dates.h"
#include "base/sharedvalues.h"
#include "base/text.h"
#include "core/calendar/datefunctions.h"
#include "core/calendar/projectcalendar.h"
#include "core/queries/querynumbering.h"
#include "core/queries/querystatus.h"
#include "core/querytypes/querytypes.h"
#include "core/querytypes/typedefaults.h"
#include "reportwriter/reportbands.h"
#include "storage/memotext.h"

#include <QRegularExpression>

namespace SheetReportParts {

QString dateText(const QDate &date, const ReportContext &context) {
    return Dates::text(date, context.values && context.values->usDateFormat);
}

QString plainText(const QString &stored) {
    return withoutTrailingWhiteSpace(uncodeText(stored));
}

QString summary(const QString &plain, int length) {
    // Trimming first means that a line break at the very end does not count as a cut and brings no
    // dots.
    QString text = plain.trimmed();
    const qsizetype lineEnd = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    bool cut = false;
    if (lineEnd >= 0) {
        text.truncate(lineEnd);
        cut = true;
    }
    if (text.size() > length) {
        // Cuts at the last blank up to the limit unless that would lose half the text or more. For
        // "Check valve position", a length of 12 finds the blank at 11 and gives "Check valve...",
        // while 10 finds only the one at 5 and cuts inside the word: "Check valv...". The dots
        // come on top of the length.
        qsizetype at = text.lastIndexOf(u' ', length);
        if (at <= length / 2)
            at = length;
        text.truncate(at);
        cut = true;
    }
    text = withoutTrailingWhiteSpace(text);
    return cut ? text + QStringLiteral("...") : text;
}

QDate asAt(const ReportContext &context) {
    // The shared date is passed on even when it is empty; the functions below then leave the
    // stored return dates as they are.
    return context.values ? context.values->date : QDate::currentDate();
}

QDate printedOn(const ReportContext &context) {
    const QDate date = context.parameters.printed;
    return date.isValid() ? date : QDate::currentDate();
}

WorkingCalendar calendar(const ReportContext &context) {
    const QString days = context.values ? context.values->inhibitdays : QStringLiteral("SAT,SUN,");
    if (!context.database)
        return WorkingCalendar(days);
    return WorkingCalendar(days, Holidays::load(*context.database));
}

QString typeCode(const ReportContext &context) {
    const QString &given = context.parameters.type;
    if (!given.trimmed().isEmpty())
        return QueryTypes::key(given);
    // Compact rows are asked before records, and an empty set of rows falls through to the
    // records.
    if (context.sheets && !context.sheets->isEmpty())
        return context.sheets->at(0).text(SheetRows::field(QStringLiteral("TYPE")));
    if (!context.records.isEmpty())
        return context.records.first().text(QStringLiteral("TYPE"));
    return {};
}

Record typeRow(const ReportContext &context, const QString &code) {
    if (!context.database)
        return Record(QueryTypes::table());
    return QueryTypes::lookup(*context.database, code);
}

QString label(const Record &type, const QString &field, const QString &fallback) {
    const QString text = type.trimmed(field);
    return text.trimmed().isEmpty() ? fallback : text;
}

QString caption(const Record &type, const QString &field) {
    return label(type, field, QueryTypes::designCaption(field));
}

QString References::of(const Record &sheet) {
    return of(sheet.text(QStringLiteral("MADEBY")), sheet.text(QStringLiteral("QUERYNO")));
}

QString References::of(const QString &madeby, const QString &queryno) {
    auto it = m_prefixes.find(madeby);
    if (it == m_prefixes.end()) {
        // Without a database the prefix is three blanks, which the trimming below removes, leaving
        // the number alone.
        const QString prefix =
            m_db ? QueryNumbering::getTqPrefixByRef(*m_db, madeby) : QString(3, u' ');
        it = m_prefixes.insert(madeby, prefix);
    }
    return withoutTrailingWhiteSpace(QueryNumbering::queryReference(*it, queryno).trimmed());
}

namespace {
// Hides a date that lies after the As-at date. With 10 March as the As-at date, a return on 12
// March becomes empty and one on 10 March stands.
QDate asItStood(const QDate &date, const QDate &asAt) {
    if (asAt.isValid() && date.isValid() && date > asAt)
        return {};
    return date;
}
} // namespace

QDate returnedByActionee(const Record &sheet, const QDate &asAt) {
    return asItStood(sheet.date(QStringLiteral("RETEDATE")), asAt);
}

QDate returnedToOriginator(const Record &sheet, const QDate &asAt) {
    return asItStood(sheet.date(QStringLiteral("RETURNDATE")), asAt);
}

QString status(const Record &sheet, const QDate &asAt) {
    return status(sheet.date(QStringLiteral("RETNDATE")), sheet.date(QStringLiteral("RETEDATE")),
                  sheet.date(QStringLiteral("RETURNDATE")), asAt);
}

QString status(const QDate &dueBack, const QDate &returnedByActionee,
               const QDate &returnedToOriginator, const QDate &asAt) {
    // The due-back date goes in unfiltered: it is a deadline, which may well lie after the As-at
    // date.
    return QueryStatus::tqStatus(dueBack, asItStood(returnedByActionee, asAt),
                                 asItStood(returnedToOriginator, asAt), asAt);
}

QString daysLate(const WorkingCalendar &calendar, const Record &sheet, const QDate &asAt) {
    return daysLate(calendar, sheet.date(QStringLiteral("RETNDATE")),
                    sheet.date(QStringLiteral("RETEDATE")), asAt);
}

QString daysLate(const WorkingCalendar &calendar, const QDate &dueBack,
                 const QDate &returnedByActionee, const QDate &asAt) {
    if (!dueBack.isValid())
        return {};
    // Only the day to count up to falls back to today. asItStood() still gets the As-at date as
    // passed, so an empty one hides no return.
    const QDate today = asAt.isValid() ? asAt : QDate::currentDate();
    return latedays(calendar, 0, dueBack, asItStood(returnedByActionee, asAt), today).trimmed();
}

// Rows already in the context are shared without copying. Otherwise a new table is built on each
// call, so a caller should hold on to the result.
std::shared_ptr<const SheetRows> sheetRows(const ReportContext &context) {
    if (context.sheets)
        return context.sheets;
    auto rows = std::make_shared<SheetRows>();
    rows->reserve(context.records.size());
    for (const Record &r : context.records)
        rows->append(r);
    return rows;
}

// "Completed" must stay last, because statusWord() takes the last entry for an empty status.
const QStringList &statusWords() {
    static const QStringList words{
        QStringLiteral("No Return Date Specified"),    QStringLiteral("Overdue from Actionee"),
        QStringLiteral("Outstanding from Actionee"),   QStringLiteral("Overdue Return to Orig."),
        QStringLiteral("Outstanding Return to Orig."), QStringLiteral("Completed")};
    return words;
}

QString statusWord(const QString &status) {
    return status.isEmpty() ? statusWords().last() : status;
}

ReportBand pageFooter(const ReportContext &context, qreal width) {
    const SharedValues *sv = context.values;
    QString text = sv ? sv->systemname : QStringLiteral("Tollivant");
    // The project title is printed only after a project number; without one the footer goes
    // straight from the program's name to the printing date.
    if (sv && !sv->project.trimmed().isEmpty()) {
        text += QStringLiteral(" - Project ") + sv->project.trimmed();
        if (!sv->projtitle.trimmed().isEmpty())
            text += QStringLiteral(" ") + sv->projtitle.trimmed();
    }
    text += QStringLiteral(" - Printed ") + dateText(printedOn(context), context);
    return ReportBands::pageFooter(text, width);
}

} // namespace SheetReportParts
