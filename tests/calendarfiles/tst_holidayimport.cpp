// Holidays from iCalendar files: which days a file's events name, the plan shown before
// anything is written, and the write itself, all or nothing.

#include "core/calendar/holidayimport.h"
#include "core/calendar/icsholidays.h"
#include "core/calendar/projectcalendar.h"
#include "icsfixtures.h"
#include "registerfixture.h"
#include "testfiles.h"

#include <QTest>

using namespace IcsFixtures;

namespace {

// Text that is not a real ISO date gives an invalid QDate rather than an error, so a slip in a
// literal shows up later as a failed comparison.
QDate day(const char *iso) {
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// Both years are inclusive. They bound how far a repeating event is worked out; an event with a
// single date of its own is read whatever its year, which the ten thousand event test relies on.
IcsHolidays::Options years(int first, int last) {
    IcsHolidays::Options options;
    options.firstYear = first;
    options.lastYear = last;
    // A fixed zone keeps the results for UTC times the same on a machine set to another zone.
    options.utcShownIn = QTimeZone("Europe/London");
    return options;
}

// "date name" for each day read, in the order read.
QStringList daysOf(const IcsHolidays::Reading &reading) {
    // Nothing is sorted here, so a comparison with this list also checks the order in which events
    // are read and repeats are worked out.
    QStringList list;
    for (const IcsHolidays::Day &d : reading.days)
        list << d.date.toString(Qt::ISODate) + QLatin1Char(' ') + d.name;
    return list;
}

// Reads the dates back from the table itself, so a test sees what was stored and not what the
// import says it stored.
QStringList holidayDates(Database &db) {
    QStringList dates;
    for (const QDate &d : Holidays::load(db))
        dates << d.toString(Qt::ISODate);
    // Year, month, day text with four-digit years sorts in date order, which makes two of these
    // lists comparable whatever order the dates were loaded in.
    dates.sort();
    return dates;
}

} // namespace

// QTest runs the private slots in order and calls a slot named with _data first to fill the rows
// of its partner. The tests that need a database each build their own RegisterFixture, so none
// depends on what another one wrote.
class TestHolidayImport : public QObject {
    Q_OBJECT

private slots:
    void readsPublicHolidayFile();
    void eventShapes_data();
    void eventShapes();
    void refusesFilesThatAreNoHolidayCalendar_data();
    void refusesFilesThatAreNoHolidayCalendar();

