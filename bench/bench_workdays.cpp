/*
 * Times workdays and getDate of WorkingCalendar against one shared calendar. Both benchmarks take
 * the same seeded start dates and prepare them before the timed loop, so the loop holds little but
 * the call itself. The loop then goes round the dates, so that one lucky or costly date does not
 * decide the figure.
 */
#include "core/calendar/workingcalendar.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// A project calendar with 500 holidays over fifty years, weekends not worked.
const WorkingCalendar &calendar() {
    // Built on the first call and then shared, so its cost stays out of the timed loops.
    static const WorkingCalendar instance = [] {
        std::mt19937 random(500);
        std::uniform_int_distribution<int> offset(0, 50 * 365);
        std::vector<QDate> holidays;
        for (int i = 0; i < 500; ++i)
            holidays.push_back(QDate(2000, 1, 1).addDays(offset(random)));
        return WorkingCalendar(QStringLiteral("SAT,SUN,"), holidays);
    }();
    return instance;
}

std::vector<QDate> startDates() {
    std::mt19937 random(42);
    std::uniform_int_distribution<int> offset(0, 365);
    std::vector<QDate> dates;
    for (int i = 0; i < 1024; ++i)
        dates.push_back(QDate(2000, 1, 1).addDays(offset(random)));
    return dates;
}

// WORKDAYS over spans of range(0) days.
void workdaysSpan(benchmark::State &state) {
    const WorkingCalendar &cal = calendar();
    const std::vector<QDate> starts = startDates();
    const qint64 span = state.range(0);
    std::vector<QDate> ends;
    for (const QDate &d : starts)
        ends.push_back(d.addDays(span));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cal.workdays(starts[i], ends[i]));
        // The mask turns 1024 back into 0; it depends on startDates returning exactly 1024 dates,
        // a power of two.
        i = (i + 1) & 1023;
    }
}
// The longest span, 18250 days, equals the 50 * 365 days over which the holidays are spread.
BENCHMARK(workdaysSpan)->Arg(7)->Arg(365)->Arg(3650)->Arg(18250);

// GETDATE of range(0) working days.
void getDateDays(benchmark::State &state) {
    const WorkingCalendar &cal = calendar();
    std::vector<QDate> starts = startDates();
    // Holidays lie 0 to 18250 days after 1 January 2000; the shift puts the starts at 7300 to
    // 7665.
    for (QDate &d : starts)
        d = d.addDays(365 * 20); // among the holidays
    const int days = int(state.range(0));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cal.getDate(starts[i], days));
        i = (i + 1) & 1023;
    }
}
BENCHMARK(getDateDays)->Arg(1)->Arg(10)->Arg(99);

} // namespace

BENCHMARK_MAIN();
