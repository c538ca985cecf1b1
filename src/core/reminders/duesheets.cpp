/*
 * Builds the list of companies to remind from a single query over open actionee entries. Each row
 * gets its status from QueryStatus; rows neither overdue nor soon due are dropped, and the others
 * are collected under their company, whose name and address are looked up once. Only at the end is
 * the reminder log consulted to flag companies already reminded.
 */
#include "core/reminders/duesheets.h"

#include "base/text.h"
#include "core/calendar/workingcalendar.h"
#include "core/companies/companylookups.h"
#include "core/queries/querynumbering.h"
#include "core/queries/querystatus.h"
#include "core/reminders/reminderlog.h"
#include "storage/database.h"
#include "storage/memotext.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace DueSheets {

namespace {

// Blank lines at the top are skipped; details with nothing but blanks give an empty title.
QString firstLine(const QString &storedDetails) {
    const QStringList lines =
        uncodeText(storedDetails).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString &line : lines)
        if (!line.trimmed().isEmpty())
            return line.trimmed();
    return {};
}

} // namespace

QString Sheet::lateText() const {
    if (daysLate > 0)
        return daysLate == 1 ? QStringLiteral("1 working day late")
                             : QStringLiteral("%1 working days late").arg(daysLate);
    if (daysLate == 0)
        return QStringLiteral("due today");
    return daysLate == -1 ? QStringLiteral("due in 1 working day")
                          : QStringLiteral("due in %1 working days").arg(-daysLate);
}

QList<Company> find(Database &db, const WorkingCalendar &calendar, const Criteria &criteria) {
    // A negative dueWithin counts as 0. If no valid date comes back, soon-due sheets are left out
    // but overdue ones are still found.
    const QDate lastDue = calendar.getDate(criteria.asAt, std::max(0, criteria.dueWithin));
    // The sheets whose answer is still owed; the status rule decides which are late or soon due.
    Statement st = db.prepare(QStringLiteral(
        "SELECT a.NAMEREF, q.TYPE, q.MADEBY, q.QUERYNO, q.DETAILS, q.DATERECD, q.ISSUDATE, "
        "q.RETNDATE, q.RETEDATE, q.RETURNDATE FROM POPTQACT a JOIN POPTQ q ON q.TYPE = a.TYPE "
        "AND q.MADEBY = a.MADEBY AND q.QUERYNO = a.QUERYNO WHERE a.LEVEL = 'A' AND "
        "a.DEALTWITH = 0 AND q.DEALTWITH = 0 AND TRIM(a.NAMEREF) <> '' AND q.RETNDATE <> '' "
        "AND q.RETEDATE = '' ORDER BY a.NAMEREF, q.RETNDATE, q.MADEBY, q.TYPE, q.QUERYNO"));
    // A map sorted by reference, which gives the result its order; the sheets keep the order of
    // the query.
    QMap<QString, Company> companies;
    QHash<QString, QString> prefixes;
    while (st.step()) {
        // Columns are read by position, so a change to the SELECT list must be followed in every
        // st.text() call of this loop.
        const QDate due = dateFromStorage(st.text(7));
        const QString status = QueryStatus::tqStatus(due, dateFromStorage(st.text(8)),
                                                     dateFromStorage(st.text(9)), criteria.asAt);
        const bool overdue = status == u"Overdue from Actionee";
        const bool outstanding = status == u"Outstanding from Actionee";
        if (!overdue && !(outstanding && lastDue.isValid() && due <= lastDue))
            continue;
        Sheet sheet;
        sheet.key = QuerySheets::SheetKey::of(st.text(2), st.text(1), st.text(3));
        auto prefix = prefixes.constFind(sheet.key.madeby);
        if (prefix == prefixes.constEnd())
            prefix = prefixes.insert(sheet.key.madeby,
                                     QueryNumbering::getTqPrefixByRef(db, sheet.key.madeby));
        sheet.reference =
            withoutTrailingBlanks(sheet.key.type) + u' ' +
            withoutTrailingBlanks(QueryNumbering::queryReference(*prefix, sheet.key.queryno));
        sheet.title = firstLine(st.text(4));
        sheet.issued = dateFromStorage(st.text(6));
        if (!sheet.issued.isValid())
            sheet.issued = dateFromStorage(st.text(5));
        sheet.dueBack = due;
        sheet.status = status;
        // The sign carries the meaning: 3 is three working days late, -3 is three left. An overdue
        // sheet counts as at least 1, because workdays may find no working day in between (due on
        // a Saturday, seen on the Sunday), and 0 would read as "due today".
        sheet.daysLate = overdue ? std::max(1, calendar.workdays(due, criteria.asAt))
                                 : -calendar.workdays(criteria.asAt, due);
        // Padded to the stored width, so that the map key, the lookups and the comparison with the
        // reminder log all use the same form.
        const QString nameref = padded(st.text(0), Schema::companyRefWidth);
        auto company = companies.find(nameref);
        if (company == companies.end()) {
            Company c;
            c.nameref = nameref;
            c.name = CompanyLookups::getNameByRef(db, nameref).trimmed();
            c.emailField = CompanyLookups::getEmailByRef(db, nameref).trimmed();
            c.address = EmailAddress::check(c.emailField);
            company = companies.insert(nameref, c);
        }
        company->sheets.append(sheet);
    }
    const QSet<QString> reminded = ReminderLog::remindedOn(db, criteria.today);
    QList<Company> result;
    for (Company &c : companies) {
        // Goes by the sending day, not asAt. A company already reminded stays in the result with
        // its flag set, so the caller has to leave it out.
        c.remindedToday = reminded.contains(c.nameref);
        result.append(c);
    }
    return result;
}

} // namespace DueSheets
