#pragma once

#include "storage/databaseengine.h"
#include "storage/postgres/pgconnection.h"
#include "storage/postgres/pgsql.h"

#include <vector>

struct pg_result;

// A statement on a server session: prepared on the server at its first run (once per session
// for each text), run with its bound values when first stepped; its rows are then read one by
// one. Stepping again after the last row runs it again, as a file's statements do.
class PgStatement final : public StatementEngine {
public:
    PgStatement(PgConnection &connection, const QString &sql);
    ~PgStatement() override;
    PgStatement(const PgStatement &) = delete;
    PgStatement &operator=(const PgStatement &) = delete;

    void bindNull(int index) override;
    void bindInteger(int index, qint64 value) override;
    void bindReal(int index, double value) override;
    void bindText(int index, const QString &value) override;
    void bindBlob(int index, const QByteArray &value) override;

    bool step(std::source_location where) override;
    void reset() override;

    int columnCount() const override;
    QString columnName(int column) const override;
    Type columnType(int column) const override;
    qint64 integer(int column) const override;
    double real(int column) const override;
    QString text(int column) const override;
    QByteArray blob(int column) const override;

private:
    PgConnection::Parameter &slot(int index);
    void clearResult();
    const char *cell(int column) const;

    PgConnection &m_connection;
    QString m_original;
    PgSql::Translated m_sql;
    std::vector<PgConnection::Parameter> m_values;
    pg_result *m_result = nullptr;
    std::vector<Type> m_types;
    int m_row = -1;
    int m_rows = 0;
};
