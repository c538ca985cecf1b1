/*
 * Declares the SQLite form of StatementEngine, which owns one compiled statement and borrows the
 * connection it was compiled on.
 */
#pragma once

#include "storage/databaseengine.h"

struct sqlite3;
struct sqlite3_stmt;

// A prepared SQLite statement; finalized when it goes away.
class SqliteStatement final : public StatementEngine {
public:
    // Takes over `stmt`, which the destructor finalizes, so the caller must not finalize it; `db`
    // stays the caller's.
    SqliteStatement(sqlite3 *db, sqlite3_stmt *stmt, QString sql);
    ~SqliteStatement() override;
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // Parameters are numbered from 1, columns from 0.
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
    // The readers are meaningful only while step() has last returned true.
    qint64 integer(int column) const override;
    double real(int column) const override;
    QString text(int column) const override;
    QByteArray blob(int column) const override;
    void appendUtf8(int column, QByteArray &out) const override;

private:
    void check(int rc) const;

    // Used for error reports only; it must outlive the binding and stepping.
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt;
    QString m_sql;
};
