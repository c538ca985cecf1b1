// `tollivant-cli stats` run as a user runs it, on a made-up project: it prints the overview's
// own figures as JSON, and refuses bad input with one line that says why.
#include "cliplace.h"
#include "core/calendar/projectcalendar.h"
#include "core/calendar/workingcalendar.h"
#include "core/overview/overviewfigures.h"
#include "core/overview/overviewjson.h"
#include "holderprocess.h"
#include "storage/database.h"
#include "storage/projectdatabase.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Run = CliRun;

// An installation of one user in a temporary folder.
class Place : public CliPlace {
public:
    // A made-up project of a few hundred sheets whose register ends on a fixed day.
    QString demo() const {
        // The seed and the end date fix the made-up data, so each run of the test sees the same
        // register. Returns the project's folder, or an empty string after printing the command's
        // own error.
        const Run made =
            run({QStringLiteral("demo"), QStringLiteral("--project"), path(QStringLiteral("DEMO")),
                 QStringLiteral("--sheets"), QStringLiteral("400"), QStringLiteral("--companies"),
                 QStringLiteral("12"), QStringLiteral("--seed"), QStringLiteral("3"),
                 QStringLiteral("--until"), QStringLiteral("2024-06-28")});
        if (made.status != 0)
            qWarning().noquote() << made.err;
        return made.status == 0 ? path(QStringLiteral("DEMO")) : QString();
    }
};

} // namespace

// All tests share one project, made once because making it is the slow part and the stats command
// only reads it.
class TestStatsVerb : public QObject {
    Q_OBJECT

private slots:
    // When this fails, Qt Test runs none of the other tests, so they may take the project for
    // granted.
    void initTestCase() {
        m_project = m_place.demo();
        QVERIFY(!m_project.isEmpty());
    }

    // Both rows mean 15 May 2024, written once in ISO form and once day first. The second also
    // gives the type in small letters, expected back as RFI, and names the format that the first
    // leaves to the default. An empty type stands for all types.
    void printsTheOverviewFigures_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QDate>("asAt");
        QTest::addColumn<QString>("type");
        QTest::newRow("all types, ISO date")
            << QStringList{"--as-at", "2024-05-15"} << QDate(2024, 5, 15) << QString();
        QTest::newRow("one type, the project's date format")
            << QStringList{"--as-at", "15/05/2024", "--type", "rfi", "--format", "json"}
            << QDate(2024, 5, 15) << QStringLiteral("RFI");
    }
    void printsTheOverviewFigures() {
        QFETCH(QStringList, options);
        QFETCH(QDate, asAt);
        QFETCH(QString, type);
        const Run run = m_place.run(QStringList{"stats", "--project", m_project} + options);
        QCOMPARE(run.status, 0);
        // Nothing may go to the error stream on success.
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        QJsonParseError error;
        const QJsonDocument printed = QJsonDocument::fromJson(run.out.toUtf8(), &error);
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));

        // The figures of the screen, worked out here on the same project.
        auto db = Database::open(ProjectDatabase::find(m_project + QLatin1Char('/')),
                                 Database::Mode::ReadOnly);
        // Weekend and holidays must be those the command works with, or the figures counted in
        // working days would differ. The holidays come from the project itself.
        const WorkingCalendar calendar(QStringLiteral("SAT,SUN,"), Holidays::load(*db));
        const Overview::Figures figures = Overview::compute(*db, calendar, {asAt, type});
        // Keeps the comparison below from passing on two empty results.
        QVERIFY(figures.open > 0);
        QVERIFY(!figures.byActionee.isEmpty());
        QCOMPARE(printed.object(), Overview::toJson(figures));
        // Both sides of the comparison above go through toJson, so a renamed key would slip by it.
        // The names and shapes that readers of the output rely on are therefore checked by hand.
        const QJsonObject root = printed.object();
        QCOMPARE(root.value(QStringLiteral("as_at")).toString(), asAt.toString(Qt::ISODate));
        QCOMPARE(root.value(QStringLiteral("overdue_ageing")).toArray().size(), 4);
        // The months end with that of the as-at date, although the register runs on to 28 June.
        QCOMPARE(root.value(QStringLiteral("months")).toArray().last()[QStringLiteral("month")],
                 QStringLiteral("2024-05"));
    }

    // Status 1 stands for a value that is refused, status 2 for an option the command does not
    // know. The messages are fragments, enough to show which option was at fault.
    void refusesBadInput_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown type") << QStringList{"--type", "XYZ"} << 1
                                      << "--type: there is no query type 'XYZ' in this project";
        QTest::newRow("type code too long")
            << QStringList{"--type", "TQTQ"} << 1 << "there is no query type 'TQTQ'";
        // Well formed in the project's format, but February has no 31st day.
        QTest::newRow("impossible date")
            << QStringList{"--as-at", "31/02/2024"} << 1 << "--as-at: '31/02/2024' is not a date";
        QTest::newRow("other format")
            << QStringList{"--format", "csv"} << 1 << "--format: 'csv' is not json";
        QTest::newRow("unknown option")
            << QStringList{"--colour"} << 2 << "Unknown option 'colour'";
    }
    void refusesBadInput() {
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(QString, message);
        // The project is a good one, so the added option is the only reason to refuse.
        const Run run = m_place.run(QStringList{"stats", "--project", m_project} + options);
        QCOMPARE(run.status, status);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // A script reading the output gets no half-made JSON on failure.
        QVERIFY(run.out.isEmpty());
    }

    void refusesAFolderWithoutAProject() {
        const Run run =
            m_place.run({"stats", "--project", m_place.path(QStringLiteral("nowhere"))});
        // Only the status and the presence of some message are fixed here, not its wording.
        QCOMPARE(run.status, 1);
        QVERIFY(!run.err.isEmpty());
    }

private:
    // Holds the folder that m_project points into, so it has to live as long as the tests do.
    Place m_place;
    QString m_project;
};

QTEST_MAIN(TestStatsVerb)
#include "tst_statsverb.moc"
