/*
 * Runs one prepared statement through the SQLite C interface. Values are bound, step() is called
 * until it returns false, and the column readers are used after each step that returned true;
 * reset() then makes the statement ready for another round. Failures of binding and stepping leave
 * through Sqlite::fail() with the statement's SQL text.
 */
#include "storage/sqlite/sqlitestatement.h"

#include "storage/sqlite/sqlitefailure.h"

#include <sqlite3.h>

SqliteStatement::SqliteStatement(sqlite3 *db, sqlite3_stmt *stmt, QString sql)
    : m_db(db)
    , m_stmt(stmt)
    , m_sql(std::move(sql)) {}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(m_stmt);
}

void SqliteStatement::check(int rc) const {
    if (rc != SQLITE_OK)
        Sqlite::fail(m_db, rc, m_sql, std::source_location::current());
}

void SqliteStatement::bindNull(int index) {
    check(sqlite3_bind_null(m_stmt, index));
}

void SqliteStatement::bindInteger(int index, qint64 value) {
    check(sqlite3_bind_int64(m_stmt, index, value));
}

void SqliteStatement::bindReal(int index, double value) {
    check(sqlite3_bind_double(m_stmt, index, value));
}

void SqliteStatement::bindText(int index, const QString &value) {
    const QByteArray text = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is required because the local array dies
    // when this method returns. An empty string is bound as empty text; NULL needs bindNull().
    check(sqlite3_bind_text(m_stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT));
}

void SqliteStatement::bindBlob(int index, const QByteArray &value) {
    check(sqlite3_bind_blob(m_stmt, index, value.constData(), int(value.size()), SQLITE_TRANSIENT));
}

bool SqliteStatement::step(std::source_location where) {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Ends the failed run before the throw, so the statement does not stay active.
    sqlite3_reset(m_stmt);
    Sqlite::fail(m_db, rc, m_sql, where);
}

void SqliteStatement::reset() {
    sqlite3_reset(m_stmt);
    // sqlite3_reset() keeps the bound values, so they are cleared separately; a parameter that is
    // not bound again is NULL in the next run.
    sqlite3_clear_bindings(m_stmt);
}

int SqliteStatement::columnCount() const {
    return sqlite3_column_count(m_stmt);
}

QString SqliteStatement::columnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

StatementEngine::Type SqliteStatement::columnType(int column) const {
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return Type::Integer;
    case SQLITE_FLOAT:
        return Type::Real;
    case SQLITE_BLOB:
        return Type::Blob;
    case SQLITE_NULL:
        return Type::Null;
    default:
        return Type::Text;
    }
}

qint64 SqliteStatement::integer(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

double SqliteStatement::real(int column) const {
    return sqlite3_column_double(m_stmt, column);
}

QString SqliteStatement::text(int column) const {
    // The text is fetched before its length, since this call may convert the value and so change
    // its byte count. SQL NULL gives a null pointer and thus a null QString, while empty text
    // gives an empty one.
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return data ? QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column)) : QString();
}

void SqliteStatement::appendUtf8(int column, QByteArray &out) const {
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    // Copies the UTF-8 bytes straight from SQLite without a detour through QString; NULL adds
    // nothing.
    if (data)
        out.append(data, sqlite3_column_bytes(m_stmt, column));
}

QByteArray SqliteStatement::blob(int column) const {
    // SQLite returns a null pointer for a blob of no bytes as well, so that and NULL look the same
    // here; columnType() tells them apart.
    const void *data = sqlite3_column_blob(m_stmt, column);
    return data ? QByteArray(static_cast<const char *>(data), sqlite3_column_bytes(m_stmt, column))
                : QByteArray();
}