    void planShowsWhatIsNewAndWritesNothing();
    void applyAddsTheNewDatesInFreeRowsFirst();
    void applyIsAllOrNothing();
    void applyIsRefusedViewOnly();
    void yearsFollowTheCalendar();
    void tenThousandEventsImport();
};

void TestHolidayImport::readsPublicHolidayFile() {
    const IcsHolidays::Reading r =
        IcsHolidays::read(publicHolidays(), QStringLiteral("holidays.ics"), years(2024, 2026));
    QVERIFY2(r.ok(), qPrintable(r.problem));
    // Events are counted, not days: the six events give the twelve days listed below.
    QCOMPARE(r.eventCount, 6);
    // Days come event by event and not by date, so Christmas 2024 stands after Easter 2025. The
    // two repeating events give one day for each year from 2024 to 2026; the spring one moves
    // between 27, 26 and 25 May, the last Monday of the month.
    QCOMPARE(daysOf(r),
             (QStringList{"2025-04-18 Good Friday", "2025-04-21 Easter Monday",
                          "2024-12-25 Christmas Day", "2025-12-25 Christmas Day",
                          "2026-12-25 Christmas Day", "2024-05-27 Spring bank holiday",
                          "2025-05-26 Spring bank holiday", "2026-05-25 Spring bank holiday",
                          "2026-01-01 Neujahr", "2025-12-29 Site closed", "2025-12-30 Site closed",
                          "2025-12-31 Site closed"}));
    // A note is made for an event that is left out, so an empty list means the whole file was
    // taken.
    QVERIFY(r.notes.isEmpty());
}

// A row holds the properties of one event, the dates it must give for 2024 to 2026, and a piece of
// the note expected. An empty note means the event must be read without remark.
void TestHolidayImport::eventShapes_data() {
    QTest::addColumn<QStringList>("properties");
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<QString>("note");

    QTest::newRow("all-day without end: one day")
        << QStringList{"DTSTART;VALUE=DATE:20250505"} << QStringList{"2025-05-05"} << QString();
    // The end date is the first day after the event: 5 May to 8 May gives the 5th, 6th and 7th.
    QTest::newRow("all-day, end exclusive")
        << QStringList{"DTSTART;VALUE=DATE:20250505", "DTEND;VALUE=DATE:20250508"}
        << QStringList{"2025-05-05", "2025-05-06", "2025-05-07"} << QString();
    // Two days from 5 May end at the start of the 7th, which leaves the 5th and 6th.
    QTest::newRow("all-day with a duration")
        << QStringList{"DTSTART;VALUE=DATE:20250505", "DURATION:P2D"}
        << QStringList{"2025-05-05", "2025-05-06"} << QString();
    QTest::newRow("over a month end and a year end")
        << QStringList{"DTSTART;VALUE=DATE:20251231", "DTEND;VALUE=DATE:20260102"}
        << QStringList{"2025-12-31", "2026-01-01"} << QString();
    // An end at exactly 00:00 takes nothing of that day, so 7 May is not a day off.
    QTest::newRow("timed, ending at midnight")
        << QStringList{"DTSTART:20250505T090000", "DTEND:20250507T000000"}
        << QStringList{"2025-05-05", "2025-05-06"} << QString();
    // Part of a day is enough: two hours after midnight make 6 May a day off as well.
    QTest::newRow("timed, into the next morning")
        << QStringList{"DTSTART:20250505T180000", "DTEND:20250506T020000"}
        << QStringList{"2025-05-05", "2025-05-06"} << QString();
    // Half past midnight in Berlin is 23:30 on 31 December in London. The day must be taken from
    // the event's own zone, or the holiday would land in the wrong year.
    QTest::newRow("TZID time on its own zone's date")
        << QStringList{"DTSTART;TZID=Europe/Berlin:20250101T003000",
                       "DTEND;TZID=Europe/Berlin:20250101T010000"}
        << QStringList{"2025-01-01"} << QString();
    // 23:30 UTC is 00:30 on 2 March in Berlin, so the event crosses midnight there although both
    // properties are written with 1 March.
    QTest::newRow("end in another zone, read on the start's clock")
        << QStringList{"DTSTART;TZID=Europe/Berlin:20250301T220000", "DTEND:20250301T233000Z"}
        << QStringList{"2025-03-01", "2025-03-02"} << QString();
    // London is an hour ahead of UTC in June, so 23:30 on the 30th is 00:30 on 1 July.
    QTest::newRow("UTC time on its date in the shown zone")
        << QStringList{"DTSTART:20250630T233000Z", "DTEND:20250630T235900Z"}
        << QStringList{"2025-07-01"} << QString();
    QTest::newRow("yearly from long ago, only the calendar's years")
        << QStringList{"DTSTART;VALUE=DATE:19900101", "RRULE:FREQ=YEARLY"}
        << QStringList{"2024-01-01", "2025-01-01", "2026-01-01"} << QString();
    // The start itself is the first of the two: 2025, then 2026.
    QTest::newRow("yearly with a count")
        << QStringList{"DTSTART;VALUE=DATE:20250601", "RRULE:FREQ=YEARLY;COUNT=2"}
        << QStringList{"2025-06-01", "2026-06-01"} << QString();
    // The last date is inclusive, so 1 June 2025 stays. The start in 2023 is before the first year
    // asked for and gives no day.
    QTest::newRow("yearly until") << QStringList{"DTSTART;VALUE=DATE:20230601",
                                                 "RRULE:FREQ=YEARLY;UNTIL=20250601"}
                                  << QStringList{"2024-06-01", "2025-06-01"} << QString();
    // An exception names the start of one occurrence and takes out the whole of it: 2 August 2025
    // goes along with the 1st.
    QTest::newRow("yearly multi-day with an exception")
        << QStringList{"DTSTART;VALUE=DATE:20240801", "DTEND;VALUE=DATE:20240803",
                       "RRULE:FREQ=YEARLY", "EXDATE;VALUE=DATE:20250801"}
        << QStringList{"2024-08-01", "2024-08-02", "2026-08-01", "2026-08-02"} << QString();
    QTest::newRow("yearly timed in a zone")
        << QStringList{"DTSTART;TZID=Europe/Berlin:20240101T003000", "DURATION:PT1H",
                       "RRULE:FREQ=YEARLY"}
        << QStringList{"2024-01-01", "2025-01-01", "2026-01-01"} << QString();
    // An event that cannot be used does not fail the file. The reading stays ok, the event gives
    // no days, and its note tells the user why.
    QTest::newRow("weekly repeat left out")
        << QStringList{"DTSTART;VALUE=DATE:20250505", "RRULE:FREQ=WEEKLY"} << QStringList{}
        << QString("it repeats weekly");
    QTest::newRow("cancelled left out")
        << QStringList{"DTSTART;VALUE=DATE:20250505", "STATUS:CANCELLED"} << QStringList{}
        << QString("it is cancelled");
    // 1 January 2025 to 1 January 2027 is 730 days. The event is dropped whole, not shortened to a
    // year.
    QTest::newRow("longer than a year left out")
        << QStringList{"DTSTART;VALUE=DATE:20250101", "DTEND;VALUE=DATE:20270101"} << QStringList{}
        << QString("longer than a year");
    QTest::newRow("start that cannot be read left out")
        << QStringList{"DTSTART;VALUE=DATE:2025-13-45"} << QStringList{}
        << QString("no start date");
}

void TestHolidayImport::eventShapes() {
    QFETCH(QStringList, properties);
    QFETCH(QStringList, dates);
    QFETCH(QString, note);
    const IcsHolidays::Reading r =
        IcsHolidays::read(calendar(vevent(QStringLiteral("Day off"), properties)),
                          QStringLiteral("x.ics"), years(2024, 2026));
    // Checked before the days, so that a refused file shows its reason and not just an empty list.
    QVERIFY2(r.ok(), qPrintable(r.problem));
    QStringList read;
    for (const IcsHolidays::Day &d : r.days)
        read << d.date.toString(Qt::ISODate);
    QCOMPARE(read, dates);
    if (note.isEmpty()) {
        QVERIFY2(r.notes.isEmpty(), qPrintable(r.notes.join(u'|')));
    } else {
        // The count comes first because QCOMPARE leaves the function on failure, which keeps
        // first() below from being called on an empty list. The note must open with the event's
        // name so that the user can find the event in the file.
        QCOMPARE(r.notes.size(), 1);
        QVERIFY2(r.notes.first().startsWith(QStringLiteral("Day off")), qPrintable(r.notes[0]));
        QVERIFY2(r.notes.first().contains(note), qPrintable(r.notes.first()));
    }
}

void TestHolidayImport::refusesFilesThatAreNoHolidayCalendar_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("problem");

