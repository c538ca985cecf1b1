/*
 * Carries out the database engine's operations on one SQLite connection. open makes the object,
 * sets how it waits and how it writes to disk, and hands over ownership; the handle is closed with
 * the object. Statements without results go through exec, queries through prepare or scalar, and
 * both pass SQLite errors to Sqlite::fail along with the caller's location. The two quiet
 * rollbacks bypass exec and ignore errors.
 */
#include "storage/sqlite/sqliteconnection.h"

#include "storage/sqlite/sqlitefailure.h"
#include "storage/sqlite/sqliteopen.h"
#include "storage/sqlite/sqlitestatement.h"

#include <sqlite3.h>

namespace {
constexpr int busyTimeoutMs = 15000;
// Virtual machine steps between two progress calls.
constexpr int progressSteps = 20000;
} // namespace

namespace Sqlite {
std::unique_ptr<DatabaseEngine> open(const QString &path, Database::Mode mode,
                                     std::source_location where) {
    return SqliteConnection::open(path, mode, where);
}
} // namespace Sqlite

std::unique_ptr<SqliteConnection> SqliteConnection::open(const QString &path, Database::Mode mode,
                                                         std::source_location where) {
    std::unique_ptr<SqliteConnection> db(new SqliteConnection);
    db->m_path = path;
    // FULLMUTEX makes SQLite serialize calls, so threads may share the connection, though they
    // also share its transaction.
    int flags = SQLITE_OPEN_FULLMUTEX;
    switch (mode) {
    case Database::Mode::ReadWriteCreate:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    // Without the CREATE flag a missing file is an error instead of becoming a new, empty
    // database.
    case Database::Mode::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case Database::Mode::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    }
    // SQLite usually hands back a handle even when opening fails, and it must still be closed.
    // `db` owns it already, so its destructor does that.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db->m_db, flags, nullptr);
    if (rc != SQLITE_OK)
        Sqlite::fail(db->m_db, rc, QStringLiteral("open %1").arg(path), where);
    sqlite3_extended_result_codes(db->m_db, 1);
    sqlite3_busy_timeout(db->m_db, busyTimeoutMs);
    if (mode != Database::Mode::ReadOnly) {
        db->exec(QStringLiteral("PRAGMA journal_mode=DELETE"), where);
        db->exec(QStringLiteral("PRAGMA synchronous=FULL"), where);
    }
    return db;
}

SqliteConnection::~SqliteConnection() {
    // close_v2 accepts statements that are still open; SQLite then frees the connection when the
    // last of them is finalized.
    if (m_db)
        sqlite3_close_v2(m_db);
}

// May hold several statements divided by semicolons; rows they return are dropped.
void SqliteConnection::exec(const QString &sql, std::source_location where) {
    char *err = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    // Freed before the check, so that it is released on both ways out; freeing null does nothing.
    sqlite3_free(err);
    if (rc != SQLITE_OK)
        Sqlite::fail(m_db, rc, sql, where);
}

// Compiles the first statement of the text and ignores what follows it, as the tail pointer is not
// asked for.
std::unique_ptr<StatementEngine> SqliteConnection::prepare(const QString &sql,
                                                           std::source_location where) {
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr);
    if (rc != SQLITE_OK)
        Sqlite::fail(m_db, rc, sql, where);
    return std::make_unique<SqliteStatement>(m_db, stmt, sql);
}

// Without a row the result is an invalid QVariant, which reads as 0 or empty text; later rows are
// not fetched.
QVariant SqliteConnection::scalar(const QString &sql, const QVariantList &binds) {
    Statement st(prepare(sql, std::source_location::current()));
    st.bindAll(binds);
    return st.step() ? st.column(0) : QVariant();
}

qint64 SqliteConnection::lastInsertRowId() const {
    return sqlite3_last_insert_rowid(m_db);
}

int SqliteConnection::changes() const {
    return sqlite3_changes(m_db);
}

qint64 SqliteConnection::totalChanges() const {
    return sqlite3_total_changes64(m_db);
}

// Asks SQLite and keeps no flag of its own, because some errors, such as a full disk, can make
// SQLite roll back by itself.
bool SqliteConnection::inTransaction() const {
    return sqlite3_get_autocommit(m_db) == 0;
}

// The number changes when another connection commits, not through this connection's own commits.
// Compare two readings from the same connection.
qint64 SqliteConnection::dataVersion() {
    return scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
}

