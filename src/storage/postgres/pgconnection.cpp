/*
 * Runs the storage layer's statements on one libpq session whose search path is the schema of one
 * project. Opening reads the connection file, logs in and then sets up the session; the schema oid
 * found there feeds the advisory lock keys and the catalog queries. Program statements go through
 * exec() or run(), which first repair a lost connection, while command() and value() are the plain
 * helpers below them and hand errors to fail(). Change counters gathered in run() decide whether a
 * commit is announced in a shared sequence, which dataVersion() reads. After a failure inside a
 * transaction, rollbackQuietly() must be called before the session can be used or connected again.
 */
#include "storage/postgres/pgconnection.h"

#include "base/errors.h"
#include "storage/postgres/pgopen.h"
#include "storage/postgres/pgsql.h"
#include "storage/postgres/pgstatement.h"
#include "storage/serverlogin.h"

#include <QMutex>
#include <libpq-fe.h>
#include <utility>

namespace {
// The advisory lock keys of a project: the high half tells the program's locks from any other
// use of advisory locks on the server, the low half is the schema's object id.
constexpr qint64 presenceSpace = 0x546F6C50; // "TolP"
constexpr qint64 writerSpace = 0x546F6C57;   // "TolW"
// Goes with server errors in general; a lost connection has its own number, next to its own
// exception type.
constexpr int serverFailure = 1700;
constexpr int connectionLost = 1701;
const char *const statementSavepoint = "SAVEPOINT tollivant_statement";

// The oid is unsigned, so widening it leaves the high half untouched. Writer space 0x546F6C57 with
// oid 16385 (0x4001) gives 0x546F6C5700004001.
qint64 lockKey(qint64 space, quint32 oid) {
    return (space << 32) | qint64(oid);
}

// Empty when there is no result or the error carries no state, as with errors raised by the client
// library itself; fail() then relies on the connection's status.
QString sqlState(const PGresult *result) {
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return state ? QString::fromLatin1(state) : QString();
}

// Frees the result on each way out of a scope. Create it only after the status check: fail()
// clears the result itself, and a guard already in place would free it a second time.
struct ResultGuard {
    PGresult *r;
    ~ResultGuard() { PQclear(r); }
};

// Looks at the first seven characters only, which leaves room for one blank before the keyword:
// "\nUPDATE t" is cut to "\nUPDATE" and trimmed to "UPDATE". run() uses the answer to choose which
// statements get a savepoint.
bool isWrite(const QString &sql) {
    const QString head = sql.left(7).trimmed().toUpper();
    return head.startsWith(u"INSERT") || head.startsWith(u"UPDATE");
}
} // namespace

namespace Postgres {
std::unique_ptr<DatabaseEngine> open(const QString &connectionFile, Database::Mode mode,
                                     std::source_location where) {
    return PgConnection::open(connectionFile, mode, where);
}
} // namespace Postgres

// The order matters: connect() needs the login data in m_server, and prepareSession() needs a live
// connection. If a step throws, the unique_ptr destroys the half-built object and the destructor
// closes what was opened.
std::unique_ptr<PgConnection> PgConnection::open(const QString &connectionFile, Database::Mode mode,
                                                 std::source_location where) {
    std::unique_ptr<PgConnection> db(new PgConnection);
    db->m_path = connectionFile;
    db->m_mode = mode;
    db->m_server = ServerConnection::read(connectionFile);
    db->connect(mode, where);
    db->prepareSession(mode, where);
    return db;
}

PgConnection::~PgConnection() {
    if (m_conn)
        PQfinish(m_conn);
}

