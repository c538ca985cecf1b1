/*
 * Converts between the dates of a month and the cells of its sheet, and tells how a day is
 * coloured and whether it is closed. cellOf and dateInCell are inverses that share the same start
 * cell and wrap, so a change to one needs the matching change to the other.
 */
#include "core/calendar/calendarmonth.h"

#include "core/calendar/workingcalendar.h"

namespace {
const char *const monthNames[12] = {"January",   "February", "March",    "April",
                                    "May",       "June",     "July",     "August",
                                    "September", "October",  "November", "December"};
} // namespace

namespace CalendarMonth {

int weekdayFromSunday(const QDate &date) {
    // Qt counts Monday as 1 and Sunday as 7. The remainder turns 7 into 0, so Sunday gives 1 and
    // Saturday 6 + 1 = 7.
    return date.dayOfWeek() % 7 + 1;
}

int cellOf(const QDate &date) {
    if (!date.isValid())
        return 0;
    // In a month that begins on a Saturday the 31st gets 7 + 31 - 1 = 37, which wraps to cell 2.
    const int cell = weekdayFromSunday(QDate(date.year(), date.month(), 1)) + date.day() - 1;
    return cell > cellCount ? cell - cellCount : cell;
}

QDate dateInCell(const QDate &anyDayOfMonth, int cell) {
    if (!anyDayOfMonth.isValid() || cell < 1 || cell > cellCount)
        return {};
    const QDate first(anyDayOfMonth.year(), anyDayOfMonth.month(), 1);
    const int start = weekdayFromSunday(first);
    int day = cell - start + 1;
    // A cell before the start can only hold a wrapped day: with start 7, cell 2 gives -4, then 31.
    // In a month of 30 days the next check makes that cell empty.
    if (day < 1)
        day += cellCount;
    if (day > first.daysInMonth())
        return {};
    return QDate(first.year(), first.month(), day);
}

QString cellText(const QDate &date) {
    return QStringLiteral("%1").arg(date.day(), 2);
}

QString monthName(int month) {
    if (month < 1 || month > 12)
        return {};
    return QString::fromLatin1(monthNames[month - 1]);
}

QColor dayColour(const WorkingCalendar &calendar, const QDate &date, const QDate &today) {
    if (calendar.isHoliday(date))
        return holidayColour;
    if (!calendar.isWorkingWeekday(date.dayOfWeek()))
        return nonWorkingColour;
    if (date == today)
        return todayColour;
    return ordinaryColour;
}

bool isDayOff(const WorkingCalendar &calendar, const QDate &date) {
    return !calendar.isWorkingWeekday(date.dayOfWeek()) || calendar.isHoliday(date);
}

} // namespace CalendarMonth
