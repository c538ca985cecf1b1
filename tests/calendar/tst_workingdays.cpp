/*
 * Checks the working-day arithmetic of WorkingCalendar and the free date and text helpers against
 * tables of fixed cases. A _data slot fills the table and the slot of the same name runs once per
 * row, turning ISO texts into dates with day() and dateList(). Dates travel as text so that an
 * empty string can stand for an empty date. The calendar's counting and stepping are also compared
 * with two plain day-by-day loops over random input, which take isWorkingDay as the truth.
 */
#include "core/calendar/datefunctions.h"
#include "core/calendar/workingcalendar.h"

#include <QLocale>
#include <QTest>

#include <algorithm>
#include <random>

namespace {

// An empty text is mapped to an empty date explicitly, so rows can use "" both for missing input
// and for an expected empty result.
QDate day(const QString &iso) {
    return iso.isEmpty() ? QDate() : QDate::fromString(iso, Qt::ISODate);
}

// "2004-03-08,,2004-03-08": a list of dates; an empty entry is an empty date.
std::vector<QDate> dateList(const QString &list) {
    std::vector<QDate> result;
    // A null string means no holidays, whereas an empty but non-null one would pass on to split()
    // and give a list holding one empty date.
    if (list.isNull())
        return result;
    for (const QString &part : list.split(QLatin1Char(',')))
        result.push_back(day(part));
    return result;
}

// The plain rule, one day at a time.
int countByDay(const WorkingCalendar &calendar, QDate a, QDate b) {
    if (a > b)
        std::swap(a, b);
    int count = 0;
    for (QDate d = a; d < b; d = d.addDays(1))
        count += calendar.isWorkingDay(d) ? 1 : 0;
    return count;
}

// Moves forward until the wanted number of working days has been met. The start itself is not
// counted, so Friday plus 1 lands on Monday. With zero or fewer days the start comes back
// unchanged. For a positive number the calendar needs a working weekday, or the loop would not
// end.
QDate stepByDay(const WorkingCalendar &calendar, QDate start, int days) {
    QDate d = start;
    for (int count = 0; count < days;) {
        d = d.addDays(1);
        if (calendar.isWorkingDay(d))
            ++count;
    }
    return d;
}

} // namespace

// QTest finds the tests through the private slots, and calls a slot ending in _data before the
// slot it belongs to. Several slots share their name with the global function they test, so calls
// to those functions need a leading :: to get past the member.
class TestWorkingDays : public QObject {
    Q_OBJECT

private slots:
    void weekdays_data();
    void weekdays();
    void workdays_data();
    void workdays();
    void getDate_data();
    void getDate();
    void getDateWithoutWorkingWeekday();
    void isWorkingDay();
    void matchesDayByDayCount();
    void latedays_data();
    void latedays();
    void betweendates_data();
    void betweendates();
    void weeksAndMonths_data();
    void weeksAndMonths();
    void dtol_data();
    void dtol();
    void btod_data();
    void btod();
    void dblclick_data();
    void dblclick();
    void justPast_data();
    void justPast();
    void justPastFindsLastKeyOfPrefix();
    void worksOut_data();
    void worksOut();
};

// The setting is searched for three-letter upper-case codes wherever they stand; separators, order
// and blanks play no part. "XXSATURDAYTHU" therefore switches off Saturday and Thursday, while
// "sat,sun," and "NONE" contain no code and leave all seven days worked.
void TestWorkingDays::weekdays_data() {
    QTest::addColumn<QString>("inhibitdays");
    QTest::addColumn<QString>("working"); // Monday to Sunday, 'x' = worked

    QTest::newRow("weekend") << "SAT,SUN,"
                             << "xxxxx..";
    QTest::newRow("Sunday first order, trailing blanks") << "SUN,SAT,    "
                                                         << "xxxxx..";
    QTest::newRow("NONE") << "NONE"
                          << "xxxxxxx";
    QTest::newRow("lower case names no day") << "sat,sun,"
                                             << "xxxxxxx";
    QTest::newRow("start-up value") << "MON,SAT,SUN,"
                                    << ".xxxx..";
    QTest::newRow("found anywhere in the text") << "XXSATURDAYTHU"
                                                << "xxx.x.x";
    QTest::newRow("THU and TUE apart") << "TUE,"
                                       << "x.xxxxx";
    QTest::newRow("every day") << "SUN,MON,TUE,WED,THU,FRI,SAT,"
                               << ".......";
}