// Tries the remembered password first, then up to three typed ones: attempts 0, 1 and 2 may ask,
// attempt 3 can only succeed or throw, so there are at most four connection attempts.
void PgConnection::connect(Database::Mode mode, std::source_location where) {
    Q_UNUSED(mode)
    const QString login = ServerLogin::key(m_server);
    QString password = ServerLogin::remembered(login);
    for (int attempt = 0;; ++attempt) {
        QList<QByteArray> names;
        QList<QByteArray> values;
        // Empty settings are left out so that libpq fills them from the service entry, the
        // environment or its defaults. Names and values are appended together, which keeps their
        // indexes paired.
        const auto add = [&](const char *name, const QString &value) {
            if (!value.isEmpty()) {
                names << QByteArray(name);
                values << value.toUtf8();
            }
        };
        add("service", m_server.service);
        add("host", m_server.host);
        add("port", m_server.port);
        add("dbname", m_server.database);
        add("user", m_server.user);
        add("sslmode", m_server.sslmode);
        add("password", password);
        add("application_name", QStringLiteral("Tollivant"));
        add("connect_timeout", QStringLiteral("10"));
        add("client_encoding", QStringLiteral("UTF8"));
        // These arrays only point into the two lists, so the lists must stay alive and unchanged
        // until PQconnectdbParams returns.
        std::vector<const char *> keys;
        std::vector<const char *> vals;
        for (qsizetype i = 0; i < names.size(); ++i) {
            keys.push_back(names.at(i).constData());
            vals.push_back(values.at(i).constData());
        }
        // libpq reads the arrays up to the first null keyword.
        keys.push_back(nullptr);
        vals.push_back(nullptr);
        // A failed attempt still leaves a connection object that has to be freed before the next
        // one replaces it.
        if (m_conn)
            PQfinish(m_conn);
        m_conn = PQconnectdbParams(keys.data(), vals.data(), 0);
        if (m_conn && PQstatus(m_conn) == CONNECTION_OK) {
            // The server's notices ("already exists, skipping") are not for the user.
            PQsetNoticeProcessor(
                m_conn, [](void *, const char *) {}, nullptr);
            if (!password.isEmpty())
                ServerLogin::remember(login, password);
            return;
        }
        // Copied now because the text belongs to the connection, which the next attempt frees.
        const QString reason = m_conn ? QString::fromUtf8(PQerrorMessage(m_conn)).trimmed()
                                      : QStringLiteral("no memory");
        const bool asks = m_conn && PQconnectionNeedsPassword(m_conn);
        // The client library counts a login that asked for a password as using one, also when
        // none was given: refused means a password was given and turned down.
        const bool refused = m_conn && PQconnectionUsedPassword(m_conn) && !password.isEmpty();
        if ((asks || refused) && attempt < 3) {
            // The remembered password did not work, so it is dropped before asking; a typed one is
            // remembered only once a login with it succeeds. If the user gives none, control falls
            // through to the throw with the reason read above.
            ServerLogin::forget(login);
            const std::optional<QString> typed = ServerLogin::ask(m_server, refused);
            if (typed) {
                password = *typed;
                continue;
            }
        }
        throw TollivantError(serverFailure,
                             QStringLiteral("Unable to connect to the database server (%1):\n%2")
                                 .arg(m_server.describe(), reason),
                             QStringLiteral("connect %1").arg(m_path), where);
    }
}

