/*
 * Gives callers one interface over two engines: open() chooses SQLite or PostgreSQL from the path,
 * and the calls that follow are passed on to the engine object held. Values are converted on the
 * way in by bind() and on the way out by column(), with dates travelling as text. A statement is
 * prepared, bound, stepped, and read while step() returns true. Both transaction classes look at
 * inTransaction() when constructed to decide whether to begin, nest or do nothing, and finish in
 * their destructors, so the Database must outlive them.
 */
#include "storage/database.h"

#include "base/errors.h"
#include "storage/databasecopy.h"
#include "storage/databaseengine.h"
#include "storage/postgres/pgopen.h"
#include "storage/serverconnection.h"
#include "storage/sqlite/sqliteopen.h"

#include <QFile>

#include <QDate>

QString dateToStorage(const QDate &date) {
    if (!date.isValid())
        return {};
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    // A year outside 0 to 9999 would not fit the four places kept for it in the buffer.
    if (year < 0 || year > 9999)
        return date.toString(QStringLiteral("yyyyMMdd"));
    char16_t digits[8];
    const int values[3] = {year, month, day};
    const int widths[3] = {4, 2, 2};
    // The parts start at 0, 4 and 6, and each is filled from its last digit backwards, which
    // supplies leading zeros: month 5 writes '5' at index 5, then '0' at index 4.
    for (int p = 0, at = 0; p < 3; ++p) {
        int value = values[p];
        for (int k = widths[p] - 1; k >= 0; --k, value /= 10)
            digits[at + k] = char16_t(u'0' + value % 10);
        at += widths[p];
    }
    return QString(reinterpret_cast<const QChar *>(digits), 8);
}

QDate dateFromStorage(const QString &text) {
    // Every date of every row read comes here: eight digits are read as they stand. Anything
    // else (the empty date, blanks, a damaged value) is the empty date.
    if (text.size() != 8)
        return {};
    int parts[3] = {0, 0, 0};
    const int ends[3] = {4, 6, 8};
    for (int p = 0, at = 0; p < 3; ++p) {
        for (; at < ends[p]; ++at) {
            const char16_t c = text.at(at).unicode();
            if (c < u'0' || c > u'9')
                return {};
            parts[p] = parts[p] * 10 + (c - u'0');
        }
    }
    // Eight digits that name no real day, such as 20230231, give an invalid QDate, which counts as
    // the empty date too.
    return QDate(parts[0], parts[1], parts[2]);
}

std::unique_ptr<Database> Database::open(const QString &path, Mode mode,
                                         std::source_location where) {
    if (ServerConnectionFile::isConnectionFile(path))
        return std::make_unique<Database>(Postgres::open(path, mode, where));
    return std::make_unique<Database>(Sqlite::open(path, mode, where));
}

SqlDialect dialectOf(const Database &db) {
    return db.m_engine->dialect();
}

Database::Database(std::unique_ptr<DatabaseEngine> engine)
    : m_engine(std::move(engine)) {}

Database::~Database() = default;

QString Database::path() const {
    return m_engine->path();
}

void Database::exec(const QString &sql, std::source_location where) {
    m_engine->exec(sql, where);
    // Six characters are enough to spot a change of structure: "DROP T" matches DROP TABLE but not
    // DROP INDEX. Clearing the cache also ends the references columns() has returned. Structure
    // changes run through prepare() or execute() do not pass here and need forgetColumns().
    const QString head = sql.trimmed().left(6).toUpper();
    if (head == u"ALTER " || head == u"CREATE" || head == u"DROP T")
        m_columns.clear();
}

Statement Database::prepare(const QString &sql, std::source_location where) {
    return Statement(m_engine->prepare(sql, where));
}

QVariant Database::scalar(const QString &sql, const QVariantList &binds,
                          std::source_location where) {
    Statement st = prepare(sql, where);
    st.bindAll(binds);
    // No row and a NULL in the first column both come back as an invalid QVariant, so a caller
    // cannot tell them apart.
    return st.step(where) ? st.column(0) : QVariant();
}