void TestWorkingDays::weekdays() {
    QFETCH(QString, inhibitdays);
    QFETCH(QString, working);

    const WorkingCalendar calendar(inhibitdays);
    QString actual;
    // Weekdays are numbered as in QDate::dayOfWeek, 1 for Monday to 7 for Sunday, which is also
    // the order of the letters in the expected pattern.
    for (int d = 1; d <= 7; ++d) {
        // The static check on the text and the constructed calendar must give opposite answers for
        // the same weekday, so the two readings of the setting cannot drift apart.
        QCOMPARE(WorkingCalendar::namesNonWorkingDay(inhibitdays, d),
                 !calendar.isWorkingWeekday(d));
        actual += calendar.isWorkingWeekday(d) ? QLatin1Char('x') : QLatin1Char('.');
    }
    QCOMPARE(actual, working);
    QCOMPARE(calendar.workingWeekdayCount(), int(working.count(QLatin1Char('x'))));
    QCOMPARE(calendar.hasWorkingWeekday(), working.contains(QLatin1Char('x')));
}

// The expected counts include the earlier date and leave out the later one. A holiday takes a day
// off only when it falls inside that span on a weekday otherwise worked, and once however often it
// is listed.
void TestWorkingDays::workdays_data() {
    QTest::addColumn<QString>("inhibitdays");
    QTest::addColumn<QString>("holidays");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");

    // 2004-03-01 is a Monday.
    const QString weekend = QStringLiteral("SAT,SUN,");
    QTest::newRow("Monday to Friday") << weekend << QString() << "2004-03-01"
                                      << "2004-03-05" << 4;
    QTest::newRow("same date") << weekend << QString() << "2004-03-01"
                               << "2004-03-01" << 0;
    QTest::newRow("Friday to Monday") << weekend << QString() << "2004-03-05"
                                      << "2004-03-08" << 1;
    QTest::newRow("Monday back to Friday") << weekend << QString() << "2004-03-08"
                                           << "2004-03-05" << 1;
    QTest::newRow("Saturday to Monday") << weekend << QString() << "2004-03-06"
                                        << "2004-03-08" << 0;
    QTest::newRow("first date empty") << weekend << QString() << ""
                                      << "2004-03-08" << 0;
    QTest::newRow("second date empty") << weekend << QString() << "2004-03-08"
                                       << "" << 0;
    QTest::newRow("holiday on the earlier date counts off") << weekend << "2004-03-01"
                                                            << "2004-03-01"
                                                            << "2004-03-08" << 4;
    QTest::newRow("holiday on the later date is outside") << weekend << "2004-03-08"
                                                          << "2004-03-01"
                                                          << "2004-03-08" << 5;
    QTest::newRow("holiday on a Saturday counts once") << weekend << "2004-03-06"
                                                       << "2004-03-01"
                                                       << "2004-03-15" << 10;
    // The list holds five entries, two of them empty and one a repeat, so just two different days
    // come off the five of that week.
    QTest::newRow("empty and repeated holidays") << weekend << ",2004-03-03,2004-03-03,,2004-03-04"
                                                 << "2004-03-01"
                                                 << "2004-03-08" << 3;
    QTest::newRow("holidays outside the span") << weekend << "2004-02-27,2004-03-08,2004-03-09"
                                               << "2004-03-01"
                                               << "2004-03-08" << 5;
    QTest::newRow("NONE: every day but holidays") << "NONE"
                                                  << "2004-03-06"
                                                  << "2004-03-01"
                                                  << "2004-03-08" << 6;
    // The span is 18263 days, exactly 2609 weeks, and 2609 times 5 is 13045. It exercises the
    // count over many whole weeks.
    QTest::newRow("fifty years") << weekend << QString() << "2000-01-01"
                                 << "2050-01-01" << 13045;
    // Of the five holidays, three count: 2021-01-03 is a Sunday, and 2050-01-01 is the excluded
    // later date. The dates are also given in reverse and the holidays unsorted.
    QTest::newRow("fifty years less holidays")
        << weekend << "2000-01-03,2025-12-25,2049-12-31,2050-01-01,2021-01-03"
        << "2050-01-01"
        << "2000-01-01" << 13042;
}