// PQstatus does not probe the server, it reports what the last traffic showed. So the statement
// that meets the broken connection fails, and the next call that comes through here connects
// again.
void PgConnection::reconnectIfLost(std::source_location where) {
    if (!m_conn || PQstatus(m_conn) == CONNECTION_OK)
        return;
    // Connecting again here would run the rest of the transaction without its beginning. The flag
    // stays set until rollbackQuietly() clears it.
    if (m_transactionOpen)
        throw ConnectionLostError(
            connectionLost,
            QStringLiteral("The connection to the database server (%1) was lost; what was being "
                           "saved has not been saved.")
                .arg(m_server.describe()),
            QStringLiteral("connect %1").arg(m_path), where);
    // Prepared statements die with their session; a name kept from the old one would be unknown to
    // the new one.
    m_prepared.clear();
    m_writing = false;
    // Connects again with the parameters of the first login, password included, so nobody is
    // asked.
    PQreset(m_conn);
    if (PQstatus(m_conn) != CONNECTION_OK)
        throw ConnectionLostError(
            connectionLost,
            QStringLiteral("The connection to the database server (%1) was lost and cannot be "
                           "made again; nothing has been saved.\n%2")
                .arg(m_server.describe(), QString::fromUtf8(PQerrorMessage(m_conn)).trimmed()),
            QStringLiteral("connect %1").arg(m_path), where);
    PQsetNoticeProcessor(
        m_conn, [](void *, const char *) {}, nullptr);
    // Settings such as search_path and lock_timeout belonged to the old session and have to be
    // made anew.
    prepareSession(m_mode, where);
    // The server let go of the session's locks with the session.
    const bool shared = std::exchange(m_holdsShared, false);
    const bool exclusive = std::exchange(m_holdsExclusive, false);
    // The flags had to be cleared first, because tryHoldProject() returns true at once for a kind
    // marked as held. Taking both kinds works, since locks of one session do not block each other.
    if ((shared && !tryHoldProject(false)) || (exclusive && !tryHoldProject(true)))
        throw ConnectionLostError(
            connectionLost,
            QStringLiteral("The connection to the database server (%1) was lost, and meanwhile "
                           "the Project has been taken by another User; nothing has been saved.")
                .arg(m_server.describe()),
            QStringLiteral("connect %1").arg(m_path), where);
}

// Runs at opening and again after each reconnect, so the steps that create something must tolerate
// that it already exists.
void PgConnection::prepareSession(Database::Mode mode, std::source_location where) {
    // Bounds the wait for the writer lock in beginWrite() as well as waits for table and row
    // locks.
    command(QStringLiteral("SET lock_timeout = '15s'"), where);
    // Makes a backslash in a text value an ordinary character. PgSql::translate() counts on this,
    // as it finds the end of a value by apostrophes alone.
    command(QStringLiteral("SET standard_conforming_strings = on"), where);
    // The number is the major version times 10000 plus the minor one: 12.0 gives 120000, 11.5
    // gives 110005 and is refused.
    if (PQserverVersion(m_conn) < 120000)
        throw TollivantError(serverFailure,
                             QStringLiteral("The database server (%1) is older than "
                                            "PostgreSQL 12.")
                                 .arg(m_server.describe()),
                             QStringLiteral("connect %1").arg(m_path), where);
    const QByteArray schema = m_server.schema.toUtf8();
    QString oid =
        value(QStringLiteral("SELECT oid FROM pg_namespace WHERE nspname = $1"), {schema}, where);
    // A schema name cannot be a bound value, so it goes into the text of the statement. Quoting
    // keeps its capitals and doubles inner quotes; libpq allocates the result, hence PQfreemem.
    char *quotedSchema = PQescapeIdentifier(m_conn, schema.constData(), size_t(schema.size()));
    const QString identifier = QString::fromUtf8(quotedSchema);
    PQfreemem(quotedSchema);
    if (oid.isEmpty()) {
        if (mode != Database::Mode::ReadWriteCreate)
            throw TollivantError(
                serverFailure,
                QStringLiteral("The database server holds no project schema \"%1\" (%2).")
                    .arg(m_server.schema, m_server.describe()),
                QStringLiteral("connect %1").arg(m_path), where);
        // IF NOT EXISTS covers another session creating the schema since the lookup. The command
        // returns no oid, so the lookup is repeated.
        command(QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(identifier), where,
                QStringLiteral("CREATE SCHEMA"));
        oid = value(QStringLiteral("SELECT oid FROM pg_namespace WHERE nspname = $1"), {schema},
                    where);
    }
    m_schemaOid = oid.toUInt();
    // Must come before the domains and the sequence below, which are created by bare name and so
    // land in this schema.
    command(QStringLiteral("SET search_path TO %1").arg(identifier), where,
            QStringLiteral("SET search_path"));
    if (mode == Database::Mode::ReadWriteCreate) {
        // The kinds of field a file tells by its declared types.
        static const char *const domains[][2] = {{"datetext", "text COLLATE \"C\""},
                                                 {"memotext", "text COLLATE \"C\""},
                                                 {"logical", "bigint"},
                                                 {"generalblob", "bytea"}};
        for (const auto &d : domains) {
            // CREATE DOMAIN has no IF NOT EXISTS, so the catalog is asked first.
            const QString there = value(QStringLiteral("SELECT 1 FROM pg_type WHERE "
                                                       "typnamespace = $1 AND typname = $2"),
                                        {oid.toUtf8(), QByteArray(d[0])}, where);
            if (there.isEmpty())
                command(QStringLiteral("CREATE DOMAIN %1 AS %2")
                            .arg(QString::fromLatin1(d[0]), QString::fromLatin1(d[1])),
                        where);
        }
    }
    // Comes after the settings and makes the server refuse writes in the transactions that follow.
    // The sequence below is skipped in this mode, as creating it would be such a write.
    if (mode == Database::Mode::ReadOnly)
        command(QStringLiteral("SET default_transaction_read_only = on"), where);
    if (mode != Database::Mode::ReadOnly)
        command(QStringLiteral("CREATE SEQUENCE IF NOT EXISTS tollivant_changes"), where);
}

