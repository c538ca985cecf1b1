// A copy of the program killed in the middle of a save on a server project, or in the middle of
// moving a project to a server: the server keeps the data as it was before and lets go of
// every lock the copy held; a project being moved stays where it was.

#include "base/errors.h"
#include "core/projects/projectmove.h"
#include "holderprocess.h"
#include "storage/databasecopy.h"
#include "storage/projectdatabase.h"
#include "storage/tables.h"
#include "workplace.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

class TestKilledClient : public QObject {
    Q_OBJECT

private slots:
    void killedInTheMiddleOfASave() {
        if (!Workplace::testingOnServer())
            QSKIP("TOLLIVANT_TEST_PG names no server (scripts/test-postgres.sh sets it)");
        Workplace w;
        const QString folder = w.dataFolder();
        w.makeProjectDatabase(folder);
        auto db = ProjectDatabase::open(folder);
        const TableDef &popnm = Schema::table(QStringLiteral("POPNM"));
        {
            Transaction t(*db);
            for (int i = 0; i < 50; ++i)
                Tables::insert(*db,
                               Record(popnm)
                                   .set(QStringLiteral("NAMEREF"), QStringLiteral("C%1").arg(i))
                                   .set(QStringLiteral("NAME"), QStringLiteral("OLD")));
            t.commit();
        }
        const auto oldNames = [&] {
            return Tables::count(*db, popnm, QStringLiteral("WHERE rtrim(NAME) = ?"), {"OLD"});
        };

        HolderProcess saving;
        QVERIFY(saving.start(QStringLiteral("dbholder"), {QStringLiteral("midsave"), folder},
                             "working"));
        // While it saves: its project lock and its writer's turn are held; nothing shows yet.
        QVERIFY(!db->tryHoldProject(true));
        QCOMPARE(oldNames(), 50);
        saving.kill();

        // The server ends the session of the killed copy as soon as it sees it gone.
        QElapsedTimer waited;
        waited.start();
        bool taken = false;
        while (!(taken = db->tryHoldProject(true)) && waited.elapsed() < 10000)
            QThread::msleep(50);
        QVERIFY2(taken, "the killed copy's project lock was not let go");
        QCOMPARE(oldNames(), 50);
        QCOMPARE(Tables::count(*db, popnm), 50);
        // Its turn as the writer went with it: a save here goes through at once.
        QElapsedTimer saveTime;
        saveTime.start();
        {
            Transaction t(*db);
            db->execute(QStringLiteral("UPDATE POPNM SET NAME = ?"), {QStringLiteral("MINE")});
            t.commit();
        }
        QVERIFY(saveTime.elapsed() < 5000);
        QCOMPARE(Tables::count(*db, popnm, QStringLiteral("WHERE rtrim(NAME) = ?"), {"MINE"}), 50);
        db->releaseProject(true);
    }

    void killedInTheMiddleOfAMove() {
        try {
            moveKilled();
        } catch (const TollivantError &e) {
            QFAIL(qPrintable(e.message()));
        }
    }

private:
    void moveKilled() {
        const std::optional<ServerConnection> server = Workplace::testServer();
        if (!server)
            QSKIP("TOLLIVANT_TEST_PG names no server (scripts/test-postgres.sh sets it)");
        Workplace w;
        const QString folder = w.dataFolder();
        std::vector<DatabaseCopy::TableSum> original;
        {
            auto db = ProjectDatabase::open(folder, true);
            Transaction t(*db);
            for (const TableDef &table : Schema::projectTables())
                Tables::create(*db, table, 103);
            for (int i = 0; i < 20; ++i)
                Tables::insert(*db,
                               Record(Schema::table(QStringLiteral("POPNM")))
                                   .set(QStringLiteral("NAMEREF"), QStringLiteral("C%1").arg(i)));
            t.commit();
            original = DatabaseCopy::sums(*db);
        }
        w.sv.datalocation = folder;
        QDir().mkpath(w.root() + QStringLiteral("target"));
        const QString target =
            w.root() + QStringLiteral("target/") + ServerConnectionFile::fileName;
        server->write(target);

        HolderProcess moving;
        QVERIFY(moving.start(QStringLiteral("pgmover"), {folder, target}, "working"));
        moving.kill();

        // The folder still has its project in the file, as it was, and nothing on the server.
        QVERIFY(!ProjectDatabase::onServer(folder));
        {
            auto db = ProjectDatabase::open(folder);
            QCOMPARE(DatabaseCopy::difference(original, DatabaseCopy::sums(*db)), QString());
        }
        auto onServer = Database::open(target, Database::Mode::ReadWrite);
        QElapsedTimer waited;
        waited.start();
        bool taken = false;
        while (!(taken = onServer->tryHoldProject(true)) && waited.elapsed() < 10000)
            QThread::msleep(50);
        QVERIFY2(taken, "the killed copy's lock on the schema was not let go");
        QVERIFY(!onServer->tableExists(QStringLiteral("POPNM")));
        onServer->releaseProject(true);
        onServer.reset();

        // The move made again goes through.
        const ProjectMove::Result again = ProjectMove::toServer(*w.context, *server, {});
        QVERIFY2(again.outcome == ProjectMove::Outcome::Moved, qPrintable(again.message));
        QCOMPARE(DatabaseCopy::difference(original, DatabaseCopy::sums(w.context->project())),
                 QString());
    }
};

QTEST_MAIN(TestKilledClient)
#include "tst_killedclient.moc"