// IMMEDIATE takes the write lock here, where the busy timeout applies. A transaction that starts
// by reading and writes later can be refused without waiting.
void SqliteConnection::beginWrite(std::source_location where) {
    exec(QStringLiteral("BEGIN IMMEDIATE"), where);
}

// DEFERRED takes no lock yet; the stable view of the data begins with the first read.
void SqliteConnection::beginRead(std::source_location where) {
    exec(QStringLiteral("BEGIN DEFERRED"), where);
}

void SqliteConnection::commit(std::source_location where) {
    exec(QStringLiteral("COMMIT"), where);
}

// Calls SQLite directly, because an exception leaving a noexcept function would end the program.
// An error is harmless where SQLite has already ended the transaction.
void SqliteConnection::rollbackQuietly() noexcept {
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

// The fixed name can be used at several depths, since SQLite picks the most recent savepoint of
// that name.
void SqliteConnection::beginSavepoint(std::source_location where) {
    exec(QStringLiteral("SAVEPOINT nested"), where);
}

void SqliteConnection::releaseSavepoint(std::source_location where) {
    exec(QStringLiteral("RELEASE nested"), where);
}

void SqliteConnection::rollbackSavepointQuietly() noexcept {
    // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE then removes it.
    sqlite3_exec(m_db, "ROLLBACK TO nested; RELEASE nested", nullptr, nullptr, nullptr);
}

bool SqliteConnection::tableExists(const QString &table) {
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND "
                                 "upper(name)=upper(?)"),
                  {table})
               .toInt() > 0;
}

QStringList SqliteConnection::columnNames(const QString &table) {
    QStringList names;
    // The table-valued form lets the name be bound as a parameter. An unknown table gives an empty
    // list.
    Statement st(prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"),
                         std::source_location::current()));
    st.bind(1, table);
    while (st.step())
        names << st.text(0).toUpper();
    return names;
}

QStringList SqliteConnection::columnTypes(const QString &table) {
    QStringList types;
    Statement st(prepare(QStringLiteral("SELECT type FROM pragma_table_info(?)"),
                         std::source_location::current()));
    st.bind(1, table);
    while (st.step())
        types << st.text(0).toUpper();
    return types;
}

QStringList SqliteConnection::tableNames() {
    QStringList names;
    Statement st(prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                        "name NOT LIKE 'sqlite%' ORDER BY rowid"),
                         std::source_location::current()));
    while (st.step())
        names << st.text(0).toUpper();
    return names;
}

// SQLite answers "ok" when it finds nothing; that becomes empty text, so a non-empty result is a
// problem to report.
QString SqliteConnection::checkResult(const QString &pragma) {
    const QString result = scalar(pragma).toString();
    if (result == u"ok")
        return {};
    return result.isEmpty() ? QStringLiteral("the check gave no result") : result;
}

// Faster than integrityCheck because it does not compare index contents with the table. The 1
// stops it after the first problem.
QString SqliteConnection::quickCheck() {
    return checkResult(QStringLiteral("PRAGMA quick_check(1)"));
}

QString SqliteConnection::integrityCheck(const QString &table) {
    // The table names are the schema's own, never typed text.
    return checkResult(table.isEmpty() ? QStringLiteral("PRAGMA integrity_check(1)")
                                       : QStringLiteral("PRAGMA integrity_check(%1)").arg(table));
}

int SqliteConnection::damagedNumber() const {
    // The primary code. Extended codes hold it in their low byte: SQLITE_CORRUPT_INDEX is 779 = 3
    // * 256 + 11.
    return SQLITE_CORRUPT;
}

void SqliteConnection::compact(std::source_location where) {
    // VACUUM fails inside a transaction, so none may be open on this connection.
    exec(QStringLiteral("VACUUM"), where);
}

void SqliteConnection::setCacheSize(int kibibytes, std::source_location where) {
    // A negative size counts kibibytes instead of pages.
    exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kibibytes), where);
}

int SqliteConnection::reportProgress(void *connection) {
    try {
        static_cast<SqliteConnection *>(connection)->m_working();
    } catch (...) {
        // Nothing may pass through the database engine; showing progress is not essential.
    }
    // Zero lets the running statement go on; another value would interrupt it.
    return 0;
}

// SQLite keeps the bare `this`, so the object must stay where it is while the handler is set. An
// empty function removes the handler. `working` runs in the middle of a statement and must not use
// this connection.
void SqliteConnection::setProgressCallback(std::function<void()> working) {
    m_working = std::move(working);
    if (m_working)
        sqlite3_progress_handler(m_db, progressSteps, reportProgress, this);
    else
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
}