// Takes over the result and frees it, so the state and message are copied out first. It always
// throws, and callers rely on not getting control back.
void PgConnection::fail(PGresult *result, const QString &statement, std::source_location where) {
    const QString state = sqlState(result);
    QString message =
        QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(m_conn)).trimmed();
    if (message.isEmpty())
        message = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
    PQclear(result);
    // The server may announce its shutdown in an error while libpq still counts the connection as
    // good, so these states are treated as a loss too.
    if (PQstatus(m_conn) != CONNECTION_OK || state.startsWith(u"08") || state == u"57P01" ||
        state == u"57P02" || state == u"57P03") {
        // m_transactionOpen is left as it is on purpose of the check in reconnectIfLost(): a
        // transaction cut off here must be ended before a new session is made.
        m_prepared.clear();
        m_writing = false;
        throw ConnectionLostError(
            connectionLost,
            QStringLiteral("The connection to the database server (%1) was "
                           "lost; what was being saved has not been saved.\n%2")
                .arg(m_server.describe(), message),
            statement, where);
    }
    // Unique violation: it has its own type so that callers can catch it and, thanks to the
    // savepoint in run(), go on with the transaction.
    if (state == u"23505")
        throw DuplicateKeyError(serverFailure, message, statement, where);
    throw TollivantError(serverFailure, message, statement, where);
}

