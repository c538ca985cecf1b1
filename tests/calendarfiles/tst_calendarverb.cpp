// `tollivant-cli calendar` run as a process, as a scheduled job or a user at a terminal runs it:
// the import's preview, its dry run and its write, the export and its re-export, and the
// refusals, with the exit status and what the project database holds afterwards.

#include "cliplace.h"
#include "holderprocess.h"
#include "icsfixtures.h"
#include "storage/database.h"
#include "storage/projectdatabase.h"
#include "testfiles.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace IcsFixtures;

namespace {

using Run = CliRun;

// One user's installation in a temporary folder, and a demo project in it whose register ends
// on 28 June 2024 (with the bank holidays of England and Wales).
class Place : public CliPlace {
public:
    // The seed and the end date are fixed, so the demo is asked for with the same arguments on
    // each run. The process's error text is printed here because the caller learns only that it
    // failed.
    bool makeDemo() const {
        const Run made = run({"demo", "--project", path("DEMO"), "--sheets", "60", "--companies",
                              "8", "--seed", "3", "--until", "2024-06-28"});
        if (made.status != 0)
            qWarning().noquote() << made.err;
        return made.status == 0;
    }
    // Every call uses the DEMO project; further options such as --dry-run go after the file.
    Run calendar(const QString &action, const QString &file, const QStringList &more = {}) const {
        return run(QStringList{"calendar", action, "--project", path("DEMO"), "--ics", file} +
                   more);
    }
    // Opens the database for this call alone, so it reads what the finished process left on disk
    // and the test holds no connection of its own while the next process runs.
    QStringList holidays() const {
        auto db = ProjectDatabase::open(path("DEMO") + QLatin1Char('/'));
        QStringList dates;
        // HDATE holds text such as 20231225, so ordering by it is ordering by date. Rows with an
        // empty date are left out of the count.
        Statement st = db->prepare(
            QStringLiteral("SELECT HDATE FROM POPHOL WHERE HDATE <> '' ORDER BY HDATE"));
        while (st.step())
            dates << st.text(0);
        return dates;
    }
};

QStringList uidsIn(const QString &file) {
    QStringList uids;
    // In multiline mode $ matches before the line feed, so the carriage return of each CRLF must
    // be matched explicitly and stays outside the captured value. A UID long enough to be folded
    // would come back cut at the fold.
    const QRegularExpression uid(QStringLiteral("^UID:(.*)\r$"),
                                 QRegularExpression::MultilineOption);
    for (auto it = uid.globalMatch(QString::fromUtf8(readFile(file))); it.hasNext();)
        uids << it.next().captured(1);
    return uids;
}

} // namespace

// All tests share one demo project and one folder, and Qt Test runs the slots in the order they
// are declared. That order counts: the holidays and the file shutdown.ics left by the import test
// are still there when the later ones run.
class TestCalendarVerb : public QObject {
    Q_OBJECT

private slots:
    // A failure here makes Qt Test skip the other tests, which could do nothing without the
    // project.
    void initTestCase() { QVERIFY(m_place.makeDemo()); }
    void importPreviewsThenWrites();
    void exportKeepsItsUids();
    void refusals_data();
    void refusals();

private:
    Place m_place;
};

void TestCalendarVerb::importPreviewsThenWrites() {
    const QString file = m_place.path(QStringLiteral("shutdown.ics"));
    // One date the demo already has, a span whose exclusive end of 30 December gives the 27th,
    // 28th and 29th, and a daily event that cannot become single holidays. That makes 3 events
    // read, 3 new dates and 1 date already held.
    QVERIFY(writeFile(
        file, calendar(vevent("Christmas Day", {"DTSTART;VALUE=DATE:20231225"}) +
                       vevent("Site shutdown",
                              {"DTSTART;VALUE=DATE:20231227", "DTEND;VALUE=DATE:20231230"}) +
                       vevent("Stand-up", {"DTSTART;VALUE=DATE:20240102", "RRULE:FREQ=DAILY"}))));
    const QStringList before = m_place.holidays();
    // Guards the premise of the test: were Christmas Day missing from the demo, the counts below
    // would be 4 and 0 instead of 3 and 1.
    QVERIFY(before.contains(QStringLiteral("20231225")));

    const Run dry = m_place.calendar(QStringLiteral("import"), file, {QStringLiteral("--dry-run")});
    QCOMPARE(dry.status, 0);
    QCOMPARE(dry.err, QString());
    const QStringList preview{"= 2023-12-25  Christmas Day (already a holiday)",
                              "+ 2023-12-27  Site shutdown", "+ 2023-12-28  Site shutdown",
                              "+ 2023-12-29  Site shutdown"};
    // The preview must open the output, with "=" for a date already held and "+" for a new one,
    // one line for each day of the span.
    QVERIFY2(dry.out.startsWith(preview.join(u'\n') + u'\n'), qPrintable(dry.out));
    QVERIFY2(
        dry.out.contains(QStringLiteral("- Stand-up (2024-01-02): left out, it repeats daily")),
        qPrintable(dry.out));
    QVERIFY(
        dry.out.contains(QStringLiteral("New holidays: 3, holidays already: 1, events read: 3")));
    QVERIFY(dry.out.endsWith(QStringLiteral("Dry run: nothing was added.\n")));
    // The dry run prints the same plan as an import but must leave the table exactly as it was.
    QCOMPARE(m_place.holidays(), before);

    const Run wet = m_place.calendar(QStringLiteral("import"), file);
    QCOMPARE(wet.status, 0);
    QVERIFY2(wet.out.endsWith(QStringLiteral("Holidays added: 3.\n")), qPrintable(wet.out));
    QCOMPARE(m_place.holidays().size(), before.size() + 3);
    QVERIFY(m_place.holidays().contains(QStringLiteral("20231228")));

    // Importing the same file again finds all its dates present, so it adds none and the table
    // does not grow.
    const Run again = m_place.calendar(QStringLiteral("import"), file);
    QVERIFY(again.out.endsWith(QStringLiteral("Holidays added: 0.\n")));
    QCOMPARE(m_place.holidays().size(), before.size() + 3);
}

