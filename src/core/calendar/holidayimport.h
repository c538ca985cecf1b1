#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class Database;
struct SharedValues;

// Public holidays taken into the project calendar (POPHOL) from an iCalendar file: first a plan
// of what the file would add, shown to the user, then, once accepted, the plan's new dates
// written in one transaction. POPHOL keeps dates only; the names are for the preview.
namespace HolidayImport {

struct Entry {
    QDate date;
    QString name; // the names of the file's events on that date, joined with " / "
    bool alreadyHoliday = false;
};

struct Plan {
    QString path;
    // Yearly repeats are expanded over the years the calendar covers: from the first year its
    // holidays or sheets reach (this year at the latest) to the last they reach (two years
    // ahead at the least).
    int firstYear = 0;
    int lastYear = 0;
    int eventCount = 0;
    QList<Entry> entries; // one per date, by date
    QStringList notes;    // the events left out, and why
    int newCount() const;
};

struct Prepared {
    // What is wrong with the file; nothing would be added.
    QString problem;
    Plan plan;
    bool ok() const { return problem.isEmpty(); }
};

struct YearSpan {
    int first = 0;
    int last = 0;
};
YearSpan calendarYears(Database &db, const QDate &today);

// Reads the file and works out what it would add. Writes nothing.
Prepared prepare(Database &db, const QString &path, const QDate &today = QDate::currentDate());

struct Applied {
    QString problem;
    int added = 0;
    bool ok() const { return problem.isEmpty(); }
};

// Makes the plan's dates holidays, all or none: dates that became holidays since the plan was
// made are passed over, free rows (an empty date) are used before new rows are added. Refused
// while the holidays are locked (`calendarlck`) or the project is open view only.
Applied apply(Database &db, const SharedValues &sv, const Plan &plan);

} // namespace HolidayImport
