/*
 * Checks the storage layer on a real PostgreSQL server, mostly by doing the same to a database
 * file or a second connection and comparing. The server's address comes from TOLLIVANT_TEST_PG;
 * without it the tests that connect are skipped, while those of the SQL translation and of the
 * connection file's text still run. A connecting test starts from connectionFile(), which writes a
 * file naming a schema, and usually hands it to project(), which creates the schema's tables. Each
 * new schema has a random name, so tests do not see each other's rows; opening the same file twice
 * gives two users of one project.
 */
#include "base/errors.h"
#include "storage/database.h"
#include "storage/databasecopy.h"
#include "storage/postgres/pgsql.h"
#include "storage/serverconnection.h"
#include "storage/tables.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

namespace {
const TableDef &popnm() {
    return Schema::table(QStringLiteral("POPNM"));
}
const TableDef &poppj() {
    return Schema::table(QStringLiteral("POPPJ"));
}
const TableDef &poptq() {
    return Schema::table(QStringLiteral("POPTQ"));
}

// The default name matters to the duplicate-key test, which looks for "Name" to see that the first
// row survived.
Record company(const QString &ref, const QString &name = QStringLiteral("Name")) {
    return Record(popnm()).set(QStringLiteral("NAMEREF"), ref).set(QStringLiteral("NAME"), name);
}
} // namespace

// QSKIP returns from the function it stands in, so this belongs directly in a test and not in a
// helper, and before the first connection is made. The caller adds the semicolon.
#define NEED_SERVER()                                                                              \
    if (m_words.isEmpty())                                                                         \
    QSKIP("TOLLIVANT_TEST_PG names no server (scripts/test-postgres.sh sets it)")

class TestPostgres : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Connection settings as key=value words, without a schema; empty means there is no server to
    // test on.
    QString m_words;

    // A connection file in a folder of its own for a new schema (or `schema`) of the server.
    QString connectionFile(const QString &schema = {}, const QString &extra = {}) {
        // Each file gets a folder of its own (p1, p2 and so on), because the name of a connection
        // file is fixed.
        static int n = 0;
        const QString folder = m_dir.filePath(QStringLiteral("p%1").arg(++n));
        QDir().mkpath(folder);
        QString problem;
        // "t_" and the first 12 hex digits of a UUID, 14 characters in all, keep apart runs that
        // use the same server.
        const QString name =
            schema.isEmpty()
                ? QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(12)
                : schema;
        // extra comes last so that a test can lay a bad value such as port=1 over the good one in
        // m_words.
        ServerConnection c = ServerConnection::fromWords(
            m_words + QStringLiteral(" schema=") + name + QLatin1Char(' ') + extra, &problem);
        // Ends the whole run: with unreadable settings no server test could say anything useful.
        if (!problem.isEmpty())
            qFatal("%s", qPrintable(problem));
        const QString path = QDir(folder).filePath(ServerConnectionFile::fileName);
        c.write(path);
        return path;
    }

    // The create mode lets the schema be made when it is missing. All tables come in one
    // transaction, so another connection sees the full set or none. The caller owns the
    // connection, and its locks end with it.
    std::unique_ptr<Database> project(const QString &path) {
        auto db = Database::open(path, Database::Mode::ReadWriteCreate);
        Transaction t(*db);
        for (const TableDef &table : Schema::projectTables())
            Tables::create(*db, table, 102);
        t.commit();
        return db;
    }