    QTest::newRow("text") << QByteArray("Bank holidays: 25/12, 26/12\n")
                          << QString("is not an iCalendar (.ics) file");
    // The length is given because the bytes include zeros, at which a plain C string would end.
    QTest::newRow("a workbook") << QByteArray("PK\x03\x04\x14\x00\x06\x00", 8)
                                << QString("is not an iCalendar (.ics) file");
    // A correct first line is not enough to be accepted. The length is given here too, to carry
    // the zero bytes.
    QTest::newRow("binary after the first line")
        << QByteArray("BEGIN:VCALENDAR\r\n\0\0\x01END:VCALENDAR\r\n", 35)
        << QString("is not an iCalendar (.ics) file");
    QTest::newRow("empty") << QByteArray() << QString("is not an iCalendar (.ics) file");
    // Half of a good file starts correctly but lacks its end, which needs a different message from
    // a file of the wrong kind.
    QByteArray cut = publicHolidays();
    cut.truncate(cut.size() / 2);
    QTest::newRow("cut short") << cut << QString("may have been cut short");
    QTest::newRow("no events") << calendar({}) << QString("holds no events");
    QStringList many;
    // 60 events of 360 days make 21,600 days, over the limit of 20,000, while each one stays short
    // enough not to be left out as longer than a year. They start in 1960 to 2019, so days outside
    // the years asked for count towards the limit.
    for (int i = 0; i < 60; ++i) {
        const QDate start(1960 + i, 1, 1);
        many << vevent(QStringLiteral("Year %1").arg(i),
                       {"DTSTART;VALUE=DATE:" + start.toString("yyyyMMdd"),
                        "DTEND;VALUE=DATE:" + start.addDays(360).toString("yyyyMMdd")});
    }
    QTest::newRow("more days off than any calendar has")
        << calendar(many) << QString("names more than 20000 days off");
}