void TestCalendarVerb::exportKeepsItsUids() {
    const QString file = m_place.path(QStringLiteral("due.ics"));
    const Run first = m_place.calendar(QStringLiteral("export"), file);
    QCOMPARE(first.status, 0);
    QVERIFY2(first.out.startsWith(QStringLiteral("Due-back dates written to ")),
             qPrintable(first.out + first.err));
    const QStringList uids = uidsIn(file);
    QVERIFY(!uids.isEmpty());
    // A set drops duplicates, so equal sizes mean that no two events share a UID.
    QCOMPARE(QSet<QString>(uids.begin(), uids.end()).size(), uids.size());
    // The number the command reports has to match the events found in the file.
    QVERIFY(first.out.endsWith(QStringLiteral(": %1.\n").arg(uids.size())));

    const Run second = m_place.calendar(QStringLiteral("export"), file);
    QCOMPARE(second.status, 0);
    // The lists are compared in order, so the second export must give the same UIDs in the same
    // sequence.
    QCOMPARE(uidsIn(file), uids);
    // The trailing * in the pattern also catches any leftover whose name continues after .ics. The
    // file shutdown.ics comes from the import test, so running this test alone would fail here.
    QCOMPARE(QDir(m_place.path({})).entryList({QStringLiteral("*.ics*")}),
             (QStringList{QStringLiteral("due.ics"), QStringLiteral("shutdown.ics")}));
}

// Exit status 1 goes with a file that cannot be used, status 2 with a command line that is wrong.
// Rows with empty content write no file.
void TestCalendarVerb::refusals_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    QTest::newRow("not an iCalendar file")
        << QStringList{"calendar", "import", "--project", "DEMO", "--ics", "notes.ics"}
        << QByteArray("Bank holidays 2024\n") << 1
        << QString("tollivant-cli: The file notes.ics is not an iCalendar (.ics) file");
    QTest::newRow("missing file") << QStringList{"calendar", "import", "--project",
                                                 "DEMO",     "--ics",  "none.ics"}
                                  << QByteArray() << 1 << QString("does not exist");
    QTest::newRow("no action") << QStringList{"calendar", "--project", "DEMO"} << QByteArray() << 2
                               << QString("neither import nor export");
    QTest::newRow("no file") << QStringList{"calendar", "import", "--project", "DEMO"}
                             << QByteArray() << 2 << QString("--ics is required");
    QTest::newRow("dry export") << QStringList{"calendar", "export", "--project", "DEMO",
                                               "--ics",    "x.ics",  "--dry-run"}
                                << QByteArray() << 2 << QString("--dry-run is for import only");
}

void TestCalendarVerb::refusals() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, content);
    QFETCH(int, status);
    QFETCH(QString, message);
    // For rows with content the last argument is the file name, so a new row that brings content
    // must keep the file at the end of its arguments.
    if (!content.isEmpty())
        QVERIFY(writeFile(m_place.path(args.last()), content));
    const QStringList before = m_place.holidays();
    const Run run = m_place.run(args);
    QCOMPARE(run.status, status);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // A refusal is one line on the error stream and nothing on standard output, so a script
    // reading the output never takes it for a result.
    QCOMPARE(run.err.count(u'\n'), 1);
    QCOMPARE(run.out, QString());
    QCOMPARE(m_place.holidays(), before);
}

QTEST_MAIN(TestCalendarVerb)
#include "tst_calendarverb.moc"