private slots:
    void initTestCase() { m_words = qEnvironmentVariable("TOLLIVANT_TEST_PG"); }

    void translatesStatements_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("parameters");
        // Each question mark becomes $1, $2 and so on in order of appearance, and the count tells
        // how many values to bind.
        QTest::newRow("values") << "SELECT NAME FROM POPNM WHERE NAMEREF = ? AND TQRETND > ?"
                                << "SELECT NAME FROM POPNM WHERE NAMEREF = $1 AND TQRETND > $2"
                                << 2;
        // PostgreSQL folds unquoted names to small letters, so quoted ones have to be lowered to
        // mean the same table or column. A doubled quote inside a name stays doubled.
        QTest::newRow("quoted names in lower case")
            << "SELECT \"DESC\", \"A\"\"B\" FROM \"POPTQTYP\""
            << "SELECT \"desc\", \"a\"\"b\" FROM \"poptqtyp\"" << 0;
        // Of the three question marks one is in a text and one in a comment; only the last is a
        // parameter, so it is $1 and the count is 1.
        QTest::newRow("text and comments kept")
            << "SELECT '?' || 'It''s \"X\"' -- why?\nFROM T WHERE A = ?"
            << "SELECT '?' || 'It''s \"X\"' -- why?\nFROM T WHERE A = $1" << 1;
        QTest::newRow("SQLite functions")
            << "SELECT group_concat(QUERYNO, char(10)), A || char(13) FROM T"
            << "SELECT string_agg(QUERYNO, chr(10)), A || chr(13) FROM T" << 0;
        // The counterpart of the row above: CHAR( as a type, or as the end of a longer name, must
        // not turn into chr(.
        QTest::newRow("types keep their names")
            << "CREATE TABLE X (JOBNO CHAR(6), N CAST_CHAR(2)); SELECT CAST(A AS CHAR(3))"
            << "CREATE TABLE X (JOBNO CHAR(6), N CAST_CHAR(2)); SELECT CAST(A AS CHAR(3))" << 0;
        // The collation "C" is the exception to lowering quoted names, since PostgreSQL knows it
        // only by its capital.
        QTest::newRow("byte order collation")
            << "CREATE INDEX \"I\" ON \"T\" (\"F\" COLLATE \"C\")"
            << "CREATE INDEX \"i\" ON \"t\" (\"f\" COLLATE \"C\")" << 0;
    }
    void translatesStatements() {
        QFETCH(QString, sql);
        QFETCH(QString, server);
        QFETCH(int, parameters);
        const PgSql::Translated t = PgSql::translate(sql);
        QCOMPARE(t.sql, server);
        QCOMPARE(t.parameters, parameters);
    }

    // An empty problem means the text must be accepted; otherwise it is a part of the message
    // expected.
    void readsConnectionFiles_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("problem");
        // Covers a comment line and a schema name with a space in it.
        QTest::newRow("complete") << "# head office\nhost=db.example.com\nport=5433\n"
                                     "database=registers\nschema=Job 17\nsslmode=require\n"
                                  << "";
        // No database is asked for here, because a service entry can supply it.
        QTest::newRow("service only") << "service=registers\nschema=job17"
                                      << "";
        QTest::newRow("no schema") << "host=h\ndatabase=d"
                                   << "It names no schema.";
        QTest::newRow("no database") << "host=h\nschema=s"
                                     << "It names no database.";
        QTest::newRow("password") << "database=d\nschema=s\npassword=secret"
                                  << "It must not hold a password";
        QTest::newRow("port") << "database=d\nschema=s\nport=54x"
                              << "is not a port number";
        QTest::newRow("unknown") << "database=d\nschema=s\noptions=-c x=y"
                                 << "is not one of";
        QTest::newRow("sslmode") << "database=d\nschema=s\nsslmode=maybe"
                                 << "is not one of";
        // PostgreSQL keeps names beginning with pg_ for its own schemas.
        QTest::newRow("system schema") << "database=d\nschema=pg_catalog"
                                       << "may not begin";
        QTest::newRow("no pair") << "database=d\nschema=s\nhost"
                                 << "is not of the form";
    }
    void readsConnectionFiles() {
        QFETCH(QString, text);
        QFETCH(QString, problem);
        QString found;
        const ServerConnection c = ServerConnection::parse(text, &found);
        // Good text must survive the round trip: parsed, written, parsed and written again, it
        // gives the same text, so nothing is lost or altered on saving.
        if (problem.isEmpty()) {
            QCOMPARE(found, QString());
            QString again;
            const ServerConnection back = ServerConnection::parse(c.toText(), &again);
            QCOMPARE(again, QString());
            QCOMPARE(back.toText(), c.toText());
            QVERIFY(!c.toText().contains(QStringLiteral("password")));
        } else {
            QVERIFY2(found.contains(problem), qPrintable(found));
        }
    }

    // Every kind of field comes back from the server as it does from a file, and rows sort in
    // byte order on both.
    void keepsValuesAndOrderAsFilesDo() {
        NEED_SERVER();
        QTemporaryDir files;
        auto file = Database::open(files.filePath(QStringLiteral("T.DBC")));
        {
            Transaction t(*file);
            for (const TableDef &table : Schema::projectTables())
                Tables::create(*file, table, 102);
            t.commit();
        }
        auto server = project(connectionFile());
        // The length is given because the first byte is zero and would end a plain C string. Seven
        // bytes are written out and the eighth is the literal's closing zero. Quotes and a
        // backslash are among them to catch faulty escaping.
        const QByteArray picture("\x00\x01\xff'\"\\x", 8);
        // The same rows go into both databases in the same order, which the comparison by rowid
        // below depends on.
        for (Database *db : {file.get(), server.get()}) {
            Tables::insert(*db, Record(poppj())
                                    .set(QStringLiteral("PROJECTNO"), QStringLiteral("P1"))
                                    .set(QStringLiteral("PROJTITLE"), QStringLiteral("Ünïcode ✓"))
                                    .set(QStringLiteral("LOGO"), picture)
                                    .set(QStringLiteral("FLAG"), true));
            // A record with nothing set, so that unset fields are compared as well.
            Tables::insert(*db, Record(poppj()));
            // In byte order these are A, B, Z, _X, a1, b. A language's sort order would put a
            // beside A and give another result.
            for (const char *ref : {"b", "B", "_X", "a1", "A", "Z"})
                Tables::insert(*db, company(QString::fromLatin1(ref)));
            Tables::insert(*db, Record(poptq())
                                    .set(QStringLiteral("MADEBY"), QStringLiteral("A"))
                                    .set(QStringLiteral("TYPE"), QStringLiteral("TQ"))
                                    .set(QStringLiteral("QUERYNO"), QStringLiteral("00001"))
                                    .set(QStringLiteral("DETAILS"), QStringLiteral("l1%/C%%/N%l2"))
                                    .set(QStringLiteral("DATERECD"), QDate(2024, 2, 29))
                                    .set(QStringLiteral("VALUEEST"), qint64(-123456)));
        }
        const auto rows = [](Database &db, const TableDef &table, const QString &order) {
            QList<QMap<QString, QVariant>> out;
            for (const Record &r : Tables::select(db, table, order))
                out << r.values();
            return out;
        };
        QCOMPARE(rows(*server, poppj(), "ORDER BY rowid"), rows(*file, poppj(), "ORDER BY rowid"));
        QCOMPARE(rows(*server, popnm(), "ORDER BY NAMEREF"),
                 rows(*file, popnm(), "ORDER BY NAMEREF"));
        // No order is needed, as the table holds a single row.
        QCOMPARE(rows(*server, poptq(), {}), rows(*file, poptq(), {}));
        // Covers a count, a sum, a bound true value, a comparison of text and a query that finds
        // no row. Above "Z" the smallest key is "_X", again only in byte order.
        const auto scalars = [](Database &db) {
            return QVariantList{
                db.scalar("SELECT count(*) FROM POPNM"),
                db.scalar("SELECT sum(VALUEEST) FROM POPTQ"),
                db.scalar("SELECT LOGO FROM POPPJ WHERE FLAG = ?", {true}),
                db.scalar("SELECT min(NAMEREF) FROM POPNM WHERE NAMEREF > ?", {"Z"}),
                db.scalar("SELECT PROJTITLE FROM POPPJ WHERE PROJECTNO = ?", {"nothing"})};
        };
        QCOMPARE(scalars(*server), scalars(*file));
        // The server reports the type name the program declared and the names in capitals,
        // although it stores names in small letters.
        QCOMPARE(server->columnTypes("POPTQ").value("DETAILS"), QStringLiteral("MEMOTEXT"));
        QVERIFY(server->tableNames().contains("POPTQACT"));
        // The rows can be sorted by rowid, yet it is not listed as a field of the table.
        QVERIFY(!server->columns("POPNM").contains("ROWID"));
        QCOMPARE(DatabaseCopy::difference(DatabaseCopy::sums(*file), DatabaseCopy::sums(*server)),
                 QString());
    }

    // A refused key undoes only its own statement, as on a file: the transaction goes on.
    void duplicateKeyLeavesTheTransactionUsable() {
        NEED_SERVER();
        auto db = project(connectionFile());
        Transaction t(*db);
        Tables::insert(*db, company("ONE"));
        // PostgreSQL refuses every further statement in a transaction after an error until it is
        // rolled back, at least to a savepoint. The insert of TWO and the commit below succeed
        // only if the failed insert was undone by itself.
        QVERIFY_THROWS_EXCEPTION(DuplicateKeyError, Tables::insert(*db, company("ONE", "Again")));
        Tables::insert(*db, company("TWO"));
        t.commit();
        QCOMPARE(Tables::count(*db, popnm()), 2);
        QCOMPARE(Tables::selectOne(*db, popnm(), "WHERE NAMEREF = ?",
                                   {Tables::key(popnm(), "NAMEREF", "ONE")})
                     ->trimmed("NAME"),
                 QStringLiteral("Name"));
    }

    // Another user's saved change is seen; the lost-update check refuses a save over it.
    void seesOtherConnectionsAndGuardsUpdates() {
        NEED_SERVER();
        // Both connections open this one file and so share a schema.
        const QString path = connectionFile();
        auto mine = project(path);
        auto theirs = Database::open(path, Database::Mode::ReadWrite);
        Tables::insert(*mine, company("C1", "First"));
        const qint64 before = mine->dataVersion();
        const QString where = QStringLiteral("WHERE NAMEREF = ?");
        const QVariantList key{Tables::key(popnm(), "NAMEREF", "C1")};
        // Read before the other save, so it still says "First" when it is used for the second
        // check below.
        const Record read = *Tables::selectOne(*mine, popnm(), where, key);
        // The old values go in beside the new one: the row is written only while it still holds
        // what was read.
        const auto theirSave = Tables::updateIfUnchanged(
            *theirs, popnm(), where, key, Tables::fieldsOf(read, {"NAME"}), {{"NAME", "Theirs"}});
        QCOMPARE(theirSave.result, Tables::GuardResult::Saved);
        // Told by the server as soon as the other session has committed.
        QTRY_VERIFY(mine->dataVersion() != before);
        const qint64 seen = mine->dataVersion();
        // The row now says "Theirs" while read says "First", so nothing is written and the result
        // carries the current row, for the user to be shown.
        const auto mySave = Tables::updateIfUnchanged(
            *mine, popnm(), where, key, Tables::fieldsOf(read, {"NAME"}), {{"NAME", "Mine"}});
        QCOMPARE(mySave.result, Tables::GuardResult::Changed);
        QCOMPARE(mySave.current->trimmed("NAME"), QStringLiteral("Theirs"));
        // A refused save must not count as a change, or other users would reload for nothing.
        QCOMPARE(mine->dataVersion(), seen);
    }

    // The presence lock: shared by every user, exclusive only when alone, released with the
    // connection.
    void projectLocks() {
        NEED_SERVER();
        const QString path = connectionFile();
        auto first = project(path);
        auto second = Database::open(path, Database::Mode::ReadWrite);
        // false asks for the shared hold, true for the exclusive one.
        QVERIFY(first->tryHoldProject(false));
        QVERIFY(second->tryHoldProject(false));
        // Refused because first still shares the project; second's own shared hold is not in the
        // way, as the same call succeeds once first is gone.
        QVERIFY(!second->tryHoldProject(true));
        first.reset();
        // Retried, since the server may take a moment to notice that the session has ended.
        QTRY_VERIFY(second->tryHoldProject(true));
        auto third = Database::open(path, Database::Mode::ReadWrite);
        QVERIFY(!third->tryHoldProject(false));
        // Gives back the exclusive hold only; the shared one taken earlier does not keep third
        // out.
        second->releaseProject(true);
        QVERIFY(third->tryHoldProject(false));
        // Another project of the same database is not touched.
        auto other = project(connectionFile());
        // Exclusive at once, though second and third are still connected to their own project.
        QVERIFY(other->tryHoldProject(true));
    }

    void refusesBadConnections_data() {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("message");
        QTest::newRow("port") << "port=1"
                              << "Unable to connect to the database server";
        QTest::newRow("database") << "database=no_such_database"
                                  << "Unable to connect to the database server";
        QTest::newRow("host") << "host=/nonexistent/socket/folder"
                              << "Unable to connect to the database server";
        QTest::newRow("user") << "user=no_such_user"
                              << "Unable to connect to the database server";
        // No setting is spoilt here: the connection succeeds and only the schema is missing.
        QTest::newRow("schema") << ""
                                << "holds no project schema";
    }
    void refusesBadConnections() {
        NEED_SERVER();
        QFETCH(QString, extra);
        QFETCH(QString, message);
        // The first letter of the row's name is turned into its character code, so "port" gives
        // absent_112 and "user" absent_117. The five rows start with different letters and so get
        // different schemas.
        const QString schema =
            QStringLiteral("absent_") + QString::number(QTest::currentDataTag()[0]);
        const QString path = connectionFile(schema, extra);
        try {
            // Opened without the create mode, which is what makes a missing schema an error
            // instead of a new project.
            Database::open(path, Database::Mode::ReadWrite);
            QFAIL("opened");
        } catch (const TollivantError &e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        // Nothing was made on the server.
        auto check = Database::open(connectionFile(), Database::Mode::ReadWriteCreate);
        // pg_namespace is PostgreSQL's list of schemas. It is read over a good connection with a
        // schema of its own, because the one under test never opened.
        QCOMPARE(
            check->scalar("SELECT count(*) FROM pg_namespace WHERE nspname = ?", {schema}).toInt(),
            0);
    }

    // A snapshot of a server project is a file holding the same rows, from one read.
    void snapshotsToAFile() {
        NEED_SERVER();
        auto db = project(connectionFile());
        for (int i = 0; i < 50; ++i)
            Tables::insert(*db, company(QStringLiteral("R%1").arg(i)));
        QTemporaryDir files;
        const QString file = files.filePath(QStringLiteral("Tollivant.DBC"));
        db->snapshotTo(file, std::chrono::milliseconds(1000));
        auto copy = Database::open(file, Database::Mode::ReadOnly);
        // An empty text means no difference, in the comparison of tables as in the check of the
        // file that follows.
        QCOMPARE(DatabaseCopy::difference(DatabaseCopy::sums(*db), DatabaseCopy::sums(*copy)),
                 QString());
        QCOMPARE(copy->quickCheck(), QString());
    }
};

// No window is needed, so this runs without a display.
QTEST_GUILESS_MAIN(TestPostgres)
#include "tst_postgres.moc"
