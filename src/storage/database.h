#pragma once

#include "storage/schema.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <source_location>

class DatabaseEngine;
class StatementEngine;
class Statement;

// One connection to a project database, as the rest of the program sees it: which engine stands
// behind it is decided when it is opened, inside storage. Every failure throws TollivantError (a
// refused duplicate key throws DuplicateKeyError). A database file is SQLite with a rollback
// journal (never WAL: the folder may be on a shared drive), synchronous=FULL and a busy timeout
// so that writes of other workstations wait instead of failing. A connection file
// (serverconnection.h) opens the project's schema on a PostgreSQL server instead; the program's
// statements, types and locking rules work the same on both.
class Database {
public:
    enum class Mode { ReadWriteCreate, ReadWrite, ReadOnly };

    // Opens the database file at `path`, or the server project a connection file at `path`
    // names.
    static std::unique_ptr<Database>
    open(const QString &path, Mode mode = Mode::ReadWriteCreate,
         std::source_location where = std::source_location::current());
    explicit Database(std::unique_ptr<DatabaseEngine> engine);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    QString path() const;

    void exec(const QString &sql, std::source_location where = std::source_location::current());
    Statement prepare(const QString &sql,
                      std::source_location where = std::source_location::current());
    // Runs a statement with bound values and returns the first column of its first row.
    QVariant scalar(const QString &sql, const QVariantList &binds = {},
                    std::source_location where = std::source_location::current());
    int execute(const QString &sql, const QVariantList &binds = {},
                std::source_location where = std::source_location::current());

    qint64 lastInsertRowId() const;
    // Rows changed by the last statement, and by this connection since it was opened.
    int changes() const;
    qint64 totalChanges() const;
    bool inTransaction() const;
    // Changes whenever another connection committed a change to the database.
    qint64 dataVersion();

    bool tableExists(const QString &table);
    // Column names of a table as it is stored (an older structure may lack some).
    const QStringList &columns(const QString &table);
    void forgetColumns() { m_columns.clear(); }
    // Declared type (upper case) of each stored column, by upper-case column name.
    QMap<QString, QString> columnTypes(const QString &table);
    // Upper-case names of the tables the database holds, in the order they were made.
    QStringList tableNames();

    // The server's part of the presence lock (see DatabaseEngine): true at once on a file.
    bool tryHoldProject(bool exclusive);
    void releaseProject(bool exclusive);

    // The first problem a quick check of the whole database finds, or the empty text.
    QString quickCheck();
    // The first problem the full check finds in one table of the schema (the whole database when
    // `table` is empty), or the empty text.
    QString integrityCheck(const QString &table = {});
    // Throws the error of a damaged database when the full check finds a problem.
    void requireIntact(std::source_location where = std::source_location::current());

    // "Pack": gives the room of removed rows back and rewrites the database compactly.
    void compact(std::source_location where = std::source_location::current());
    // Room for this connection's page cache, for long steps that sort or touch every row.
    void setCacheSize(int kibibytes, std::source_location where = std::source_location::current());
    // Called now and then while a long statement runs (an empty function stops the calls). It must
    // not throw; what it throws is dropped.
    void setProgressCallback(std::function<void()> working);

    // Writes one consistent state of the whole database into a new database file at `file`
    // (replacing any there), waiting up to `patience` for writers of other connections to let
    // it read. A copy that fails is removed.
    void snapshotTo(const QString &file, std::chrono::milliseconds patience,
                    std::source_location where = std::source_location::current());

private:
    friend class Transaction;
    friend class ReadTransaction;
    friend SqlDialect dialectOf(const Database &db);

    std::unique_ptr<DatabaseEngine> m_engine;
    std::map<QString, QStringList> m_columns;
};

// A prepared statement. Values bind as stored: QString as text, QDate as YYYYMMDD (empty date as
// ''), bool as 0/1, integers as integers, QByteArray as a blob.
class Statement {
public:
    explicit Statement(std::unique_ptr<StatementEngine> engine);
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) noexcept;
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &bind(int index, const QVariant &value); // index from 1
    Statement &bindAll(const QVariantList &values);
    // Steps once: true while a row is available.
    bool step(std::source_location where = std::source_location::current());
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    QVariant column(int column) const;
    QString text(int column) const;
    qint64 integer(int column) const;
    QByteArray blob(int column) const;
    // The text as UTF-8 appended to `out`, without a QString in between (rows read in bulk).
    void appendUtf8(int column, QByteArray &out) const;

private:
    std::unique_ptr<StatementEngine> m_engine;
};

// One short write: BEGIN IMMEDIATE on construction, ROLLBACK unless commit() was called.
// A multi-table change is one transaction. Inside another transaction it is a savepoint, so
// routines that write can be called from a larger change.
class Transaction {
public:
    explicit Transaction(Database &db,
                         std::source_location where = std::source_location::current());
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit(std::source_location where = std::source_location::current());

private:
    Database &m_db;
    bool m_nested;
    bool m_done = false;
};

// A read of many lookups that must see one state of the database, such as building a report:
// other connections may write meanwhile, but what they commit is not seen until it ends, and the
// file's shared lock is taken once instead of for every lookup. Inside a caller's own transaction
// (or without a database) it does nothing: the caller's transaction is left as it is.
class ReadTransaction {
public:
    explicit ReadTransaction(Database *db,
                             std::source_location where = std::source_location::current());
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction &) = delete;
    ReadTransaction &operator=(const ReadTransaction &) = delete;

private:
    Database *m_db;
};

// Storage form of a date: YYYYMMDD, the empty date as the empty text.
QString dateToStorage(const QDate &date);
QDate dateFromStorage(const QString &text);