// A null result counts as a fatal error in PQresultStatus, so it reaches fail() too. When `shown`
// is given, it replaces the SQL in the error report.
void PgConnection::command(const QString &sql, std::source_location where, const QString &shown) {
    PGresult *r = PQexec(m_conn, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(r, shown.isEmpty() ? sql : shown, where);
    PQclear(r);
}

// Values are sent as text and cannot be null. No row, a null and an empty text all come back as an
// empty string, so callers can test only for emptiness.
QString PgConnection::value(const QString &sql, const QList<QByteArray> &values,
                            std::source_location where) {
    std::vector<const char *> pointers;
    for (const QByteArray &v : values)
        pointers.push_back(v.constData());
    PGresult *r = PQexecParams(m_conn, sql.toUtf8().constData(), int(pointers.size()), nullptr,
                               pointers.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK && PQresultStatus(r) != PGRES_COMMAND_OK)
        fail(r, sql, where);
    ResultGuard guard{r};
    if (PQntuples(r) == 0 || PQnfields(r) == 0 || PQgetisnull(r, 0, 0))
        return {};
    return QString::fromUtf8(PQgetvalue(r, 0, 0));
}

// Runs the translated text but reports errors with the program's own wording.
void PgConnection::exec(const QString &sql, std::source_location where) {
    reconnectIfLost(where);
    command(PgSql::translate(sql).sql, where, sql);
}

// Does not call PQprepare here; run() does that the first time it meets a statement text with a
// given set of binary parameters.
std::unique_ptr<StatementEngine> PgConnection::prepare(const QString &sql,
                                                       std::source_location where) {
    Q_UNUSED(where)
    return std::make_unique<PgStatement>(*this, sql);
}

// The caller owns the returned result and must clear it; on failure fail() has already done so.
PGresult *PgConnection::run(const QString &sql, int parameterCount,
                            const std::vector<Parameter> &values, const QString &original,
                            std::source_location where) {
    reconnectIfLost(where);
    m_rowsRead = 0;
    // Type 0 lets the server infer the type, and a null pointer sends NULL. Parameters without a
    // value in `values` therefore go out as NULL, and surplus values are ignored.
    std::vector<Oid> types(size_t(parameterCount), 0);
    std::vector<const char *> pointers(size_t(parameterCount), nullptr);
    std::vector<int> lengths(size_t(parameterCount), 0);
    std::vector<int> formats(size_t(parameterCount), 0);
    // The parameter types are fixed when a statement is prepared, so the key holds the text, a
    // zero character and the binary positions. Binary parameters 0 and 2 add "0,2,".
    QString key = sql;
    key += QChar(0);
    for (int i = 0; i < parameterCount && i < int(values.size()); ++i) {
        const Parameter &p = values[size_t(i)];
        if (p.value) {
            pointers[size_t(i)] = p.value->constData();
            lengths[size_t(i)] = int(p.value->size());
        }
        if (p.binary) {
            types[size_t(i)] = 17; // bytea
            // Format 1 sends the raw bytes, for which libpq needs the length; for text parameters
            // it ignores the length and reads up to the terminating zero.
            formats[size_t(i)] = 1;
            key += QString::number(i) + QLatin1Char(',');
        }
    }
    auto found = m_prepared.constFind(key);
    if (found == m_prepared.constEnd()) {
        // Unique within the session, because entries are never removed singly: the table only
        // grows or is cleared as a whole when the connection is lost.
        const QByteArray name = "t" + QByteArray::number(m_prepared.size() + 1);
        PGresult *r = PQprepare(m_conn, name.constData(), sql.toUtf8().constData(), parameterCount,
                                types.data());
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            fail(r, original, where);
        PQclear(r);
        found = m_prepared.insert(key, name);
    }
    // PostgreSQL refuses all further statements of a transaction once one has failed. Going back
    // to a savepoint undoes just the failed write and makes the transaction usable again.
    const bool guarded = inTransaction() && isWrite(sql);
    if (guarded)
        command(QString::fromLatin1(statementSavepoint), where);
    PGresult *r = PQexecPrepared(m_conn, found->constData(), parameterCount, pointers.data(),
                                 lengths.data(), formats.data(), 0);
    const ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        if (guarded && PQstatus(m_conn) == CONNECTION_OK) {
            // ROLLBACK TO keeps the savepoint itself, so it is released as well. Both bypass
            // command(), so that the error reported is the one in `r` and not one from this
            // tidying up.
            PQclear(PQexec(m_conn, "ROLLBACK TO SAVEPOINT tollivant_statement"));
            PQclear(PQexec(m_conn, "RELEASE SAVEPOINT tollivant_statement"));
        }
        fail(r, original, where);
    }
    if (guarded)
        command(QStringLiteral("RELEASE SAVEPOINT tollivant_statement"), where);
    if (status == PGRES_COMMAND_OK || PQnfields(r) == 0) {
        // The status reads like "INSERT 0 3", whose first six letters name the statement;
        // PQcmdTuples gives the "3". Other statements leave the counters as they were.
        const QByteArray head = QByteArray(PQcmdStatus(r)).left(6);
        if (head == "INSERT" || head == "UPDATE" || head == "DELETE") {
            m_changes = QByteArray(PQcmdTuples(r)).toInt();
            m_totalChanges += m_changes;
            // Outside a transaction the statement has already committed itself; inside one,
            // commit() announces the change.
            if (!inTransaction() && m_changes > 0)
                notifyChange();
        }
    }
    return r;
}

