#pragma once

#include <QDate>
#include <QString>
#include <QTime>

class WorkingCalendar;

// Date and text procedures that the screens and report layouts call by name. The empty date is
// the null QDate; it sorts before every other date.

// LATEDAYS: "{count} Days" with the count right-aligned in three characters when the actual date
// (issued, or today when issued is empty) lies after the due date (GETDATE of received and
// daysAllowed); the count is WORKDAYS between due and actual date. Otherwise the empty text.
QString latedays(const WorkingCalendar &calendar, int daysAllowed, const QDate &received,
                 const QDate &issued, const QDate &today);

// BETWEENDATES: an empty date lies in every range; an empty end is open; both ends inclusive.
bool betweendates(const QDate &date, const QDate &from, const QDate &to);

// FIRST_DAY: the first day of the date's month; the empty date stays empty.
QDate firstDay(const QDate &date);
// PREV_MONDAY: the Monday of the date's week (weeks run Monday to Sunday).
QDate prevMonday(const QDate &date);
// LAST_MONDAY: the Monday of the week before the date's week.
QDate lastMonday(const QDate &date = QDate::currentDate());
// PREV_MONTH: the first day of the date's month.
QDate prevMonth(const QDate &date = QDate::currentDate());
// LAST_MONTH: the first day of the month before the date's month.
QDate lastMonth(const QDate &date = QDate::currentDate());

// DTOL: "05 March 2004" (English month names whatever the locale), or emptyText for an empty
// date; padded with blanks or cut to exactly 17 characters.
QString dtol(const QDate &date, const QString &emptyText = QString());

// BTOD: day from characters 1-2, month from characters 4-5, year from the last four characters
// ("dd/mm/yyyy" whatever the date order in force); the empty date when they name no date.
QDate btod(const QString &text);

// Tenths of a second since midnight, the clock of DBLCLICK.
qint64 tenthsSinceMidnight(const QTime &time = QTime::currentTime());

// DBLCLICK: whether a click at nowTenths (tenths of a second since midnight) comes less than
// half a second after the click held in lastclickt; lastclickt takes nowTenths in every case.
// The elapsed time is measured across midnight.
bool dblclick(qint64 &lastclickt, qint64 nowTenths);

// JUST_PAST: the text with its last character replaced by the next character code, so that the
// first index key not less than the result follows every key that begins with the text.
// The empty text stays empty.
QString justPast(const QString &text);

// WORKS_OUT, letter case ignored: an empty target matches everything; option 1 "Starts" (the
// searched text begins with the target), option 2 "Ends" (the searched text without trailing
// blanks ends with the target), any other option "Contains".
bool worksOut(int option, const QString &target, const QString &searched);