void TestWorkingDays::workdays() {
    QFETCH(QString, inhibitdays);
    QFETCH(QString, holidays);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);

    const WorkingCalendar calendar(inhibitdays, dateList(holidays));
    QCOMPARE(calendar.workdays(day(a), day(b)), expected);
    // Swapping the dates must give the same positive count, not a negative one.
    QCOMPARE(calendar.workdays(day(b), day(a)), expected);
}

// Counting begins on the day after the start, so a start on a weekend or holiday needs no special
// treatment. Zero or negative days return the start as it is, even a Saturday, and an empty start
// gives an empty result.
void TestWorkingDays::getDate_data() {
    QTest::addColumn<QString>("inhibitdays");
    QTest::addColumn<QString>("holidays");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("expected");

    const QString weekend = QStringLiteral("SAT,SUN,");
    QTest::newRow("Friday + 1") << weekend << QString() << "2004-03-05" << 1 << "2004-03-08";
    QTest::newRow("Friday + 1, Monday a holiday") << weekend << "2004-03-08"
                                                  << "2004-03-05" << 1 << "2004-03-09";
    QTest::newRow("Saturday + 1") << weekend << QString() << "2004-03-06" << 1 << "2004-03-08";
    QTest::newRow("Monday + 5") << weekend << QString() << "2004-03-01" << 5 << "2004-03-08";
    QTest::newRow("zero days") << weekend << QString() << "2004-03-06" << 0 << "2004-03-06";
    QTest::newRow("fewer than zero") << weekend << QString() << "2004-03-03" << -4 << "2004-03-03";
    QTest::newRow("empty start") << weekend << QString() << "" << 5 << "";
    QTest::newRow("start on a holiday never counts") << weekend << "2004-03-01"
                                                     << "2004-03-01" << 1 << "2004-03-02";
    QTest::newRow("holiday on a Saturday skipped once") << weekend << "2004-03-06"
                                                        << "2004-03-05" << 1 << "2004-03-08";
    // The holidays cover Tuesday to Friday and the Monday after, so the first working day after
    // the start is the 16th and the second the 17th. Each holiday passed pushes the result on,
    // possibly onto a further holiday.
    QTest::newRow("run of holidays")
        << weekend << "2004-03-09,2004-03-10,2004-03-11,2004-03-12,2004-03-15"
        << "2004-03-08" << 2 << "2004-03-17";
    // The working days after Monday the 1st are the 2nd, 3rd, 5th and 8th. Without the holiday the
    // result would be Friday the 5th; the lost day moves it across the weekend.
    QTest::newRow("holiday just before the result") << weekend << "2004-03-04"
                                                    << "2004-03-01" << 4 << "2004-03-08";
    QTest::newRow("holiday on the plain result") << weekend << "2004-03-05"
                                                 << "2004-03-01" << 4 << "2004-03-08";
    QTest::newRow("NONE") << "NONE"
                          << "2004-03-03"
                          << "2004-03-01" << 3 << "2004-03-05";
    QTest::newRow("Wednesdays only")
        << "SUN,MON,TUE,THU,FRI,SAT," << QString() << "2004-03-03" << 2 << "2004-03-17";
    // The three holidays are weekdays inside the span, so 102 weekdays must be passed. Twenty
    // weeks take Thursday 2004-09-30 to Thursday 2005-02-17, and two more weekdays reach Monday
    // the 21st.
    QTest::newRow("99 days") << weekend << "2004-12-24,2004-12-27,2004-12-28"
                             << "2004-09-30" << 99 << "2005-02-21";
}

void TestWorkingDays::getDate() {
    QFETCH(QString, inhibitdays);
    QFETCH(QString, holidays);
    QFETCH(QString, start);
    QFETCH(int, days);
    QFETCH(QString, expected);

    const WorkingCalendar calendar(inhibitdays, dateList(holidays));
    QCOMPARE(calendar.getDate(day(start), days), day(expected));
}

