/*
 * Wraps the SQLite C interface in a connection, a prepared statement and a scoped transaction. SQL
 * goes either through Database::exec() or through a Statement, which is bound, stepped and read;
 * scalar() and execute() do that round in one call. Every Statement and Transaction refers back to
 * its Database, which therefore has to outlive their use. Failures meet in Database::fail(), which
 * throws, while the destructors only clean up. The connection also caches the column names of
 * tables, and changes of structure have to empty that cache.
 */
#include "storage/sqlitedb.h"

#include "base/errors.h"

#include <QDate>
#include <sqlite3.h>

namespace {
// How long SQLite keeps retrying a lock held by another connection before it reports busy: 15
// seconds.
constexpr int busyTimeoutMs = 15000;
}

QString dateToStorage(const QDate &date) {
    return date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : QString();
}

QDate dateFromStorage(const QString &text) {
    // Blank text stands for no date and gives an invalid QDate, as does text that does not fit the
    // pattern.
    if (text.trimmed().isEmpty())
        return {};
    return QDate::fromString(text, QStringLiteral("yyyyMMdd"));
}

std::unique_ptr<Database> Database::open(const QString &path, Mode mode,
                                         std::source_location where) {
    // The object owns the handle from the start: sqlite3_open_v2() can hand one back even when it
    // fails, and the destructor then closes it while fail() throws.
    std::unique_ptr<Database> db(new Database);
    db->m_path = path;
    // Serialized mode: SQLite guards the connection with a mutex when several threads call into
    // it.
    int flags = SQLITE_OPEN_FULLMUTEX;
    switch (mode) {
    case Mode::ReadWriteCreate:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    case Mode::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case Mode::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    }
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db->m_db, flags, nullptr);
    if (rc != SQLITE_OK)
        db->fail(rc, QStringLiteral("open %1").arg(path), where);
    // Without extended codes a refused duplicate would arrive as the general constraint code, and
    // fail() could not tell it from other constraints.
    sqlite3_extended_result_codes(db->m_db, 1);
    sqlite3_busy_timeout(db->m_db, busyTimeoutMs);
    if (mode != Mode::ReadOnly) {
        db->exec(QStringLiteral("PRAGMA journal_mode=DELETE"), where);
        db->exec(QStringLiteral("PRAGMA synchronous=FULL"), where);
    }
    return db;
}

Database::~Database() {
    // With close_v2 the handle lives on until its last statement is finalized, so a Statement
    // destroyed later still finalizes a valid one.
    if (m_db)
        sqlite3_close_v2(m_db);
}

void Database::fail(int rc, const QString &statement, std::source_location where) const {
    // The connection describes only its most recent failure. If that is not `rc`, its message
    // would be about something else, and the general text for the code is used.
    const QString message = m_db && sqlite3_errcode(m_db) == rc
                                ? QString::fromUtf8(sqlite3_errmsg(m_db))
                                : QString::fromUtf8(sqlite3_errstr(rc));
    if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
        throw DuplicateKeyError(rc, message, statement, where);
    throw TollivantError(rc, message, statement, where);
}

void Database::exec(const QString &sql, std::source_location where) {
    char *err = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    // The separate error text is not needed, since fail() reads the message from the connection;
    // it still has to be freed.
    sqlite3_free(err);
    if (rc != SQLITE_OK)
        fail(rc, sql, where);
    // Six characters are enough to spot a change of structure: "DROP T" matches DROP TABLE but not
    // DROP INDEX. Only the start of the text is looked at, so a change further on in a batch, or
    // one run through execute(), needs forgetColumns().
    const QString head = sql.trimmed().left(6).toUpper();
    if (head == u"ALTER " || head == u"CREATE" || head == u"DROP T")
        m_columns.clear();
}

Statement Database::prepare(const QString &sql, std::source_location where) {
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    // Only the first statement of the text is compiled; the null last argument drops the position
    // of the rest.
    const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr);
    if (rc != SQLITE_OK)
        fail(rc, sql, where);
    return Statement(*this, stmt, sql);
}

QVariant Database::scalar(const QString &sql, const QVariantList &binds,
                          std::source_location where) {
    Statement st = prepare(sql, where);
    st.bindAll(binds);
    // No row and a NULL value both give an invalid QVariant.
    return st.step(where) ? st.column(0) : QVariant();
}

int Database::execute(const QString &sql, const QVariantList &binds, std::source_location where) {
    Statement st = prepare(sql, where);
    st.bindAll(binds);
    // Rows are stepped over unread, because the statement has finished its work only when step()
    // returns false.
    while (st.step(where)) {
    }
    // SQLite counts the latest INSERT, UPDATE or DELETE, so after another kind of statement this
    // is still the earlier count.
    return changes();
}

qint64 Database::lastInsertRowId() const {
    return sqlite3_last_insert_rowid(m_db);
}

int Database::changes() const {
    return sqlite3_changes(m_db);
}

bool Database::inTransaction() const {
    // Autocommit is off from BEGIN until COMMIT or ROLLBACK. It also comes back on when SQLite
    // itself rolls back after a serious error.
    return sqlite3_get_autocommit(m_db) == 0;
}