void PgConnection::rowRead() {
    // The callback runs at rows 2000, 4000 and so on, counted afresh from each run(). Without a
    // callback nothing is counted. An exception from it is dropped, so the reading goes on.
    if (m_working && ++m_rowsRead % 2000 == 0) {
        try {
            m_working();
        } catch (...) {
        }
    }
}

void PgConnection::notifyChange() noexcept {
    // Counted once the change is committed, so that whoever sees the new count sees the change.
    PGresult *r = PQexec(m_conn, "SELECT nextval('tollivant_changes')");
    // Counts only an announcement that reached the sequence; otherwise dataVersion() would
    // subtract something never added.
    if (PQresultStatus(r) == PGRES_TUPLES_OK)
        ++m_ownCommits;
    PQclear(r);
}

qint64 PgConnection::lastInsertRowId() const {
    PGresult *r = PQexec(m_conn, "SELECT lastval()");
    ResultGuard guard{r};
    if (PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) == 0)
        return 0;
    return QByteArray(PQgetvalue(r, 0, 0)).toLongLong();
}

// A failed transaction still counts, as it needs its rollback. This is libpq's view, which no
// longer shows a transaction once the connection is lost; m_transactionOpen remembers it.
bool PgConnection::inTransaction() const {
    const PGTransactionStatusType status = PQtransactionStatus(m_conn);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

qint64 PgConnection::dataVersion() {
    // Every session counts its committed changes in the schema's sequence (not transactional:
    // seen by every session at once); those of this one are taken off.
    PGresult *r = PQexec(m_conn, "SELECT last_value, is_called FROM tollivant_changes");
    ResultGuard guard{r};
    if (PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) == 0)
        return m_ownCommits == 0 ? 0 : -m_ownCommits;
    // A new sequence already shows last_value 1 with is_called false, which means no change yet.
    // With last_value 7 and 3 own commits the result is 4; another own commit gives 8 - 4, still
    // 4, while one from another session gives 5.
    const qint64 all =
        PQgetvalue(r, 0, 1)[0] == 't' ? QByteArray(PQgetvalue(r, 0, 0)).toLongLong() : 0;
    return all - m_ownCommits;
}

// Connecting again is possible only before BEGIN. The transaction is usable for writing once the
// project's writer lock is held.
void PgConnection::beginWrite(std::source_location where) {
    reconnectIfLost(where);
    command(QStringLiteral("BEGIN"), where);
    m_transactionOpen = true;
    try {
        const QByteArray key = QByteArray::number(lockKey(writerSpace, m_schemaOid));
        // The server frees this lock at COMMIT or ROLLBACK, so there is no matching unlock.
        value(QStringLiteral("SELECT pg_advisory_xact_lock($1::bigint)"), {key}, where);
    } catch (...) {
        // A lock timeout leaves a failed transaction open, which must be ended before the error
        // goes to the caller.
        rollbackQuietly();
        throw;
    }
    m_writing = true;
    m_changesAtBegin = m_totalChanges;
}