// With no weekday worked there is no date to find, so a positive number of days must give an empty
// date rather than search without end. Zero days still return the start, and a whole year counts
// as 0.
void TestWorkingDays::getDateWithoutWorkingWeekday() {
    const WorkingCalendar calendar(QStringLiteral("SUN,MON,TUE,WED,THU,FRI,SAT,"));
    QCOMPARE(calendar.getDate(day("2004-03-01"), 3), QDate());
    QCOMPARE(calendar.getDate(day("2004-03-01"), 0), day("2004-03-01"));
    QCOMPARE(calendar.workdays(day("2004-03-01"), day("2005-03-01")), 0);
}

void TestWorkingDays::isWorkingDay() {
    const WorkingCalendar calendar(QStringLiteral("SAT,SUN,"), dateList("2004-03-02,2004-03-06"));
    QVERIFY(calendar.isWorkingDay(day("2004-03-01")));
    QVERIFY(!calendar.isWorkingDay(day("2004-03-02")));
    QVERIFY(!calendar.isWorkingDay(day("2004-03-07")));
    QVERIFY(!calendar.isWorkingDay(QDate()));
    // Being a holiday depends on the list alone: Saturday the 6th is listed and counts as one,
    // while Sunday the 7th is a day off without being a holiday. An empty date is neither a
    // working day nor a holiday.
    QVERIFY(calendar.isHoliday(day("2004-03-06")));
    QVERIFY(!calendar.isHoliday(day("2004-03-07")));
    QVERIFY(!calendar.isHoliday(QDate()));
}

// WORKDAYS and GETDATE against the plain day-by-day rule over random weeks, holidays and spans.
void TestWorkingDays::matchesDayByDayCount() {
    // The fixed seed makes the generator produce the same sequence on each run, so a failing round
    // can be repeated.
    std::mt19937 random(20040301);
    const auto uniform = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    // Monday comes first so that index d matches bit d of the mask and the day with number d + 1.
    const char *const codes[7] = {"MON,", "TUE,", "WED,", "THU,", "FRI,", "SAT,", "SUN,"};
    for (int round = 0; round < 300; ++round) {
        // Now and then around Julian day 0, where weekdays of negative day numbers begin.
        const QDate base = round % 50 == 49 ? QDate::fromJulianDay(-2000) : QDate(1999, 1, 1);
        // The lower bound of 1 matters: a mask of 0 would leave no weekday worked, and stepByDay
        // would not end. As an example, mask 31 has bits 0 to 4 set, which makes Monday to Friday
        // worked and the text "SAT,SUN,".
        const int mask = uniform(1, 127); // bit set = weekday worked; at least one
        QString inhibitdays = mask == 127 ? QStringLiteral("NONE") : QString();
        for (int d = 0; d < 7; ++d) {
            if (!(mask & (1 << d)))
                inhibitdays += QLatin1String(codes[d]);
        }
        std::vector<QDate> holidays;
        // About a quarter of the rounds have no holidays at all, so the plain weekday arithmetic
        // is covered on its own too.
        const int count = uniform(0, 3) == 0 ? 0 : uniform(1, 400);
        for (int i = 0; i < count; ++i)
            holidays.push_back(base.addDays(uniform(0, 4000)));
        // Picks from the first count entries, which are the real dates added above. With fewer
        // than ten holidays the loop does not run, so an empty list is not indexed.
        for (int i = 0; i < count / 10; ++i) // repeats and free rows
            holidays.push_back(uniform(0, 1) ? holidays[uniform(0, count - 1)] : QDate());
        // A run of holidays now and then.
        if (uniform(0, 2) == 0) {
            const QDate from = base.addDays(uniform(0, 4000));
            for (int i = 0; i < uniform(2, 30); ++i)
                holidays.push_back(from.addDays(i));
        }
        // The calendar has to accept its holidays in any order.
        std::shuffle(holidays.begin(), holidays.end(), random);
        const WorkingCalendar calendar(inhibitdays, holidays);
        QVERIFY(calendar.hasWorkingWeekday());

        for (int span = 0; span < 40; ++span) {
            // Starts a little before the first possible holiday and may end beyond the last, so
            // spans that reach outside the holiday list are tested at both ends.
            const QDate a = base.addDays(uniform(-30, 4100));
            const QDate b = a.addDays(uniform(-1100, 1100));
            QCOMPARE(calendar.workdays(a, b), countByDay(calendar, a, b));

            // Every fourth span may draw zero or a negative number, and every third may draw up to
            // 250 days, enough to cross long stretches of holidays. The rest stay short, where
            // mistakes around weekends show most easily.
            const int n = uniform(span % 4 == 0 ? -2 : 1, span % 3 == 0 ? 250 : 20);
            const QDate due = calendar.getDate(a, n);
            QCOMPARE(due, n <= 0 ? a : stepByDay(calendar, a, n));
            if (n > 0) {
                QVERIFY(calendar.isWorkingDay(due));
                // Ties the two methods together. getDate counts the result but not the start,
                // workdays the start but not the result, so the numbers agree when the start is a
                // working day and differ by one otherwise. Monday plus 5 is the next Monday with 5
                // days between; Saturday plus 1 is Monday with 0 between.
                QCOMPARE(calendar.workdays(a, due), calendar.isWorkingDay(a) ? n : n - 1);
            }
        }
    }
}