qint64 Database::dataVersion() {
    // Commits made on this connection leave the number unchanged, and numbers of different
    // connections cannot be compared.
    return scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
}

bool Database::tableExists(const QString &table) {
    // Names match regardless of case, for ASCII letters only; views do not count.
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND "
                                 "upper(name)=upper(?)"),
                  {table})
               .toInt() > 0;
}

// Reads the names once per spelling of `table` and keeps them in upper case. An unknown table
// gives an empty list, which is cached too. The reference holds until the cache is cleared, as
// other entries of a std::map do not move it.
const QStringList &Database::columns(const QString &table) {
    auto it = m_columns.find(table);
    if (it != m_columns.end())
        return it->second;
    QStringList names;
    Statement st = prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    st.bind(1, table);
    while (st.step())
        names << st.text(0).toUpper();
    return m_columns.emplace(table, names).first->second;
}

Statement::Statement(Database &db, sqlite3_stmt *stmt, QString sql)
    : m_db(&db)
    , m_stmt(stmt)
    , m_sql(std::move(sql)) {}

Statement::Statement(Statement &&other) noexcept
    : m_db(other.m_db)
    , m_stmt(other.m_stmt)
    , m_sql(std::move(other.m_sql)) {
    // Leaves one owner, so the statement is not finalized twice; the moved-from object may only be
    // destroyed.
    other.m_stmt = nullptr;
}

Statement::~Statement() {
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

Statement &Statement::bind(int index, const QVariant &value) {
    int rc = SQLITE_OK;
    switch (value.typeId()) {
    // Only a QVariant without a type becomes NULL; a null QString has a type and is bound as text
    // below.
    case QMetaType::UnknownType:
        rc = sqlite3_bind_null(m_stmt, index);
        break;
    case QMetaType::Bool:
        rc = sqlite3_bind_int(m_stmt, index, value.toBool() ? 1 : 0);
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
        rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
        break;
    case QMetaType::Double:
        rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
        break;
    case QMetaType::QDate: {
        const QByteArray text = dateToStorage(value.toDate()).toUtf8();
        rc = sqlite3_bind_text(m_stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        rc = sqlite3_bind_blob(m_stmt, index, bytes.constData(), int(bytes.size()),
                               SQLITE_TRANSIENT);
        break;
    }
    // Strings land here together with types not named above, which are stored in their toString()
    // form.
    default: {
        const QByteArray text = value.toString().toUtf8();
        rc = sqlite3_bind_text(m_stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        break;
    }
    }
    if (rc != SQLITE_OK)
        m_db->fail(rc, m_sql, std::source_location::current());
    return *this;
}

Statement &Statement::bindAll(const QVariantList &values) {
    // List positions start at 0 and parameters at 1. A surplus value makes bind() throw, while
    // parameters beyond the list keep what they had, NULL in a new statement.
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
    return *this;
}

bool Statement::step(std::source_location where) {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3_reset(m_stmt);
    m_db->fail(rc, m_sql, where);
}

void Statement::reset() {
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const {
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

// The type comes from the stored value, not from the bound one: a bool reads back as an integer
// and a date as its text.
QVariant Statement::column(int column) const {
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_BLOB:
        return QVariant(blob(column));
    case SQLITE_NULL:
        return {};
    default:
        return QVariant(text(column));
    }
}

QString Statement::text(int column) const {
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return data ? QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column)) : QString();
}

qint64 Statement::integer(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

QByteArray Statement::blob(int column) const {
    const void *data = sqlite3_column_blob(m_stmt, column);
    return data ? QByteArray(static_cast<const char *>(data), sqlite3_column_bytes(m_stmt, column))
                : QByteArray();
}

// Asks the connection whether a transaction is already open, and that answer decides the
// statements used until the end. BEGIN IMMEDIATE takes the write lock now, so waiting for another
// writer happens here and not halfway through the change.
Transaction::Transaction(Database &db, std::source_location where)
    : m_db(db)
    , m_nested(db.inTransaction()) {
    m_db.exec(m_nested ? QStringLiteral("SAVEPOINT nested") : QStringLiteral("BEGIN IMMEDIATE"),
              where);
}

Transaction::~Transaction() {
    // SQLite may already have rolled back by itself after an error, and then nothing is left to
    // undo.
    if (m_done || !m_db.inTransaction())
        return;
    // Raw calls with ignored results, because exec() throws and a destructor must not. ROLLBACK TO
    // undoes the changes but keeps the savepoint, so RELEASE has to remove it. All levels use one
    // name, which means the innermost, so nested transactions must end in reverse order.
    if (m_nested)
        sqlite3_exec(m_db.handle(), "ROLLBACK TO nested; RELEASE nested", nullptr, nullptr,
                     nullptr);
    else
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit(std::source_location where) {
    m_db.exec(m_nested ? QStringLiteral("RELEASE nested") : QStringLiteral("COMMIT"), where);
    // Reached only if exec() did not throw, so a refused COMMIT is still rolled back by the
    // destructor. A nested commit becomes permanent only with the outer one.
    m_done = true;
}
