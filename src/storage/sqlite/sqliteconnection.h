/*
 * Puts one SQLite handle behind the DatabaseEngine interface, so that callers work with SQL text
 * and StatementEngine objects instead of sqlite3 calls. A connection is obtained from the static
 * open(), since the constructor is private, and is owned through a unique_ptr. Transactions and
 * savepoints belong to that one handle, so code that shares a connection also shares its
 * transaction state.
 */
#pragma once

#include "storage/database.h"
#include "storage/databaseengine.h"

struct sqlite3;

// One connection to an SQLite database file.
class SqliteConnection final : public DatabaseEngine {
public:
    static std::unique_ptr<SqliteConnection> open(const QString &path, Database::Mode mode,
                                                  std::source_location where);
    ~SqliteConnection() override;
    // A copy would share the raw m_db pointer with its source, so copying is ruled out.
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    QString path() const override { return m_path; }
    SqlDialect dialect() const override { return SqlDialect::Sqlite; }

    void exec(const QString &sql, std::source_location where) override;
    std::unique_ptr<StatementEngine> prepare(const QString &sql,
                                             std::source_location where) override;

    qint64 lastInsertRowId() const override;
    int changes() const override;
    qint64 totalChanges() const override;
    bool inTransaction() const override;
    qint64 dataVersion() override;

    void beginWrite(std::source_location where) override;
    void beginRead(std::source_location where) override;
    void commit(std::source_location where) override;
    void rollbackQuietly() noexcept override;
    void beginSavepoint(std::source_location where) override;
    void releaseSavepoint(std::source_location where) override;
    void rollbackSavepointQuietly() noexcept override;

    bool tableExists(const QString &table) override;
    QStringList columnNames(const QString &table) override;
    QStringList columnTypes(const QString &table) override;
    QStringList tableNames() override;

    QString quickCheck() override;
    QString integrityCheck(const QString &table) override;
    int damagedNumber() const override;

    void compact(std::source_location where) override;
    void setCacheSize(int kibibytes, std::source_location where) override;
    void setProgressCallback(std::function<void()> working) override;
    void snapshotTo(const QString &file, std::chrono::milliseconds patience,
                    std::source_location where) override;

    // No hold is needed here: either argument is granted at once, and releaseProject() has nothing
    // to undo.
    bool tryHoldProject(bool) override { return true; }
    void releaseProject(bool) override {}

private:
    SqliteConnection() = default;
    // The first column of the first row.
    QVariant scalar(const QString &sql, const QVariantList &binds = {});
    // A check pragma's first line: the empty text for "ok".
    QString checkResult(const QString &pragma);
    // A static member has no object of its own, so the connection comes in through the untyped
    // pointer.
    static int reportProgress(void *connection);

    // Null until a database is opened; snapshotTo() also reads this member of the second
    // connection it opens.
    sqlite3 *m_db = nullptr;
    QString m_path;
    std::function<void()> m_working;
};