// Lateness is counted in working days from the due date to the issue date, or to today while
// nothing is issued. The number is right-aligned to three places and "Days" stays plural even for
// 1. On time gives an empty text, but a missing received date gives "  0 Days".
void TestWorkingDays::latedays_data() {
    QTest::addColumn<int>("allowed");
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("issued");
    QTest::addColumn<QString>("today");
    QTest::addColumn<QString>("expected");

    // Received Monday 2004-03-01 with 5 days allowed: due Monday 2004-03-08.
    QTest::newRow("issued on the due date") << 5 << "2004-03-01"
                                            << "2004-03-08"
                                            << "2004-04-01"
                                            << "";
    QTest::newRow("issued before the due date") << 5 << "2004-03-01"
                                                << "2004-03-03"
                                                << "2004-04-01"
                                                << "";
    QTest::newRow("one working day late") << 5 << "2004-03-01"
                                          << "2004-03-09"
                                          << "2004-04-01"
                                          << "  1 Days";
    // From Monday the 8th up to Saturday the 13th lie five working days; the Saturday itself adds
    // none.
    QTest::newRow("issued on a Saturday") << 5 << "2004-03-01"
                                          << "2004-03-13"
                                          << "2004-04-01"
                                          << "  5 Days";
    QTest::newRow("not issued: today counts") << 5 << "2004-03-01"
                                              << ""
                                              << "2004-03-10"
                                              << "  2 Days";
    QTest::newRow("not issued, not yet due") << 5 << "2004-03-01"
                                             << ""
                                             << "2004-03-08"
                                             << "";
    QTest::newRow("two digits") << 5 << "2004-03-01"
                                << "2004-03-22"
                                << "2004-04-01"
                                << " 10 Days";
    // 2004-07-26 is 20 weeks after the due date, hence 100 days. It also lies after today, which
    // shows that today is ignored once an issue date is present.
    QTest::newRow("three digits") << 5 << "2004-03-01"
                                  << "2004-07-26"
                                  << "2004-04-01"
                                  << "100 Days";
    QTest::newRow("no date received") << 5 << ""
                                      << "2004-03-09"
                                      << "2004-04-01"
                                      << "  0 Days";
}

void TestWorkingDays::latedays() {
    QFETCH(int, allowed);
    QFETCH(QString, received);
    QFETCH(QString, issued);
    QFETCH(QString, today);
    QFETCH(QString, expected);

    const WorkingCalendar calendar(QStringLiteral("SAT,SUN,"));
    QCOMPARE(::latedays(calendar, allowed, day(received), day(issued), day(today)), expected);
}

