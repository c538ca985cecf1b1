/*
 * Moves a project's data from a database file in its data folder to a PostgreSQL schema and back,
 * then tries the cases in which a move must be refused. Both tests skip without a test server.
 * Each builds its own workplace and file project, so no local state passes between them. The data
 * is compared through table sums taken before the first move and again after each successful one,
 * while onServer() tells which side the folder points to.
 */
#include "core/projects/projectmove.h"
#include "storage/databasecopy.h"
#include "storage/projectdatabase.h"
#include "storage/tables.h"
#include "workplace.h"

#include <QDir>
#include <QTest>

// A macro and not a helper function, because QSKIP returns from the function it stands in. Inside
// a helper it would only leave the helper, and the test would go on to dereference an empty
// testServer().
#define NEED_SERVER()                                                                              \
    if (!Workplace::testServer())                                                                  \
    QSKIP("TOLLIVANT_TEST_PG names no server (scripts/test-postgres.sh sets it)")

class TestProjectMove : public QObject {
    Q_OBJECT

    // A project in a database file (whatever the test server), with some rows.
    static void makeFileProject(Workplace &w) {
        const QString folder = w.dataFolder();
        auto db = ProjectDatabase::open(folder, true);
        // Tables and rows go into one transaction, ended by commit() below. Both t and db are
        // locals, so this helper holds nothing open when a move starts.
        Transaction t(*db);
        for (const TableDef &table : Schema::projectTables())
            Tables::create(*db, table, 103);
        const TableDef &popnm = Schema::table(QStringLiteral("POPNM"));
        // The names carry double quotes, so i = 7 gives NAMEREF C7 and NAME Name "7". A copy that
        // mishandles quotes would show up in the table sums.
        for (int i = 0; i < 30; ++i)
            Tables::insert(*db,
                           Record(popnm)
                               .set(QStringLiteral("NAMEREF"), QStringLiteral("C%1").arg(i))
                               .set(QStringLiteral("NAME"), QStringLiteral("Name \"%1\"").arg(i)));
        // The length 3 is needed because the first byte is zero: without it QByteArray would stop
        // there and the logo would be empty. The move thus has to carry binary data that starts
        // with a null byte.
        Tables::insert(*db, Record(Schema::table(QStringLiteral("POPPJ")))
                                .set(QStringLiteral("PROJECTNO"), QStringLiteral("P1"))
                                .set(QStringLiteral("LOGO"), QByteArray("\x00\x01\x02", 3)));
        t.commit();
        // The tests take the folder from here, and ProjectMove is given only the context, so this
        // must be set before a move.
        w.sv.datalocation = folder;
    }

    static QStringList entries(const QString &folder) {
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }

private slots:
    // There and back: every row arrives, the folder is switched, the old copy is kept aside.
    void movesToTheServerAndBack() {
        NEED_SERVER();
        Workplace w;
        makeFileProject(w);
        const QString folder = w.sv.datalocation;
        std::vector<DatabaseCopy::TableSum> original;
        {
            // The inner scope ends this connection before the move, so the test does not keep the
            // file open itself.
            auto db = ProjectDatabase::open(folder);
            original = DatabaseCopy::sums(*db);
        }
        const ServerConnection server = *Workplace::testServer();
        QStringList steps;
        const auto step = [&](const QString &s) { steps << s; };

        const auto there = ProjectMove::toServer(*w.context, server, step);
        QCOMPARE(int(there.outcome), int(ProjectMove::Outcome::Moved));
        QVERIFY(ProjectDatabase::onServer(folder));
        QVERIFY(QFile::exists(there.keptAside));
        QVERIFY(steps.contains(QStringLiteral("Checking the copy")));
        // The sums are read through the context's own project connection, which shows that the
        // running program was switched over too, not just the folder. An empty text means no
        // difference.
        QCOMPARE(DatabaseCopy::difference(original, DatabaseCopy::sums(w.context->project())),
                 QString());

        // Moving to the same place again is refused, as is a schema that holds a project.
        QCOMPARE(int(ProjectMove::toServer(*w.context, server, {}).outcome),
                 int(ProjectMove::Outcome::AlreadyThere));

        const auto back = ProjectMove::toFile(*w.context, step);
        QCOMPARE(int(back.outcome), int(ProjectMove::Outcome::Moved));
        QVERIFY(!ProjectDatabase::onServer(folder));
        QVERIFY(QFile::exists(back.keptAside));
        // Compared with the sums from before the first move, so a loss in either direction is
        // caught.
        QCOMPARE(DatabaseCopy::difference(original, DatabaseCopy::sums(w.context->project())),
                 QString());
        QCOMPARE(int(ProjectMove::toFile(*w.context, {}).outcome),
                 int(ProjectMove::Outcome::AlreadyThere));
    }

    // Another user with the project open on the server keeps it where it is; so does a target
    // schema that holds a project already or a server that cannot be reached.
    void refusalsLeaveTheProjectWhereItIs() {
        NEED_SERVER();
        Workplace w;
        makeFileProject(w);
        const QString folder = w.sv.datalocation;
        const ServerConnection server = *Workplace::testServer();
        // This move also prepares the later steps: the project stays in the schema, which is what
        // makes it occupied for the second workplace.
        QCOMPARE(int(ProjectMove::toServer(*w.context, server, {}).outcome),
                 int(ProjectMove::Outcome::Moved));

        const QString connection = ProjectDatabase::findConnection(folder);
        auto otherUser = Database::open(connection, Database::Mode::ReadWrite);
        // The hold belongs to a separate connection, not to the one in w.context, so the move
        // meets it as somebody else's.
        QVERIFY(otherUser->tryHoldProject(false));
        const auto inUse = ProjectMove::toFile(*w.context, {});
        QCOMPARE(int(inUse.outcome), int(ProjectMove::Outcome::InUse));
        QVERIFY2(inUse.message.contains(QStringLiteral("the Project is in use by another User")),
                 qPrintable(inUse.message));
        QVERIFY(ProjectDatabase::onServer(folder));
        otherUser.reset();

        // It has its own data folder but is given the same server and schema as the first
        // workplace.
        Workplace second;
        makeFileProject(second);
        const QStringList before = entries(second.sv.datalocation);
        const auto taken = ProjectMove::toServer(*second.context, server, {});
        QCOMPARE(int(taken.outcome), int(ProjectMove::Outcome::TargetNotEmpty));
        // Only host and port differ from the working server, so the failure comes from connecting
        // and not from an incomplete description.
        ServerConnection nowhere = server;
        nowhere.port = QStringLiteral("1");
        nowhere.host = QStringLiteral("127.0.0.1");
        const auto unreachable = ProjectMove::toServer(*second.context, nowhere, {});
        QCOMPARE(int(unreachable.outcome), int(ProjectMove::Outcome::Failed));
        QVERIFY2(unreachable.message.contains(QStringLiteral("left as it was")),
                 qPrintable(unreachable.message));
        // The database file is where it was and no connection file was put beside it.
        QVERIFY(!ProjectDatabase::onServer(second.sv.datalocation));
        for (const QString &name : before)
            QVERIFY(entries(second.sv.datalocation).contains(name));
    }
};

// No widgets are made here, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestProjectMove)
#include "tst_projectmove.moc"