int Database::execute(const QString &sql, const QVariantList &binds, std::source_location where) {
    Statement st = prepare(sql, where);
    st.bindAll(binds);
    // Rows the statement returns are stepped over, so that it has run to its end before changes()
    // is read.
    while (st.step(where)) {
    }
    return changes();
}

qint64 Database::lastInsertRowId() const {
    return m_engine->lastInsertRowId();
}

int Database::changes() const {
    return m_engine->changes();
}

qint64 Database::totalChanges() const {
    return m_engine->totalChanges();
}

bool Database::inTransaction() const {
    return m_engine->inTransaction();
}

qint64 Database::dataVersion() {
    return m_engine->dataVersion();
}

bool Database::tableExists(const QString &table) {
    return m_engine->tableExists(table);
}

// The table name is the key exactly as spelled, so "Items" and "ITEMS" are looked up separately.
// Adding entries to a std::map moves none of the others, so a returned reference holds until the
// cache is cleared.
const QStringList &Database::columns(const QString &table) {
    auto it = m_columns.find(table);
    if (it != m_columns.end())
        return it->second;
    return m_columns.emplace(table, m_engine->columnNames(table)).first->second;
}

QMap<QString, QString> Database::columnTypes(const QString &table) {
    const QStringList names = m_engine->columnNames(table);
    const QStringList types = m_engine->columnTypes(table);
    QMap<QString, QString> result;
    // Names and types are paired by position, and the shorter list sets the end.
    for (qsizetype i = 0; i < names.size() && i < types.size(); ++i)
        result.insert(names.at(i), types.at(i));
    return result;
}

QStringList Database::tableNames() {
    return m_engine->tableNames();
}

bool Database::tryHoldProject(bool exclusive) {
    return m_engine->tryHoldProject(exclusive);
}

void Database::releaseProject(bool exclusive) {
    m_engine->releaseProject(exclusive);
}

QString Database::quickCheck() {
    return m_engine->quickCheck();
}

QString Database::integrityCheck(const QString &table) {
    return m_engine->integrityCheck(table);
}

void Database::requireIntact(std::source_location where) {
    const QString problem = integrityCheck();
    if (!problem.isEmpty())
        throw TollivantError(m_engine->damagedNumber(), problem, {}, where);
}

void Database::compact(std::source_location where) {
    m_engine->compact(where);
}

void Database::setCacheSize(int kibibytes, std::source_location where) {
    m_engine->setCacheSize(kibibytes, where);
}

void Database::setProgressCallback(std::function<void()> working) {
    m_engine->setProgressCallback(std::move(working));
}

void Database::snapshotTo(const QString &file, std::chrono::milliseconds patience,
                          std::source_location where) {
    // Only this branch uses `patience`.
    if (m_engine->dialect() == SqlDialect::Sqlite) {
        m_engine->snapshotTo(file, patience, where);
        return;
    }
    // A server project is copied into a new file from one read of all its tables.
    QFile::remove(file);
    try {
        // The order of these three matters when something throws: they are destroyed in reverse,
        // so the write is rolled back, the read ended and the new file closed before the handler
        // below removes it. Windows would refuse to delete a file still open.
        auto to = open(file, Mode::ReadWriteCreate, where);
        ReadTransaction read(this, where);
        Transaction write(*to, where);
        DatabaseCopy::copyTables(*this, *to, {});
        write.commit(where);
    } catch (...) {
        QFile::remove(file);
        // A rollback journal left behind could be applied by SQLite to a later database of the
        // same name.
        QFile::remove(file + QStringLiteral("-journal"));
        throw;
    }
}

Statement::Statement(std::unique_ptr<StatementEngine> engine)
    : m_engine(std::move(engine)) {}

Statement::Statement(Statement &&other) noexcept = default;
Statement &Statement::operator=(Statement &&other) noexcept = default;
Statement::~Statement() = default;

