#pragma once

#include "core/overview/sheetstanding.h"

#include <QDate>
#include <QList>
#include <QString>
#include <array>

class Database;
class WorkingCalendar;

// The figures of the register at a glance, as at a date, for one query type or all: the open
// sheets of each actionee and originator by how their answers are due, the ageing of the late
// answers, and month by month the sheets raised and closed and how long the answers took.
// Working days are the project's (its week and holidays); what is open or overdue is the
// register's own status as at the date (Overview::AsAt).
namespace Overview {

struct Request {
    QDate asAt;
    QString type; // a type code; empty: every type
};

struct DueCounts {
    std::array<int, dueCount> count{};
    int at(Due due) const { return count[size_t(due)]; }
    int total() const;
};

// The open sheets of one company. For the actionees a sheet counts once for each of its
// actionees.
struct CompanyCounts {
    QString ref;  // as stored (8 characters)
    QString name; // the company's name without trailing blanks; empty when it does not exist
    DueCounts due;
};

// Median and 90th percentile of the working days that the answers returned in a month took.
// The median of an even number of answers is the mean of the middle two; the 90th percentile is
// the answer at rank ceil(0.9 n) in rising order.
struct Turnaround {
    int answers = 0;
    double median = 0;
    int percentile90 = 0;
};

struct MonthFigures {
    QDate month; // its first day
    int raised = 0;
    int closed = 0;
    Turnaround toActionee;
    Turnaround toOriginator;
};

struct Figures {
    QDate asAt;
    QString type;
    QDate dueSoonUntil;
    int sheets = 0;    // sheets of the type raised by the date
    int open = 0;      // of those, still open
    int undated = 0;   // raised sheets with neither issue date: in no month
    DueCounts openDue; // the open sheets themselves, each once
    // Companies with open sheets, most open first, then by reference.
    QList<CompanyCounts> byActionee;
    QList<CompanyCounts> byOriginator;
    // ageing[band][stage]: the overdue sheets.
    std::array<std::array<int, stageCount>, ageBandCount> ageing{};
    // Every month from the first with a sheet raised, closed or returned to the as-at date's.
    QList<MonthFigures> months;
};

// One pass over the sheets of the type and one over the index of their actionees.
Figures compute(Database &db, const WorkingCalendar &calendar, const Request &request);

// The median and 90th percentile of a list of day counts (reordered).
Turnaround turnaroundOf(std::vector<int> &days);

} // namespace Overview
