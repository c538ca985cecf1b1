/*
 * Decides how one sheet stands as at a date and names the results for screens and for output. AsAt
 * keeps the date and the last due-soon day, and judge works in steps: whether the sheet was
 * raised, which returns had been made, then closed or open with stage, due group and lateness, and
 * last the turnarounds. Later steps use the returns as filtered by the date, not the stored ones.
 */
#include "core/overview/sheetstanding.h"

#include "core/calendar/workingcalendar.h"

#include <algorithm>

namespace Overview {

QString dueCaption(Due due) {
    switch (due) {
    case Due::NotYetDue:
        return QStringLiteral("Not yet due");
    case Due::DueSoon:
        return QStringLiteral("Due within %1 working days").arg(dueSoonDays);
    case Due::Overdue:
        return QStringLiteral("Overdue");
    // The last value leaves the switch, so that the return below also serves a number outside the
    // enum.
    case Due::NoReturnDate:
        break;
    }
    return QStringLiteral("No return date");
}

QString dueName(Due due) {
    switch (due) {
    case Due::NotYetDue:
        return QStringLiteral("not_yet_due");
    case Due::DueSoon:
        // The name carries the number of days, so a change of dueSoonDays also changes this key.
        return QStringLiteral("due_within_%1").arg(dueSoonDays);
    case Due::Overdue:
        return QStringLiteral("overdue");
    case Due::NoReturnDate:
        break;
    }
    return QStringLiteral("no_return_date");
}

QString stageCaption(Stage stage) {
    return stage == Stage::FromActionee ? QStringLiteral("From actionee")
                                        : QStringLiteral("Return to originator");
}

QString stageName(Stage stage) {
    return stage == Stage::FromActionee ? QStringLiteral("from_actionee")
                                        : QStringLiteral("return_to_originator");
}

QString ageBandCaption(AgeBand band) {
    switch (band) {
    case AgeBand::UpToFive:
        return QStringLiteral("1\u20135 days");
    case AgeBand::SixToTen:
        return QStringLiteral("6\u201310 days");
    case AgeBand::ElevenToTwenty:
        return QStringLiteral("11\u201320 days");
    case AgeBand::OverTwenty:
        break;
    }
    return QStringLiteral("Over 20 days");
}

QString ageBandName(AgeBand band) {
    switch (band) {
    case AgeBand::UpToFive:
        return QStringLiteral("1-5");
    case AgeBand::SixToTen:
        return QStringLiteral("6-10");
    case AgeBand::ElevenToTwenty:
        return QStringLiteral("11-20");
    case AgeBand::OverTwenty:
        break;
    }
    return QStringLiteral("over-20");
}

// The limits belong to the lower band: 5 is UpToFive, 6 is SixToTen, 21 is OverTwenty. Zero and
// less fall in the first band.
AgeBand ageBandOf(int daysLate) {
    if (daysLate <= 5)
        return AgeBand::UpToFive;
    if (daysLate <= 10)
        return AgeBand::SixToTen;
    if (daysLate <= 20)
        return AgeBand::ElevenToTwenty;
    return AgeBand::OverTwenty;
}

// The calendar is held by reference and must outlive this object. The due-soon day is worked out
// once, not for each sheet.
AsAt::AsAt(const WorkingCalendar &calendar, const QDate &date)
    : m_calendar(calendar)
    , m_date(date)
    , m_dueSoonUntil(calendar.getDate(date, dueSoonDays)) {}

Standing AsAt::judge(const SheetDates &d) const {
    Standing s;
    s.raisedOn = d.issuedByOriginator.isNull() ? d.issuedToActionee : d.issuedByOriginator;
    s.raised = s.raisedOn.isNull() || s.raisedOn <= m_date;
    // A sheet not yet raised keeps the defaults, so it is neither open nor closed, and only
    // raisedOn is filled.
    if (!s.raised)
        return s;

    // A return dated after the as-at date had not been made by then.
    const auto madeBy = [this](const QDate &date) {
        return !date.isNull() && date <= m_date ? date : QDate();
    };
    const QDate byActionee = madeBy(d.returnedByActionee);
    const QDate toOriginator = madeBy(d.returnedToOriginator);
    s.status = QueryStatus::status(d.dueBack, byActionee, toOriginator, m_date);

    if (!byActionee.isNull() && !toOriginator.isNull()) {
        // Returns on 4 and 7 March close the sheet on 7 March, whichever of the two came last.
        s.closedOn = std::max(byActionee, toOriginator);
    } else {
        s.open = true;
        // The actionee's missing return decides the stage, even where the return to the originator
        // is already made.
        s.stage = byActionee.isNull() ? Stage::FromActionee : Stage::ToOriginator;
        switch (s.status) {
        case QueryStatus::Status::NoReturnDate:
            s.due = Due::NoReturnDate;
            break;
        case QueryStatus::Status::OverdueFromActionee:
        case QueryStatus::Status::OverdueToOriginator:
            s.due = Due::Overdue;
            // Lateness and band are set only here. Other sheets keep 0 and the first band, so
            // check `due` before using them.
            s.daysLate = m_calendar.workdays(d.dueBack, m_date);
            s.band = ageBandOf(s.daysLate);
            break;
        default:
            s.due = d.dueBack <= m_dueSoonUntil ? Due::DueSoon : Due::NotYetDue;
            break;
        }
    }

    // Turnarounds are taken for open and closed sheets alike; without an issue date both stay -1.
    const QDate &issued = d.issuedToActionee;
    if (!issued.isNull()) {
        if (!byActionee.isNull() && byActionee >= issued)
            s.toActionee = m_calendar.workdays(issued, byActionee);
        if (!toOriginator.isNull() && toOriginator >= issued)
            s.toOriginator = m_calendar.workdays(issued, toOriginator);
    }
    return s;
}

} // namespace Overview
