#pragma once

#include "core/queries/querystatus.h"

#include <QDate>
#include <QString>

class WorkingCalendar;

// Where one sheet stands in the overview of the register as at a date: whether it was raised
// by then, whether it is still open, how its answer is due and, for a late answer, how late it
// is in working days; and how long its answers took. Every figure and every selection of the
// overview judges sheets through this one rule.
namespace Overview {

// How an open sheet's answer is due as at the date.
enum class Due { NotYetDue, DueSoon, Overdue, NoReturnDate };
constexpr int dueCount = 4;
// "Not yet due", "Due within 5 working days", "Overdue", "No return date".
QString dueCaption(Due due);
// not_yet_due, due_within_5, overdue, no_return_date.
QString dueName(Due due);

// Who owes the next step of an open sheet: the actionee its answer, or the originator's side
// the return to the originator.
enum class Stage { FromActionee, ToOriginator };
constexpr int stageCount = 2;
QString stageCaption(Stage stage);
QString stageName(Stage stage);

// Lateness of an overdue answer in working days.
enum class AgeBand { UpToFive, SixToTen, ElevenToTwenty, OverTwenty };
constexpr int ageBandCount = 4;
// "1-5 days" ... "Over 20 days" (with an en dash).
QString ageBandCaption(AgeBand band);
// 1-5, 6-10, 11-20, over-20.
QString ageBandName(AgeBand band);
// The band of a lateness. An overdue sheet whose lateness counts no working day yet (due on a
// non-working day just before the as-at date) is in the first band.
AgeBand ageBandOf(int daysLate);

// The answers come soon when they are due on or before this many working days after the date.
constexpr int dueSoonDays = 5;

// The dates of a sheet, as stored (the null date for an empty one).
struct SheetDates {
    QDate issuedByOriginator;   // DATERECD
    QDate issuedToActionee;     // ISSUDATE
    QDate dueBack;              // RETNDATE
    QDate returnedByActionee;   // RETEDATE
    QDate returnedToOriginator; // RETURNDATE
};

struct Standing {
    // Raised on or before the date: DATERECD, or ISSUDATE when it is empty; a sheet with
    // neither counts as raised before every date.
    bool raised = false;
    QDate raisedOn;
    // The register's status as at the date, with a return dated after it not yet made.
    QueryStatus::Status status = QueryStatus::Status::Returned;
    // Raised and not both returns made as at the date.
    bool open = false;
    Due due = Due::NotYetDue;
    Stage stage = Stage::FromActionee;
    int daysLate = 0; // WORKDAYS from the due-back date to the date, for an overdue sheet
    AgeBand band = AgeBand::UpToFive;
    // The day on which both returns were made (the later one), when that is on or before the date.
    QDate closedOn;
    // Working days from the issue to the actionee to each return, when that return was made on
    // or before the date and not before the issue; -1 otherwise.
    int toActionee = -1;
    int toOriginator = -1;
};

// The judge of sheets as at one date.
class AsAt {
public:
    AsAt(const WorkingCalendar &calendar, const QDate &date);

    const QDate &date() const { return m_date; }
    // The last day on which an answer counts as due soon: GETDATE of the date and 5 days.
    const QDate &dueSoonUntil() const { return m_dueSoonUntil; }

    Standing judge(const SheetDates &dates) const;

private:
    const WorkingCalendar &m_calendar;
    QDate m_date;
    QDate m_dueSoonUntil;
};

} // namespace Overview
