#include "core/calendar/workingcalendar.h"

#include <algorithm>
#include <limits>

namespace {

// Weekday of a Julian day, 0 = Monday ... 6 = Sunday (Julian day 0 is a Monday).
int weekdayIndex(qint64 jd) {
    const qint64 m = jd % 7;
    return int(m < 0 ? m + 7 : m);
}

const char *const dayCodes[7] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};

} // namespace

WorkingCalendar::WorkingCalendar(const QString &inhibitdays, std::vector<QDate> holidays) {
    for (int d = 0; d < 7; ++d) {
        m_working[d] = !namesNonWorkingDay(inhibitdays, d + 1);
        if (m_working[d])
            ++m_perWeek;
    }
    for (int start = 0; start < 7; ++start) {
        int found = 0;
        for (int n = 0; n < 7; ++n) {
            m_prefix[start][n] = found;
            if (m_working[(start + n) % 7])
                m_nth[start][found++] = n;
        }
        m_prefix[start][7] = found;
    }

    m_holidays.reserve(holidays.size());
    for (const QDate &date : holidays) {
        if (date.isValid())
            m_holidays.push_back(date.toJulianDay());
    }
    std::sort(m_holidays.begin(), m_holidays.end());
    m_holidays.erase(std::unique(m_holidays.begin(), m_holidays.end()), m_holidays.end());
    for (qint64 jd : m_holidays) {
        if (m_working[weekdayIndex(jd)])
            m_workHolidays.push_back(jd);
    }
}

bool WorkingCalendar::namesNonWorkingDay(const QString &inhibitdays, int dayOfWeek) {
    if (dayOfWeek < 1 || dayOfWeek > 7)
        return false;
    return inhibitdays.contains(QLatin1StringView(dayCodes[dayOfWeek - 1]), Qt::CaseSensitive);
}

bool WorkingCalendar::isWorkingWeekday(int dayOfWeek) const {
    return dayOfWeek >= 1 && dayOfWeek <= 7 && m_working[dayOfWeek - 1];
}

bool WorkingCalendar::isHoliday(const QDate &date) const {
    return date.isValid() &&
           std::binary_search(m_holidays.begin(), m_holidays.end(), date.toJulianDay());
}

bool WorkingCalendar::isWorkingDay(const QDate &date) const {
    if (!date.isValid())
        return false;
    const qint64 jd = date.toJulianDay();
    return m_working[weekdayIndex(jd)] &&
           !std::binary_search(m_workHolidays.begin(), m_workHolidays.end(), jd);
}

// Worked weekdays among the `days` days (days >= 0) that begin with fromJd.
qint64 WorkingCalendar::countWeekdays(qint64 fromJd, qint64 days) const {
    return (days / 7) * m_perWeek + m_prefix[weekdayIndex(fromJd)][days % 7];
}

int WorkingCalendar::workdays(const QDate &a, const QDate &b) const {
    if (!a.isValid() || !b.isValid())
        return 0;
    qint64 lo = a.toJulianDay();
    qint64 hi = b.toJulianDay();
    if (lo > hi)
        std::swap(lo, hi);
    qint64 count = countWeekdays(lo, hi - lo);
    if (!m_workHolidays.empty()) {
        const auto first = std::lower_bound(m_workHolidays.begin(), m_workHolidays.end(), lo);
        const auto last = std::lower_bound(first, m_workHolidays.end(), hi);
        count -= last - first;
    }
    return int(std::min<qint64>(count, std::numeric_limits<int>::max()));
}

QDate WorkingCalendar::getDate(const QDate &start, int days) const {
    if (!start.isValid())
        return {};
    if (days <= 0)
        return start;
    if (m_perWeek == 0)
        return {};

    // Rank the worked weekdays from the day after the start: rank(d) counts those in [s, d].
    // The answer is the worked weekday of rank days + j, where j is the number of holidays
    // that come before it. Holiday number m (0-based, from s on) comes before it exactly when
    // rank(h_m) - m <= days; as ranks of distinct dates rise by at least one per holiday, that
    // quantity never falls with m, so j is found by binary search.
    const qint64 s = start.toJulianDay() + 1;
    const auto first = std::lower_bound(m_workHolidays.begin(), m_workHolidays.end(), s);
    qint64 lo = 0;
    qint64 hi = m_workHolidays.end() - first;
    while (lo < hi) {
        const qint64 mid = lo + (hi - lo) / 2;
        const qint64 h = first[mid];
        if (countWeekdays(s, h - s + 1) - mid <= days)
            lo = mid + 1;
        else
            hi = mid;
    }
    const qint64 rank = qint64(days) + lo; // >= 1
    const qint64 k = rank - 1;
    const qint64 jd = s + (k / m_perWeek) * 7 + m_nth[weekdayIndex(s)][k % m_perWeek];
    return QDate::fromJulianDay(jd);
}