// Both ends belong to the range, and an empty end leaves that side open. An empty date passes even
// when both ends are set, so undated entries are not filtered out by a range.
void TestWorkingDays::betweendates_data() {
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("expected");

    QTest::newRow("open range") << "2004-03-05"
                                << ""
                                << "" << true;
    QTest::newRow("empty date in a closed range") << ""
                                                  << "2004-03-01"
                                                  << "2004-03-02" << true;
    QTest::newRow("on the from-date") << "2004-03-01"
                                      << "2004-03-01"
                                      << "2004-03-02" << true;
    QTest::newRow("on the to-date") << "2004-03-02"
                                    << "2004-03-01"
                                    << "2004-03-02" << true;
    QTest::newRow("before") << "2004-02-29"
                            << "2004-03-01"
                            << "2004-03-02" << false;
    QTest::newRow("after") << "2004-03-03"
                           << "2004-03-01"
                           << "2004-03-02" << false;
    QTest::newRow("from-date only") << "2010-01-01"
                                    << "2004-03-01"
                                    << "" << true;
    QTest::newRow("before an open end") << "2004-01-01"
                                        << "2004-03-01"
                                        << "" << false;
    QTest::newRow("to-date only") << "1990-01-01"
                                  << ""
                                  << "2004-03-01" << true;
    QTest::newRow("after an open start") << "2004-03-02"
                                         << ""
                                         << "2004-03-01" << false;
}

void TestWorkingDays::betweendates() {
    QFETCH(QString, date);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, expected);

    QCOMPARE(::betweendates(day(date), day(from), day(to)), expected);
}

// For a date in any weekday position, prevMonday gives the Monday of its own week, which is the
// date itself on a Monday, and lastMonday the one seven days earlier. Sunday closes the week: the
// 14th gives the 8th and the 1st. lastMonth is the first day of the month before.
void TestWorkingDays::weeksAndMonths_data() {
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("firstDay");
    QTest::addColumn<QString>("prevMonday");
    QTest::addColumn<QString>("lastMonday");
    QTest::addColumn<QString>("lastMonth");

    QTest::newRow("Monday") << "2004-03-08"
                            << "2004-03-01"
                            << "2004-03-08"
                            << "2004-03-01"
                            << "2004-02-01";
    QTest::newRow("Wednesday") << "2004-03-10"
                               << "2004-03-01"
                               << "2004-03-08"
                               << "2004-03-01"
                               << "2004-02-01";
    QTest::newRow("Sunday") << "2004-03-14"
                            << "2004-03-01"
                            << "2004-03-08"
                            << "2004-03-01"
                            << "2004-02-01";
    QTest::newRow("first of a month, across a leap day") << "2004-03-01"
                                                         << "2004-03-01"
                                                         << "2004-03-01"
                                                         << "2004-02-23"
                                                         << "2004-02-01";
    // The week, and the previous month with it, reach back into the old year.
    QTest::newRow("January") << "2005-01-02"
                             << "2005-01-01"
                             << "2004-12-27"
                             << "2004-12-20"
                             << "2004-12-01";
    QTest::newRow("empty") << ""
                           << ""
                           << ""
                           << ""
                           << "";
}

void TestWorkingDays::weeksAndMonths() {
    QFETCH(QString, date);
    QFETCH(QString, firstDay);
    QFETCH(QString, prevMonday);
    QFETCH(QString, lastMonday);
    QFETCH(QString, lastMonth);

    QCOMPARE(::firstDay(day(date)), day(firstDay));
    // prevMonth is checked against the same column as firstDay: it gives the first day of the
    // date's own month, not of the one before, which is lastMonth.
    QCOMPARE(::prevMonth(day(date)), day(firstDay));
    QCOMPARE(::prevMonday(day(date)), day(prevMonday));
    QCOMPARE(::lastMonday(day(date)), day(lastMonday));
    QCOMPARE(::lastMonth(day(date)), day(lastMonth));
}