Statement &Statement::bind(int index, const QVariant &value) {
    // The type held decides, not whether the value is null: an invalid QVariant binds NULL, while
    // a null QString goes to bindText() and an invalid QDate becomes the empty text.
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        m_engine->bindNull(index);
        break;
    case QMetaType::Bool:
        m_engine->bindInteger(index, value.toBool() ? 1 : 0);
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
        m_engine->bindInteger(index, value.toLongLong());
        break;
    case QMetaType::Double:
        m_engine->bindReal(index, value.toDouble());
        break;
    case QMetaType::QDate:
        m_engine->bindText(index, dateToStorage(value.toDate()));
        break;
    case QMetaType::QByteArray:
        m_engine->bindBlob(index, value.toByteArray());
        break;
    default:
        m_engine->bindText(index, value.toString());
        break;
    }
    return *this;
}

Statement &Statement::bindAll(const QVariantList &values) {
    // The list counts from 0 and parameters from 1, so the first value goes to parameter 1.
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
    return *this;
}

bool Statement::step(std::source_location where) {
    return m_engine->step(where);
}

void Statement::reset() {
    m_engine->reset();
}

int Statement::columnCount() const {
    return m_engine->columnCount();
}

QString Statement::columnName(int column) const {
    return m_engine->columnName(column);
}

QVariant Statement::column(int column) const {
    // A bool or date given to bind() does not return as one: the result is an integer, real, blob,
    // text or, for NULL, an invalid QVariant. Date text goes through dateFromStorage().
    switch (m_engine->columnType(column)) {
    case StatementEngine::Type::Integer:
        return QVariant(m_engine->integer(column));
    case StatementEngine::Type::Real:
        return QVariant(m_engine->real(column));
    case StatementEngine::Type::Blob:
        return QVariant(m_engine->blob(column));
    case StatementEngine::Type::Null:
        return {};
    case StatementEngine::Type::Text:
        break;
    }
    return QVariant(m_engine->text(column));
}

QString Statement::text(int column) const {
    return m_engine->text(column);
}

qint64 Statement::integer(int column) const {
    return m_engine->integer(column);
}

QByteArray Statement::blob(int column) const {
    return m_engine->blob(column);
}

void Statement::appendUtf8(int column, QByteArray &out) const {
    m_engine->appendUtf8(column, out);
}

// The nesting is recorded before anything begins, because afterwards inTransaction() would be true
// in either case.
Transaction::Transaction(Database &db, std::source_location where)
    : m_db(db)
    , m_nested(db.inTransaction()) {
    if (m_nested)
        m_db.m_engine->beginSavepoint(where);
    else
        m_db.m_engine->beginWrite(where);
}

Transaction::~Transaction() {
    // An engine may already have ended the transaction after an error, as SQLite does for some
    // failures, and then nothing is left to roll back.
    if (m_done || !m_db.inTransaction())
        return;
    if (m_nested)
        m_db.m_engine->rollbackSavepointQuietly();
    else
        m_db.m_engine->rollbackQuietly();
}

void Transaction::commit(std::source_location where) {
    // Releasing a savepoint makes nothing permanent yet: if the outer transaction rolls back,
    // these changes go with it.
    if (m_nested)
        m_db.m_engine->releaseSavepoint(where);
    else
        m_db.m_engine->commit(where);
    // Set only once the engine has succeeded, so a commit that throws still leads to a rollback in
    // the destructor.
    m_done = true;
}

// A null m_db records that there is nothing to end, whether no database was given or a transaction
// was already open.
ReadTransaction::ReadTransaction(Database *db, std::source_location where)
    : m_db(db && !db->inTransaction() ? db : nullptr) {
    if (m_db)
        m_db->m_engine->beginRead(where);
}

ReadTransaction::~ReadTransaction() {
    if (!m_db || !m_db->inTransaction())
        return;
    try {
        // A Transaction opened on this connection meanwhile became a savepoint, so its writes last
        // only through this commit. A failure must not leave the destructor, where it would
        // terminate the program, hence the quiet rollback.
        m_db->m_engine->commit(std::source_location::current());
    } catch (const TollivantError &) {
        m_db->m_engine->rollbackQuietly();
    }
}