void TestHolidayImport::refusesFilesThatAreNoHolidayCalendar() {
    QFETCH(QByteArray, content);
    QFETCH(QString, problem);
    const IcsHolidays::Reading r =
        IcsHolidays::read(content, QStringLiteral("upload.ics"), years(2024, 2026));
    QVERIFY2(r.problem.contains(problem), qPrintable(r.problem));
    // The message names the file, and no days are handed back with a refusal, so a caller cannot
    // go on with half a reading.
    QVERIFY(r.problem.contains(QStringLiteral("upload.ics")));
    QVERIFY(r.days.isEmpty());
}

void TestHolidayImport::planShowsWhatIsNewAndWritesNothing() {
    RegisterFixture f;
    f.addHoliday(day("2025-12-25"));
    f.addHoliday(day("2025-04-18"));
    const QString path = f.w->root() + QStringLiteral("holidays.ics");
    QVERIFY(writeFile(path, publicHolidays()));
    // The change counter is compared as well as the dates, since a row written and removed again
    // would leave the dates equal.
    const QStringList before = holidayDates(f.db());
    const qint64 changes = f.db().totalChanges();

    // Today is passed in, which fixes the years at 2025 to 2027 whenever the test is run.
    const HolidayImport::Prepared p = HolidayImport::prepare(f.db(), path, day("2025-06-01"));
    QVERIFY2(p.ok(), qPrintable(p.problem));
    QCOMPARE(p.plan.firstYear, 2025);
    QCOMPARE(p.plan.lastYear, 2027);
    QStringList shown;
    for (const HolidayImport::Entry &e : p.plan.entries)
        shown << QStringLiteral("%1 %2%3").arg(e.date.toString(Qt::ISODate), e.name,
                                               e.alreadyHoliday ? " (held)" : "");
    // The plan is in date order, unlike the reading. Dates already held stay in it with a mark, so
    // the user sees the whole file.
    QCOMPARE(shown,
             (QStringList{"2025-04-18 Good Friday (held)", "2025-04-21 Easter Monday",
                          "2025-05-26 Spring bank holiday", "2025-12-25 Christmas Day (held)",
                          "2025-12-29 Site closed", "2025-12-30 Site closed",
                          "2025-12-31 Site closed", "2026-01-01 Neujahr",
                          "2026-05-25 Spring bank holiday", "2026-12-25 Christmas Day",
                          "2027-05-31 Spring bank holiday", "2027-12-25 Christmas Day"}));
    // Twelve entries less the two already held.
    QCOMPARE(p.plan.newCount(), 10);
    QCOMPARE(holidayDates(f.db()), before);
    QCOMPARE(f.db().totalChanges(), changes);

    // Two events on one date are one entry with both names.
    const QString both = f.w->root() + QStringLiteral("both.ics");
    QVERIFY(writeFile(both, calendar(vevent("Boxing Day", {"DTSTART;VALUE=DATE:20251226"}) +
                                     vevent("St Stephen's Day", {"DTSTART;VALUE=DATE:20251226"}))));
    const HolidayImport::Prepared two = HolidayImport::prepare(f.db(), both, day("2025-06-01"));
    QCOMPARE(two.plan.entries.size(), 1);
    QCOMPARE(two.plan.entries.first().name, QStringLiteral("Boxing Day / St Stephen's Day"));

    const HolidayImport::Prepared missing =
        HolidayImport::prepare(f.db(), f.w->root() + QStringLiteral("none.ics"));
    QVERIFY2(missing.problem.contains(QStringLiteral("does not exist")),
             qPrintable(missing.problem));
}