// All queries of the transaction see one snapshot, taken at its first query and not at BEGIN. No
// writer lock is taken, so reading does not wait for a writer's turn.
void PgConnection::beginRead(std::source_location where) {
    reconnectIfLost(where);
    command(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ"), where);
    m_transactionOpen = true;
    m_writing = false;
    m_changesAtBegin = m_totalChanges;
}

// If COMMIT throws, the flags stay set and the caller still has to call rollbackQuietly().
void PgConnection::commit(std::source_location where) {
    command(QStringLiteral("COMMIT"), where);
    m_transactionOpen = false;
    m_writing = false;
    // The total is not lowered when a savepoint is rolled back, so a commit whose changes were all
    // undone that way is announced too.
    if (m_totalChanges != m_changesAtBegin)
        notifyChange();
}

// Clears the flags whatever the server answers. After a lost connection this is what allows
// reconnectIfLost() to connect again.
void PgConnection::rollbackQuietly() noexcept {
    PQclear(PQexec(m_conn, "ROLLBACK"));
    m_transactionOpen = false;
    m_writing = false;
}

// One name serves any depth: PostgreSQL stacks savepoints of the same name, and releasing or
// rolling back acts on the newest.
void PgConnection::beginSavepoint(std::source_location where) {
    command(QStringLiteral("SAVEPOINT nested"), where);
}

void PgConnection::releaseSavepoint(std::source_location where) {
    command(QStringLiteral("RELEASE SAVEPOINT nested"), where);
}

void PgConnection::rollbackSavepointQuietly() noexcept {
    PQclear(PQexec(m_conn, "ROLLBACK TO SAVEPOINT nested"));
    // Removes the savepoint that ROLLBACK TO left in place, so that the next outer one of the same
    // name can be reached again.
    PQclear(PQexec(m_conn, "RELEASE SAVEPOINT nested"));
}

// Names are stored in lower case, since PgSql::translate() lowers quoted names and the server
// folds unquoted ones. Ordinary and partitioned tables count, views do not.
bool PgConnection::tableExists(const QString &table) {
    return !value(QStringLiteral("SELECT 1 FROM pg_class WHERE relnamespace = $1 AND "
                                 "relname = lower($2) AND relkind IN ('r', 'p')"),
                  {QByteArray::number(m_schemaOid), table.toUtf8()},
                  std::source_location::current())
                .isEmpty();
}

namespace {
// Columns of a table in stored order, without the row number the server adds.
const char *const columnsSql =
    "SELECT upper(a.attname), format_type(a.atttypid, a.atttypmod) FROM pg_attribute a "
    "JOIN pg_class c ON c.oid = a.attrelid WHERE c.relnamespace = $1 AND c.relname = lower($2) "
    "AND a.attnum > 0 AND NOT a.attisdropped AND a.attname <> 'rowid' ORDER BY a.attnum";
} // namespace

// Gives the names in upper case, and an empty list for a table that does not exist.
QStringList PgConnection::columnNames(const QString &table) {
    QStringList names;
    const QByteArray oid = QByteArray::number(m_schemaOid);
    const QByteArray name = table.toUtf8();
    const char *values[2] = {oid.constData(), name.constData()};
    PGresult *r = PQexecParams(m_conn, columnsSql, 2, nullptr, values, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        fail(r, QString::fromLatin1(columnsSql), std::source_location::current());
    ResultGuard guard{r};
    for (int i = 0; i < PQntuples(r); ++i)
        names << QString::fromUtf8(PQgetvalue(r, i, 0));
    return names;
}

// Uses the same query as columnNames(), so the two lists match index by index. A column of a
// domain shows the domain's name, such as DATETEXT, not its base type.
QStringList PgConnection::columnTypes(const QString &table) {
    QStringList types;
    const QByteArray oid = QByteArray::number(m_schemaOid);
    const QByteArray name = table.toUtf8();
    const char *values[2] = {oid.constData(), name.constData()};
    PGresult *r = PQexecParams(m_conn, columnsSql, 2, nullptr, values, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        fail(r, QString::fromLatin1(columnsSql), std::source_location::current());
    ResultGuard guard{r};
    for (int i = 0; i < PQntuples(r); ++i)
        types << QString::fromUtf8(PQgetvalue(r, i, 1)).toUpper();
    return types;
}

QStringList PgConnection::tableNames() {
    QStringList names;
    const QByteArray oid = QByteArray::number(m_schemaOid);
    const char *values[1] = {oid.constData()};
    static const char *sql = "SELECT upper(relname) FROM pg_class WHERE relnamespace = $1 AND "
                             "relkind IN ('r', 'p') ORDER BY oid";
    PGresult *r = PQexecParams(m_conn, sql, 1, nullptr, values, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        fail(r, QString::fromLatin1(sql), std::source_location::current());
    ResultGuard guard{r};
    for (int i = 0; i < PQntuples(r); ++i)
        names << QString::fromUtf8(PQgetvalue(r, i, 0));
    return names;
}

// Returns an empty text when the server answers, otherwise the error message. value() does not
// reconnect, so a lost connection shows up here instead of being repaired.
QString PgConnection::quickCheck() {
    // The server keeps its own storage sound; what can be checked from here is that it answers.
    try {
        value(QStringLiteral("SELECT 1"), {}, std::source_location::current());
    } catch (const TollivantError &e) {
        return e.message();
    }
    return {};
}

QString PgConnection::integrityCheck(const QString &table) {
    Q_UNUSED(table)
    return quickCheck();
}

int PgConnection::damagedNumber() const {
    return serverFailure;
}

// VACUUM is refused inside a transaction, so none may be open. tableNames() gives capitals, while
// a quoted name must match the stored lower case exactly.
void PgConnection::compact(std::source_location where) {
    for (const QString &table : tableNames())
        command(QStringLiteral("VACUUM (ANALYZE) \"%1\"").arg(table.toLower()), where);
}

void PgConnection::setCacheSize(int kibibytes, std::source_location where) {
    // 64 kB is the least the server accepts for work_mem: a request for 10 becomes '64kB'.
    command(QStringLiteral("SET work_mem = '%1kB'").arg(qMax(64, kibibytes)), where);
}

void PgConnection::setProgressCallback(std::function<void()> working) {
    m_working = std::move(working);
}

void PgConnection::snapshotTo(const QString &, std::chrono::milliseconds, std::source_location) {
    // Database makes the copy of a server project from one read of its tables.
    throw TollivantError(serverFailure, QStringLiteral("No snapshot of the server's own"));
}

// Does not wait: false means another session holds a conflicting lock. Any number of sessions can
// hold the shared kind, but the exclusive one needs the project free of other sessions. The lock
// belongs to the session, so it outlives transactions.
bool PgConnection::tryHoldProject(bool exclusive) {
    // The server counts each lock taken; the program holds each kind once.
    bool &held = exclusive ? m_holdsExclusive : m_holdsShared;
    if (held)
        return true;
    const QByteArray key = QByteArray::number(lockKey(presenceSpace, m_schemaOid));
    const QString sql = exclusive
                            ? QStringLiteral("SELECT pg_try_advisory_lock($1::bigint)")
                            : QStringLiteral("SELECT pg_try_advisory_lock_shared($1::bigint)");
    held = value(sql, {key}, std::source_location::current()) == u"t";
    return held;
}

void PgConnection::releaseProject(bool exclusive) {
    bool &held = exclusive ? m_holdsExclusive : m_holdsShared;
    if (!held)
        return;
    // Cleared whatever the server answers; if the connection is gone, the lock went with it, and
    // reconnectIfLost() will not take it back.
    held = false;
    const QByteArray key = QByteArray::number(lockKey(presenceSpace, m_schemaOid));
    const char *values[1] = {key.constData()};
    PQclear(PQexecParams(m_conn,
                         exclusive ? "SELECT pg_advisory_unlock($1::bigint)"
                                   : "SELECT pg_advisory_unlock_shared($1::bigint)",
                         1, nullptr, values, nullptr, nullptr, 0));
}
