#pragma once

#include "storage/database.h"
#include "storage/databaseengine.h"
#include "storage/serverconnection.h"

#include <QHash>
#include <optional>
#include <vector>

struct pg_conn;
struct pg_result;

// One session with a PostgreSQL server, on the schema of one project. Statements are prepared
// on the server once per session and always run with bound values.
//
// Writers of one project take turns as they do on a file: a write transaction first takes a
// transaction advisory lock of the schema (waiting up to the lock timeout), so that what it
// reads it may write without another writer coming between. A statement that fails inside a
// transaction undoes only itself, as on a file, so that a refused duplicate key can be caught
// and the transaction goes on.
class PgConnection final : public DatabaseEngine {
public:
    struct Parameter {
        std::optional<QByteArray> value;
        bool binary = false;
    };

    static std::unique_ptr<PgConnection> open(const QString &connectionFile, Database::Mode mode,
                                              std::source_location where);
    ~PgConnection() override;
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    QString path() const override { return m_path; }
    SqlDialect dialect() const override { return SqlDialect::Postgres; }

    void exec(const QString &sql, std::source_location where) override;
    std::unique_ptr<StatementEngine> prepare(const QString &sql,
                                             std::source_location where) override;

    qint64 lastInsertRowId() const override;
    int changes() const override { return m_changes; }
    qint64 totalChanges() const override { return m_totalChanges; }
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

    bool tryHoldProject(bool exclusive) override;
    void releaseProject(bool exclusive) override;

    // Runs a translated statement with its values: the result holds its rows. `original` is the
    // program's text of the statement, for the error report.
    pg_result *run(const QString &sql, int parameterCount, const std::vector<Parameter> &values,
                   const QString &original, std::source_location where);
    // Called for each row read, so that long reads can show progress.
    void rowRead();

private:
    PgConnection() = default;
    void connect(Database::Mode mode, std::source_location where);
    // After a lost connection, the next step connects again (same login), sets the session up
    // and takes back the project locks it held; throws ConnectionLostError when it cannot.
    void reconnectIfLost(std::source_location where);
    void prepareSession(Database::Mode mode, std::source_location where);
    // A statement without values; throws on failure.
    void command(const QString &sql, std::source_location where, const QString &shown = {});
    // The first column of the first row of a statement with values.
    QString value(const QString &sql, const QList<QByteArray> &values, std::source_location where);
    [[noreturn]] void fail(pg_result *result, const QString &statement, std::source_location where);
    void notifyChange() noexcept;

    pg_conn *m_conn = nullptr;
    QString m_path;
    Database::Mode m_mode = Database::Mode::ReadWrite;
    ServerConnection m_server;
    quint32 m_schemaOid = 0;
    QHash<QString, QByteArray> m_prepared;
    int m_changes = 0;
    qint64 m_totalChanges = 0;
    qint64 m_changesAtBegin = 0;
    qint64 m_ownCommits = 0;
    bool m_writing = false;
    // Between BEGIN and COMMIT or ROLLBACK: a connection lost there is not made again until
    // the transaction has been ended, so that no later statement of it runs on its own.
    bool m_transactionOpen = false;
    bool m_holdsShared = false;
    bool m_holdsExclusive = false;
    int m_rowsRead = 0;
    std::function<void()> m_working;
};