void TestHolidayImport::applyAddsTheNewDatesInFreeRowsFirst() {
    RegisterFixture f;
    f.addHoliday(day("2025-12-25"));
    // A holiday cleared on the calendar leaves a free row.
    Holidays::toggle(f.db(), f.w->sv, day("2025-03-03"));
    Holidays::toggle(f.db(), f.w->sv, day("2025-03-03"));
    // Clearing a date blanks its row instead of deleting it, so there are two rows: Christmas 2025
    // and the free one.
    QCOMPARE(f.count(QStringLiteral("POPHOL")), 2);
    const QString path = f.w->root() + QStringLiteral("holidays.ics");
    QVERIFY(writeFile(path, publicHolidays()));
    const HolidayImport::Prepared p = HolidayImport::prepare(f.db(), path, day("2025-06-01"));
    // Twelve entries less Christmas 2025.
    QCOMPARE(p.plan.newCount(), 11);

    // Meanwhile another workstation makes one of the new dates a holiday.
    Holidays::toggle(f.db(), f.w->sv, day("2026-01-01"));
    // The plan is out of date by now: it still calls 1 January 2026 new. The import has to look at
    // the table again and add 10 of the 11, or that date would be stored twice.
    const HolidayImport::Applied a = HolidayImport::apply(f.db(), f.w->sv, p.plan);
    QVERIFY2(a.ok(), qPrintable(a.problem));
    QCOMPARE(a.added, 10);
    // Christmas 2025, 1 January 2026 and the ten added make twelve dates in twelve rows. A
    // thirteenth row or a blank date would mean the free row had been passed over.
    QCOMPARE(f.count(QStringLiteral("POPHOL")), 12);
    QCOMPARE(f.count(QStringLiteral("POPHOL"), QStringLiteral("WHERE HDATE = ''")), 0);
    QCOMPARE(holidayDates(f.db()).size(), 12);
    // The context's calendar is asked too, so the new dates must reach the code that works with it
    // and not the table alone.
    QVERIFY(f.w->context->calendar().isHoliday(day("2025-12-30")));

    // A second import of the same file adds nothing.
    const HolidayImport::Prepared again = HolidayImport::prepare(f.db(), path, day("2025-06-01"));
    QCOMPARE(again.plan.newCount(), 0);
    QCOMPARE(HolidayImport::apply(f.db(), f.w->sv, again.plan).added, 0);
    QCOMPARE(f.count(QStringLiteral("POPHOL")), 12);
}

