/*
 * Runs one translated statement through libpq and hands out its rows one by one. Bound values
 * gather in m_values; the first step sends them with the SQL, keeps the whole result and sorts its
 * columns into value types, and later steps only move m_row. The readers reach the current row
 * through cell, which treats a missing row, a bad column and a null alike. Whether m_result is
 * held decides if step runs the statement or moves on, so binding and reset drop it first.
 */
#include "storage/postgres/pgstatement.h"

#include "base/errors.h"

#include <libpq-fe.h>

namespace {
// Type object ids of the server's built-in types.
constexpr Oid boolOid = 16;
constexpr Oid byteaOid = 17;
constexpr Oid int8Oid = 20;
constexpr Oid int2Oid = 21;
constexpr Oid int4Oid = 23;
constexpr Oid oidOid = 26;
constexpr Oid float4Oid = 700;
constexpr Oid float8Oid = 701;
constexpr Oid numericOid = 1700;
} // namespace

// m_values takes its size from m_sql, so m_sql must stay declared before it in the class. The
// untranslated text is kept for errors.
PgStatement::PgStatement(PgConnection &connection, const QString &sql)
    : m_connection(connection)
    , m_original(sql)
    , m_sql(PgSql::translate(sql))
    , m_values(size_t(m_sql.parameters)) {}

PgStatement::~PgStatement() {
    clearResult();
}

void PgStatement::clearResult() {
    if (m_result)
        PQclear(m_result);
    m_result = nullptr;
    m_types.clear();
    m_row = -1;
    m_rows = 0;
}

// Indexes count from 1. The check comes before the result is dropped, so a bad index leaves the
// rows being read in place.
PgConnection::Parameter &PgStatement::slot(int index) {
    if (index < 1 || index > int(m_values.size()))
        throw TollivantError(25, QStringLiteral("column index out of range"), m_original);
    // Binding again starts the statement anew, as a reset would.
    clearResult();
    return m_values[size_t(index - 1)];
}

void PgStatement::bindNull(int index) {
    slot(index) = {};
}

void PgStatement::bindInteger(int index, qint64 value) {
    slot(index) = {QByteArray::number(value), false};
}

// 17 significant digits bring any finite double back unchanged: 0.1 goes out as
// 0.10000000000000001.
void PgStatement::bindReal(int index, double value) {
    slot(index) = {QByteArray::number(value, 'g', 17), false};
}

void PgStatement::bindText(int index, const QString &value) {
    slot(index) = {value.toUtf8(), false};
}

void PgStatement::bindBlob(int index, const QByteArray &value) {
    // Bytes as they are; an empty blob is an empty value, not a null one.
    slot(index) = {value.isNull() ? QByteArray("") : value, true};
}

// With two rows the calls give true, true, false, and a fourth runs the statement again with the
// values still bound. A statement without rows gives false right after its run.
bool PgStatement::step(std::source_location where) {
    if (!m_result) {
        m_result = m_connection.run(m_sql.sql, m_sql.parameters, m_values, m_original, where);
        m_rows = PQntuples(m_result);
        const int columns = PQnfields(m_result);
        m_types.assign(size_t(columns), Type::Text);
        for (int c = 0; c < columns; ++c) {
            switch (PQftype(m_result, c)) {
            case boolOid:
            case int8Oid:
            case int2Oid:
            case int4Oid:
            case oidOid:
                m_types[size_t(c)] = Type::Integer;
                break;
            case float4Oid:
            case float8Oid:
                m_types[size_t(c)] = Type::Real;
                break;
            case numericOid:
                // A sum of integers comes back as numeric; it stays a whole number.
                m_types[size_t(c)] = Type::Integer;
                break;
            case byteaOid:
                m_types[size_t(c)] = Type::Blob;
                break;
            default:
                break;
            }
        }
        m_row = -1;
    }
    if (m_row + 1 < m_rows) {
        ++m_row;
        m_connection.rowRead();
        return true;
    }
    // Done: the next step runs the statement again.
    clearResult();
    return false;
}

// The values go too: a parameter that is not bound again runs with what bindNull stores.
void PgStatement::reset() {
    clearResult();
    for (PgConnection::Parameter &p : m_values)
        p = {};
}

int PgStatement::columnCount() const {
    return m_result ? PQnfields(m_result) : 0;
}

QString PgStatement::columnName(int column) const {
    return m_result ? QString::fromUtf8(PQfname(m_result, column)).toUpper() : QString();
}

// The pointer belongs to m_result and is good only until clearResult, so the readers copy what
// they need.
const char *PgStatement::cell(int column) const {
    if (!m_result || m_row < 0 || column < 0 || column >= PQnfields(m_result) ||
        PQgetisnull(m_result, m_row, column))
        return nullptr;
    return PQgetvalue(m_result, m_row, column);
}

// A numeric column is judged row by row: 12 is Integer and 2.5 is Real in the same column.
StatementEngine::Type PgStatement::columnType(int column) const {
    if (!cell(column))
        return Type::Null;
    const Type type = m_types[size_t(column)];
    if (type == Type::Integer && PQftype(m_result, column) == numericOid &&
        QByteArray(cell(column)).contains('.'))
        return Type::Real;
    return type;
}

qint64 PgStatement::integer(int column) const {
    const char *v = cell(column);
    if (!v)
        return 0;
    if (PQftype(m_result, column) == boolOid)
        return v[0] == 't' ? 1 : 0;
    bool ok = false;
    // Text such as 2.5 is refused here and goes through double, which cuts it to 2.
    const qint64 whole = QByteArray(v).toLongLong(&ok);
    return ok ? whole : qint64(QByteArray(v).toDouble());
}

double PgStatement::real(int column) const {
    const char *v = cell(column);
    return v ? QByteArray(v).toDouble() : 0.0;
}

QString PgStatement::text(int column) const {
    const char *v = cell(column);
    if (!v)
        return {};
    if (PQftype(m_result, column) == boolOid)
        return v[0] == 't' ? QStringLiteral("1") : QStringLiteral("0");
    if (PQftype(m_result, column) == byteaOid)
        return QString::fromUtf8(blob(column));
    return QString::fromUtf8(v, PQgetlength(m_result, m_row, column));
}

QByteArray PgStatement::blob(int column) const {
    const char *v = cell(column);
    if (!v)
        return {};
    if (PQftype(m_result, column) != byteaOid)
        return QByteArray(v, PQgetlength(m_result, m_row, column));
    size_t length = 0;
    // The bytes arrive escaped as text: \x4142 becomes the two bytes AB. libpq allocates the
    // buffer, so out copies it before PQfreemem gives it back.
    unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(v), &length);
    QByteArray out(reinterpret_cast<const char *>(bytes), qsizetype(length));
    PQfreemem(bytes);
    return out;
}
