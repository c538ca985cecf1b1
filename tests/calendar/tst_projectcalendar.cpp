/*
 * Checks that the calendar handed out by an open project keeps step with the holiday table and the
 * weekday setting. Each test builds its own workplace with a fresh project database, changes
 * holidays through Holidays::toggle and then reads the result back through the calendar or by SQL.
 */
#include "core/calendar/projectcalendar.h"
#include "storage/projectdatabase.h"
#include "workplace.h"

#include <QTest>

// The open project's working calendar follows POPHOL, also when another workstation changes it.
class TestProjectCalendar : public QObject {
    Q_OBJECT

private slots:
    void holidaysAreReloadedWhenAnyCopyChangesThem() {
        Workplace w;
        w.makeProjectDatabase(w.dataFolder());
        w.sv.inhibitdays = QStringLiteral("SAT,SUN,");
        const QDate monday(2024, 3, 4);
        QCOMPARE(w.context->calendar().workdays(monday, monday.addDays(7)), 5);

        // This copy marks the Tuesday.
        Holidays::toggle(w.context->project(), w.sv, monday.addDays(1));
        QCOMPARE(w.context->calendar().workdays(monday, monday.addDays(7)), 4);

        // Another workstation marks the Wednesday.
        auto other = ProjectDatabase::open(w.sv.datalocation);
        // Written through a second connection, so the first one gets no direct notice. The next
        // call of calendar() must still see it: Tuesday and Wednesday are now off, which leaves
        // three days and makes Thursday the first working day after Monday.
        Holidays::toggle(*other, w.sv, monday.addDays(2));
        QCOMPARE(w.context->calendar().workdays(monday, monday.addDays(7)), 3);
        QCOMPARE(w.context->calendar().getDate(monday, 1), monday.addDays(3));

        // A change of the non-working weekdays is taken up at once.
        w.sv.inhibitdays = QStringLiteral("NONE");
        // Seven weekdays less the two stored holidays give 5.
        QCOMPARE(w.context->calendar().workdays(monday, monday.addDays(7)), 5);
    }

    void toggleReusesFreeRowsAndRespectsTheLock() {
        Workplace w;
        w.makeProjectDatabase(w.dataFolder());
        Database &db = w.context->project();
        const QDate day(2024, 12, 25);
        Holidays::toggle(db, w.sv, day);
        Holidays::toggle(db, w.sv, day);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM POPHOL")).toInt(), 1);
        // Toggling a date off blanks its row instead of deleting it.
        QCOMPARE(db.scalar(QStringLiteral("SELECT HDATE FROM POPHOL")).toString(), QString());
        Holidays::toggle(db, w.sv, day.addDays(1));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM POPHOL")).toInt(), 1);
        w.sv.calendarlck = true;
        // Under the lock the call still returns true, yet the list stays as it was.
        QVERIFY(Holidays::toggle(db, w.sv, day));
        QCOMPARE(Holidays::load(db), std::vector<QDate>{day.addDays(1)});
    }
};

QTEST_MAIN(TestProjectCalendar)
#include "tst_projectcalendar.moc"