void TestHolidayImport::applyIsAllOrNothing() {
    if (!qEnvironmentVariableIsEmpty("TOLLIVANT_TEST_PG"))
        QSKIP("the failing write is made with an SQLite trigger");
    RegisterFixture f;
    const QString path = f.w->root() + QStringLiteral("holidays.ics");
    QVERIFY(writeFile(path, publicHolidays()));
    const HolidayImport::Prepared p = HolidayImport::prepare(f.db(), path, day("2025-06-01"));
    QCOMPARE(p.plan.newCount(), 12);
    // The disk fills up after the fifth row.
    f.db().exec(QStringLiteral("CREATE TRIGGER fill BEFORE INSERT ON POPHOL "
                               "WHEN (SELECT count(*) FROM POPHOL) >= 5 "
                               "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    // The trigger runs before the insert and sees 0 to 4 rows for the first five, then 5 for the
    // sixth, which it stops.
    bool failed = false;
    // A failed write comes out as an exception, unlike a refusal, which is returned as a problem.
    // ABORT undoes just the statement that failed, so rows put in by earlier statements go away
    // only if the import rolls its transaction back.
    try {
        HolidayImport::apply(f.db(), f.w->sv, p.plan);
    } catch (...) {
        failed = true;
    }
    QVERIFY(failed);
    QCOMPARE(f.count(QStringLiteral("POPHOL")), 0);
}

void TestHolidayImport::applyIsRefusedViewOnly() {
    RegisterFixture f;
    const QString path = f.w->root() + QStringLiteral("holidays.ics");
    QVERIFY(writeFile(path, publicHolidays()));
    // The plan is made before the rights are taken away, so the refusals below come from the write
    // itself.
    const HolidayImport::Prepared p = HolidayImport::prepare(f.db(), path, day("2025-06-01"));
    f.w->sv.userid = QStringLiteral("U");
    const HolidayImport::Applied viewOnly = HolidayImport::apply(f.db(), f.w->sv, p.plan);
    QVERIFY(viewOnly.problem.contains(QStringLiteral("view only")));
    // Changing the user back gets past the view-only check, so that the lock is what stops the
    // second attempt.
    f.w->sv.userid = QStringLiteral("C");
    f.w->sv.calendarlck = true;
    QVERIFY(HolidayImport::apply(f.db(), f.w->sv, p.plan).problem.contains("locked"));
    QCOMPARE(f.count(QStringLiteral("POPHOL")), 0);
}

void TestHolidayImport::yearsFollowTheCalendar() {
    RegisterFixture f;
    const QDate today = day("2025-06-01");
    auto span = HolidayImport::calendarYears(f.db(), today);
    // With no dates in the project the span is this year and the two after it.
    QCOMPARE((QList<int>{span.first, span.last}), (QList<int>{2025, 2027}));
    f.addHoliday(day("2021-05-03"));
    f.addHoliday(day("2029-01-01"));
    f.addCompany(QStringLiteral("ABC"));
    f.addType(QStringLiteral("RFI"));
    f.addSheet("ABC", "RFI", "00001",
               {{"DATERECD", day("2019-02-01")}, {"RETNDATE", day("2030-02-01")}});
    span = HolidayImport::calendarYears(f.db(), today);
    // Holidays and sheets both widen the span. The holidays alone would give 2021 to 2029; the
    // sheet's dates take it to 2019 and 2030.
    QCOMPARE((QList<int>{span.first, span.last}), (QList<int>{2019, 2030}));
    // A stray date far out does not stretch the years for ever.
    f.addHoliday(day("2999-01-01"));
    f.addHoliday(day("1066-10-14"));
    span = HolidayImport::calendarYears(f.db(), today);
    // The stray dates are held to the limits and not ignored: the span grows to 1900 and 2075
    // instead of staying at 2019 to 2030.
    QCOMPARE((QList<int>{span.first, span.last}), (QList<int>{1900, 2075}));
}

void TestHolidayImport::tenThousandEventsImport() {
    RegisterFixture f;
    QStringList events;
    const QDate first = day("2000-01-01");
    // One day per event, running from 1 January 2000 to 18 May 2027. The total stays below the
    // limit of 20,000 days.
    for (int i = 0; i < 10000; ++i)
        events << vevent(QStringLiteral("Day %1").arg(i),
                         {"DTSTART;VALUE=DATE:" + first.addDays(i).toString("yyyyMMdd")});
    const QString path = f.w->root() + QStringLiteral("many.ics");
    QVERIFY(writeFile(path, calendar(events)));
    const HolidayImport::Prepared p = HolidayImport::prepare(f.db(), path, day("2025-06-01"));
    QVERIFY2(p.ok(), qPrintable(p.problem));
    QCOMPARE(p.plan.eventCount, 10000);
    // Nearly all these dates are before 2025, the plan's first year, and still they are planned,
    // because the years limit repeats and not single dates.
    QCOMPARE(p.plan.newCount(), 10000);
    const HolidayImport::Applied a = HolidayImport::apply(f.db(), f.w->sv, p.plan);
    QCOMPARE(a.added, 10000);
    QCOMPARE(f.count(QStringLiteral("POPHOL")), 10000);
}

QTEST_MAIN(TestHolidayImport)
#include "tst_holidayimport.moc"