// The result is 17 characters wide in each case: shorter text is filled with blanks and longer
// text cut. "05 March 2004" has 13 characters and gets four blanks, and "30 September 2004" fits
// exactly. The same width applies to the text shown in place of an empty date.
void TestWorkingDays::dtol_data() {
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("emptyText");
    QTest::addColumn<QString>("expected");

    QTest::newRow("short month") << "2004-03-05"
                                 << ""
                                 << "05 March 2004    ";
    QTest::newRow("longest month fills 17") << "2004-09-30"
                                            << ""
                                            << "30 September 2004";
    QTest::newRow("empty date") << ""
                                << "" << QString(17, QLatin1Char(' '));
    QTest::newRow("empty date, own text") << ""
                                          << "N/A"
                                          << "N/A              ";
    QTest::newRow("long text cut") << ""
                                   << "Not yet returned by anyone"
                                   << "Not yet returned ";
}

void TestWorkingDays::dtol() {
    QFETCH(QString, date);
    QFETCH(QString, emptyText);
    QFETCH(QString, expected);

    const QLocale saved;
    // Under a German default locale a month name taken from the locale would come out as "März",
    // so the expected "March" proves that the output does not depend on it.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString actual = ::dtol(day(date), emptyText);
    // Restored before the comparison, because a failing QCOMPARE returns from the function at once
    // and would leave the German locale set for the tests that follow.
    QLocale::setDefault(saved);
    QCOMPARE(actual, expected);
    // Leaving out the second argument must act like an empty text.
    if (emptyText.isEmpty())
        QCOMPARE(::dtol(day(date)), expected);
}

// The text must have two digits for day and month and four for the year, day first. "12/01/2004"
// would be valid either way round, so its row pins down the order. Anything that does not form a
// real date in that shape gives an empty date.
void TestWorkingDays::btod_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("day first") << "05/03/2004"
                               << "2004-03-05";
    QTest::newRow("twelfth of January") << "12/01/2004"
                                        << "2004-01-12";
    QTest::newRow("leap day") << "29/02/2000"
                              << "2000-02-29";
    QTest::newRow("no leap day in 1900") << "29/02/1900"
                                         << "";
    QTest::newRow("month 13") << "01/13/2004"
                              << "";
    QTest::newRow("letters") << "ab/cd/efgh"
                             << "";
    QTest::newRow("short form") << "5/3/2004"
                                << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestWorkingDays::btod() {
    QFETCH(QString, text);
    QFETCH(QString, expected);

    QCOMPARE(::btod(text), day(expected));
}

// Times are tenths of a second since midnight, so a day has 864000 of them. Clicks less than 5
// tenths apart make a double click, also across midnight: from 863998 to 1 is 2 + 1 = 3 tenths.
void TestWorkingDays::dblclick_data() {
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("second");
    QTest::addColumn<bool>("secondResult");

    QTest::newRow("4 tenths apart") << qint64(36000) << qint64(36004) << true;
    QTest::newRow("5 tenths apart") << qint64(36000) << qint64(36005) << false;
    QTest::newRow("same tenth") << qint64(36000) << qint64(36000) << true;
    QTest::newRow("across midnight, 3 tenths") << qint64(863998) << qint64(1) << true;
    QTest::newRow("across midnight, 5 tenths") << qint64(863997) << qint64(2) << false;
    QTest::newRow("early click after a late one") << qint64(863999) << qint64(100) << false;
    // The distance runs forward from the first click to the second, here 863997 tenths. Taking the
    // shorter way round midnight would give 3 and wrongly report a double click.
    QTest::newRow("late click after an early one") << qint64(2) << qint64(863999) << false;
}

void TestWorkingDays::dblclick() {
    QFETCH(qint64, first);
    QFETCH(qint64, second);
    QFETCH(bool, secondResult);

    // May go below zero for the rows that begin just after midnight; the first click must still
    // count as single.
    qint64 lastclickt = first - 5000; // start-up, long before
    QCOMPARE(::dblclick(lastclickt, first), false);
    QCOMPARE(lastclickt, first);
    QCOMPARE(::dblclick(lastclickt, second), secondResult);
    // The stored time moves on to the latest click whether or not it made a double click, so the
    // next click is measured from there.
    QCOMPARE(lastclickt, second);
    QCOMPARE(tenthsSinceMidnight(QTime(23, 59, 59, 999)), qint64(863999));
    // Parts of a tenth are dropped, not rounded: 1.25 seconds is 12 tenths. Rounding up would turn
    // the last moment of the day into 864000, outside the range.
    QCOMPARE(tenthsSinceMidnight(QTime(0, 0, 1, 250)), qint64(12));
}

