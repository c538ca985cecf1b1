/*
 * Turns an iCalendar file into a plan of holiday dates and, in a separate step, writes that plan
 * to POPHOL. prepare takes the span of years from the database, lets IcsHolidays read the file
 * within it, and merges the days found into one entry per date. apply may run much later, so it
 * reads the stored dates again and trusts those over the plan. Rows with an empty HDATE are free:
 * they are skipped on reading and filled first on writing.
 */
#include "core/calendar/holidayimport.h"

#include "base/sharedvalues.h"
#include "core/calendar/icsholidays.h"
#include "storage/database.h"
#include "storage/record.h"
#include "storage/tables.h"

#include <QSet>

#include <map>

namespace HolidayImport {

namespace {

// Years that no project reaches: a stray date far out does not make yearly repeats run on for
// centuries.
constexpr int earliestYear = 1900;
constexpr int yearsAhead = 50;

int yearOf(Database &db, const QString &sql) {
    const QDate date = dateFromStorage(db.scalar(sql).toString());
    // Year 0 stands for "no date found", as with an empty table; calendarYears passes over it.
    return date.isValid() ? date.year() : 0;
}

QSet<QDate> storedHolidays(Database &db) {
    QSet<QDate> dates;
    Statement st = db.prepare(QStringLiteral("SELECT HDATE FROM POPHOL WHERE HDATE <> ''"));
    while (st.step())
        dates.insert(dateFromStorage(st.text(0)));
    return dates;
}

} // namespace

int Plan::newCount() const {
    return int(std::count_if(entries.begin(), entries.end(),
                             [](const Entry &e) { return !e.alreadyHoliday; }));
}

YearSpan calendarYears(Database &db, const QDate &today) {
    // The span starts with this year and the two after it, and the stored dates can only widen it.
    // In 2024 it begins as 2024 to 2026; a sheet received in 2019 and one returned in 2030 make it
    // 2019 to 2030.
    YearSpan span{today.year(), today.year() + 2};
    const int reached[] = {
        yearOf(db, QStringLiteral("SELECT MIN(HDATE) FROM POPHOL WHERE HDATE <> ''")),
        yearOf(db, QStringLiteral("SELECT MAX(HDATE) FROM POPHOL WHERE HDATE <> ''")),
        yearOf(db, QStringLiteral("SELECT MIN(DATERECD) FROM POPTQ WHERE DATERECD <> ''")),
        yearOf(db, QStringLiteral("SELECT MAX(RETNDATE) FROM POPTQ WHERE RETNDATE <> ''")),
    };
    for (const int year : reached) {
        if (year == 0)
            continue;
        span.first = std::min(span.first, year);
        span.last = std::max(span.last, year);
    }
    // The limits come after the widening, so they also catch stray stored dates: in 2024 a year
    // 2999 is cut to 2074, and a year 203 is raised to 1900.
    span.first = std::max(span.first, earliestYear);
    span.last = std::min(span.last, today.year() + yearsAhead);
    return span;
}

Prepared prepare(Database &db, const QString &path, const QDate &today) {
    Prepared prepared;
    const YearSpan years = calendarYears(db, today);
    IcsHolidays::Options options;
    options.firstYear = years.first;
    options.lastYear = years.last;
    const IcsHolidays::Reading reading = IcsHolidays::readFile(path, options);
    if (!reading.ok()) {
        prepared.problem = reading.problem;
        return prepared;
    }

    Plan &plan = prepared.plan;
    plan.path = path;
    plan.firstYear = years.first;
    plan.lastYear = years.last;
    plan.eventCount = reading.eventCount;
    plan.notes = reading.notes;
    // The map sorts by date, which gives the plan its order. A name that occurs twice on a date is
    // kept once, and "A" and "B" on the same date become "A / B".
    std::map<QDate, QStringList> names;
    for (const IcsHolidays::Day &day : reading.days) {
        QStringList &list = names[day.date];
        if (!list.contains(day.name))
            list << day.name;
    }
    const QSet<QDate> held = storedHolidays(db);
    for (const auto &[date, list] : names)
        plan.entries.append({date, list.join(QStringLiteral(" / ")), held.contains(date)});
    return prepared;
}

Applied apply(Database &db, const SharedValues &sv, const Plan &plan) {
    Applied applied;
    // Both refusals come before the transaction is opened, so a refused call leaves the database
    // untouched.
    if (sv.viewOnly()) {
        applied.problem = QStringLiteral("The project is open view only: no holidays were added.");
        return applied;
    }
    if (sv.calendarlck) {
        applied.problem = QStringLiteral("The calendar is locked: no holidays were added.");
        return applied;
    }
    Transaction t(db);
    // Read again inside the transaction: another workstation may have changed the calendar
    // since the plan was shown.
    const QSet<QDate> held = storedHolidays(db);
    QList<qint64> freeRows;
    Statement free =
        db.prepare(QStringLiteral("SELECT rowid FROM POPHOL WHERE HDATE = '' ORDER BY rowid"));
    // The row numbers are collected before any is filled, so the updates below do not change the
    // set this query is still walking through.
    while (free.step())
        freeRows << free.integer(0);
    qsizetype nextFree = 0;
    const TableDef &pophol = Schema::table(QStringLiteral("POPHOL"));
    for (const Entry &entry : plan.entries) {
        // The entry's `alreadyHoliday` is not consulted, as it dates from the preview. A holiday
        // deleted since then is added again.
        if (held.contains(entry.date) || !entry.date.isValid())
            continue;
        // With two free rows and three new dates, two rows are updated and one is inserted.
        if (nextFree < freeRows.size())
            db.execute(QStringLiteral("UPDATE POPHOL SET HDATE = ? WHERE rowid = ?"),
                       {dateToStorage(entry.date), freeRows.at(nextFree++)});
        else
            Tables::insert(db, Record(pophol).set(QStringLiteral("HDATE"), entry.date));
        ++applied.added;
    }
    t.commit();
    return applied;
}

} // namespace HolidayImport
