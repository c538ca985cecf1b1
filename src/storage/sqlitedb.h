#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <memory>
#include <source_location>

struct sqlite3;
struct sqlite3_stmt;

class Statement;

// One connection to a database file. Every failure throws TollivantError (a refused duplicate
// key throws DuplicateKeyError). Project databases use a rollback journal (never WAL: the folder
// may be on a shared drive), synchronous=FULL and a busy timeout so that writes of other
// workstations wait instead of failing.
class Database {
public:
    enum class Mode { ReadWriteCreate, ReadWrite, ReadOnly };

    static std::unique_ptr<Database>
    open(const QString &path, Mode mode = Mode::ReadWriteCreate,
         std::source_location where = std::source_location::current());
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    QString path() const { return m_path; }
    sqlite3 *handle() const { return m_db; }

    void exec(const QString &sql, std::source_location where = std::source_location::current());
    Statement prepare(const QString &sql,
                      std::source_location where = std::source_location::current());
    // Runs a statement with bound values and returns the first column of its first row.
    QVariant scalar(const QString &sql, const QVariantList &binds = {},
                    std::source_location where = std::source_location::current());
    int execute(const QString &sql, const QVariantList &binds = {},
                std::source_location where = std::source_location::current());

    qint64 lastInsertRowId() const;
    int changes() const;
    bool inTransaction() const;
    // Changes whenever another connection committed a change to the file.
    qint64 dataVersion();

    bool tableExists(const QString &table);
    // Column names of a table as it is stored (an older structure may lack some).
    const QStringList &columns(const QString &table);
    void forgetColumns() { m_columns.clear(); }

    [[noreturn]] void fail(int rc, const QString &statement, std::source_location where) const;

private:
    Database() = default;
    sqlite3 *m_db = nullptr;
    QString m_path;
    std::map<QString, QStringList> m_columns;
};

// A prepared statement. Values bind as stored: QString as text, QDate as YYYYMMDD (empty date as
// ''), bool as 0/1, integers as integers, QByteArray as a blob.
class Statement {
public:
    Statement(Database &db, sqlite3_stmt *stmt, QString sql);
    Statement(Statement &&other) noexcept;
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

private:
    Database *m_db;
    sqlite3_stmt *m_stmt;
    QString m_sql;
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

// Storage form of a date: YYYYMMDD, the empty date as the empty text.
QString dateToStorage(const QDate &date);
QDate dateFromStorage(const QString &text);