// The last character is replaced by the one with the next code point, giving a bound above the
// texts that begin with the original. A character stored as a surrogate pair is raised as a whole,
// and the surrogate range itself is skipped, so U+D7FF leads to U+E000. An empty text stays empty.
void TestWorkingDays::justPast_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("letter") << "ABC"
                            << "ABD";
    QTest::newRow("trailing blank") << "AB "
                                    << "AB!";
    QTest::newRow("digit") << "JONES   TQ 9"
                           << "JONES   TQ :";
    QTest::newRow("Z") << "Z"
                       << "[";
    QTest::newRow("beyond the BMP")
        << QString::fromUtf8("A\xF0\x9F\x98\x80") << QString::fromUtf8("A\xF0\x9F\x98\x81");
    QTest::newRow("below the surrogates") << QString(QChar(0xD7FF)) << QString(QChar(0xE000));
    QTest::newRow("empty") << ""
                           << "";
}

void TestWorkingDays::justPast() {
    QFETCH(QString, text);
    QFETCH(QString, expected);

    QCOMPARE(::justPast(text), expected);
}

// The prefix ends in a blank, so its bound ends in "!", the next character. That sorts after the
// two numbered TQ keys and before the key with "~", which shares the letters but not the blank.
void TestWorkingDays::justPastFindsLastKeyOfPrefix() {
    // Keys in byte order; the last key of prefix "ACME    TQ " is the one just before the first
    // key not less than justPast of the prefix.
    const QStringList keys{"ACME    RFI00000009", "ACME    TQ 00000001", "ACME    TQ 00000012",
                           "ACME    TQ~00000001", "ACMF    TQ 00000001"};
    const auto lowerBound = [&](const QString &key) {
        const QByteArray k = key.toUtf8();
        // Taking the first match as the lower bound relies on the keys being sorted already. UTF-8
        // bytes are compared because that is the order the keys are listed in.
        return std::find_if(keys.begin(), keys.end(),
                            [&](const QString &s) { return s.toUtf8() >= k; });
    };
    const auto it = lowerBound(::justPast(QStringLiteral("ACME    TQ ")));
    // Stepping back one needs at least one key below the bound; here three lie below it.
    QCOMPARE(*(it - 1), QStringLiteral("ACME    TQ 00000012"));
}

// Option 1 matches at the start, 2 at the end, and 3 anywhere, as does the unlisted option 0. Case
// is ignored throughout. An empty target matches whatever is searched, even an empty text.
void TestWorkingDays::worksOut_data() {
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("searched");
    QTest::addColumn<bool>("expected");

    QTest::newRow("empty target, starts") << 1 << ""
                                          << "Bridge" << true;
    QTest::newRow("empty target, contains") << 3 << ""
                                            << "" << true;
    QTest::newRow("starts") << 1 << "bri"
                            << "Bridge Street   " << true;
    QTest::newRow("starts: not in the middle") << 1 << "street"
                                               << "Bridge Street" << false;
    // The searched text may be padded to a fixed width, so its trailing blanks are left out before
    // the end is compared.
    QTest::newRow("ends, trailing blanks ignored") << 2 << "STREET"
                                                   << "Bridge Street   " << true;
    QTest::newRow("ends: not at the start") << 2 << "bridge"
                                            << "Bridge Street" << false;
    QTest::newRow("contains") << 3 << "GE ST"
                              << "Bridge Street" << true;
    QTest::newRow("contains: absent") << 3 << "road"
                                      << "Bridge Street" << false;
    QTest::newRow("other option contains") << 0 << "dge"
                                           << "Bridge Street" << true;
    QTest::newRow("target longer than text") << 3 << "Bridge Streets"
                                             << "Bridge Street" << false;
}

void TestWorkingDays::worksOut() {
    QFETCH(int, option);
    QFETCH(QString, target);
    QFETCH(QString, searched);
    QFETCH(bool, expected);

    QCOMPARE(::worksOut(option, target, searched), expected);
}

// Runs with a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestWorkingDays)
#include "tst_workingdays.moc"
