#pragma once

#include <QColor>
#include <QDate>
#include <QString>

class WorkingCalendar;

// The month sheet of the calendar picker: 35 day cells numbered 1 to 35, five rows of seven,
// row by row, Sunday in column 1 and Saturday in column 7. The days of a month run on from the
// cell of its first weekday; a day that would fall beyond cell 35 wraps round to the first row,
// whose first cells are empty because the month begins later in that row.
namespace CalendarMonth {
constexpr int cellCount = 35;
constexpr int columnCount = 7;

// The weekday of a date counted from Sunday: 1 = Sunday ... 7 = Saturday.
int weekdayFromSunday(const QDate &date);
// The cell (1-35) of a date on the sheet of its month; 0 for the empty date.
int cellOf(const QDate &date);
// The date shown in a cell of the sheet of the month holding `anyDayOfMonth`; the empty date
// for a cell that is empty on that sheet.
QDate dateInCell(const QDate &anyDayOfMonth, int cell);
// The day number as a cell shows it: right-aligned in two characters.
QString cellText(const QDate &date);
// The English name of a month (1-12).
QString monthName(int month);

// The colour of a cell's day number: red for a holiday, else blue for a non-working weekday,
// else green for today, else black.
QColor dayColour(const WorkingCalendar &calendar, const QDate &date, const QDate &today);
// Whether a date is closed to picking while `inhibithols` holds: a non-working weekday or a
// holiday.
bool isDayOff(const WorkingCalendar &calendar, const QDate &date);

inline const QColor nonWorkingColour = QColor(0, 0, 255);
inline const QColor todayColour = QColor(0, 128, 0);
inline const QColor ordinaryColour = QColor(0, 0, 0);
inline const QColor holidayColour = QColor(255, 0, 0);
} // namespace CalendarMonth
