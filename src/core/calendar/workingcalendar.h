#pragma once

#include <QDate>
#include <QString>

#include <array>
#include <vector>

// The working days of a project: the weekdays that are worked (from the `inhibitdays` text) less
// the project's holidays (the dates of POPHOL).
//
// Counting and stepping never walk the calendar day by day: whole weeks are counted
// arithmetically and the holidays of a span are found by binary search, so WORKDAYS and GETDATE
// cost O(log h) for h holidays, whatever the length of the span.
class WorkingCalendar {
public:
    // inhibitdays names the non-working weekdays by their upper-case three-letter English
    // abbreviations ("SAT,SUN,", "NONE", trailing blanks allowed); an abbreviation counts wherever
    // it occurs in the text, and lower case names no day. The holidays may come in any order;
    // empty dates and repeated dates are ignored.
    explicit WorkingCalendar(const QString &inhibitdays = QStringLiteral("SAT,SUN,"),
                             std::vector<QDate> holidays = {});

    // Whether inhibitdays names the weekday dayOfWeek (1 = Monday ... 7 = Sunday).
    static bool namesNonWorkingDay(const QString &inhibitdays, int dayOfWeek);

    // dayOfWeek: 1 = Monday ... 7 = Sunday.
    bool isWorkingWeekday(int dayOfWeek) const;
    int workingWeekdayCount() const { return m_perWeek; }
    bool hasWorkingWeekday() const { return m_perWeek > 0; }

    bool isHoliday(const QDate &date) const;
    // A date whose weekday is worked and that is not a holiday. The empty date is not one.
    bool isWorkingDay(const QDate &date) const;

    // WORKDAYS: the working days d with earlier <= d < later, the two dates in either order.
    // 0 when either date is empty.
    int workdays(const QDate &a, const QDate &b) const;

    // GETDATE: the date on which, stepping forward day by day from start (which itself never
    // counts), the count of working days reaches days. The start date unchanged for days <= 0;
    // the empty date for an empty start. A week without any working weekday has no such date:
    // the result is then the empty date (such a week is refused before it gets here).
    QDate getDate(const QDate &start, int days) const;

private:
    qint64 countWeekdays(qint64 fromJd, qint64 days) const;

    std::array<bool, 7> m_working{}; // index 0 = Monday
    int m_perWeek = 0;
    // m_prefix[d][n]: worked weekdays among the n days that start on weekday d.
    std::array<std::array<int, 8>, 7> m_prefix{};
    // m_nth[d][k]: offset from weekday d of the (k + 1)-th worked weekday at or after it.
    std::array<std::array<int, 7>, 7> m_nth{};
    std::vector<qint64> m_holidays;     // Julian days, sorted, unique
    std::vector<qint64> m_workHolidays; // those of m_holidays that fall on a worked weekday
};
