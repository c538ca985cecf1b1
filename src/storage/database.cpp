#include "storage/database.h"

#include "base/errors.h"
#include "storage/databaseengine.h"
#include "storage/sqlite/sqliteopen.h"

#include <QDate>

QString dateToStorage(const QDate &date) {
    return date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : QString();
}

QDate dateFromStorage(const QString &text) {
    // Eight digits are read without a format parser: every date of every row read comes here.
    if (text.size() == 8) {
        int parts[3] = {0, 0, 0};
        const int ends[3] = {4, 6, 8};
        bool digits = true;
        for (int p = 0, at = 0; p < 3 && digits; ++p) {
            for (; at < ends[p]; ++at) {
                const char16_t c = text.at(at).unicode();
                if (c < u'0' || c > u'9') {
                    digits = false;
                    break;
                }
                parts[p] = parts[p] * 10 + (c - u'0');
            }
        }
        if (digits)
            return QDate(parts[0], parts[1], parts[2]);
    }
    if (text.trimmed().isEmpty())
        return {};
    return QDate::fromString(text, QStringLiteral("yyyyMMdd"));
}

std::unique_ptr<Database> Database::open(const QString &path, Mode mode,
                                         std::source_location where) {
    return std::make_unique<Database>(Sqlite::open(path, mode, where));
}

Database::Database(std::unique_ptr<DatabaseEngine> engine)
    : m_engine(std::move(engine)) {}

Database::~Database() = default;

QString Database::path() const {
    return m_engine->path();
}

void Database::exec(const QString &sql, std::source_location where) {
    m_engine->exec(sql, where);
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
    return st.step(where) ? st.column(0) : QVariant();
}

int Database::execute(const QString &sql, const QVariantList &binds, std::source_location where) {
    Statement st = prepare(sql, where);
    st.bindAll(binds);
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

const QStringList &Database::columns(const QString &table) {
    auto it = m_columns.find(table);
    if (it != m_columns.end())
        return it->second;
    return m_columns.emplace(table, m_engine->columnNames(table)).first->second;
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
    m_engine->snapshotTo(file, patience, where);
}

Statement::Statement(std::unique_ptr<StatementEngine> engine)
    : m_engine(std::move(engine)) {}

Statement::Statement(Statement &&other) noexcept = default;
Statement &Statement::operator=(Statement &&other) noexcept = default;
Statement::~Statement() = default;

Statement &Statement::bind(int index, const QVariant &value) {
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

Transaction::Transaction(Database &db, std::source_location where)
    : m_db(db)
    , m_nested(db.inTransaction()) {
    if (m_nested)
        m_db.m_engine->beginSavepoint(where);
    else
        m_db.m_engine->beginWrite(where);
}

Transaction::~Transaction() {
    if (m_done || !m_db.inTransaction())
        return;
    if (m_nested)
        m_db.m_engine->rollbackSavepointQuietly();
    else
        m_db.m_engine->rollbackQuietly();
}

void Transaction::commit(std::source_location where) {
    if (m_nested)
        m_db.m_engine->releaseSavepoint(where);
    else
        m_db.m_engine->commit(where);
    m_done = true;
}

ReadTransaction::ReadTransaction(Database *db, std::source_location where)
    : m_db(db && !db->inTransaction() ? db : nullptr) {
    if (m_db)
        m_db->m_engine->beginRead(where);
}

ReadTransaction::~ReadTransaction() {
    if (!m_db || !m_db->inTransaction())
        return;
    try {
        m_db->m_engine->commit(std::source_location::current());
    } catch (const TollivantError &) {
        m_db->m_engine->rollbackQuietly();
    }
}
