#pragma once

#include "storage/schema.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <source_location>

// What a database engine provides behind Database and Statement. Only storage sees these
// classes; each engine lives in a folder of its own under src/storage/ and is the only code that
// includes its client library. Every failure throws TollivantError (DuplicateKeyError for a
// refused duplicate key) with the engine's number and message and the failing statement.

class StatementEngine {
public:
    enum class Type { Null, Integer, Real, Text, Blob };

    virtual ~StatementEngine() = default;

    virtual void bindNull(int index) = 0;
    virtual void bindInteger(int index, qint64 value) = 0;
    virtual void bindReal(int index, double value) = 0;
    virtual void bindText(int index, const QString &value) = 0;
    virtual void bindBlob(int index, const QByteArray &value) = 0;

    virtual bool step(std::source_location where) = 0;
    // Back to before the first step, with every binding cleared.
    virtual void reset() = 0;

    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual Type columnType(int column) const = 0;
    virtual qint64 integer(int column) const = 0;
    virtual double real(int column) const = 0;
    // The null text for a null value.
    virtual QString text(int column) const = 0;
    virtual QByteArray blob(int column) const = 0;
    // The text of a value as UTF-8, appended to `out` (nothing for a null value). An engine that
    // holds its texts as UTF-8 hands the bytes over without making a QString.
    virtual void appendUtf8(int column, QByteArray &out) const { out += text(column).toUtf8(); }
};

class DatabaseEngine {
public:
    virtual ~DatabaseEngine() = default;

    virtual QString path() const = 0;
    virtual SqlDialect dialect() const = 0;

    virtual void exec(const QString &sql, std::source_location where) = 0;
    virtual std::unique_ptr<StatementEngine> prepare(const QString &sql,
                                                     std::source_location where) = 0;

    virtual qint64 lastInsertRowId() const = 0;
    virtual int changes() const = 0;
    virtual qint64 totalChanges() const = 0;
    virtual bool inTransaction() const = 0;
    virtual qint64 dataVersion() = 0;

    // A write transaction takes the write lock at once, so that two writers never both hold a
    // read lock and wait for each other; a read transaction locks at its first read.
    virtual void beginWrite(std::source_location where) = 0;
    virtual void beginRead(std::source_location where) = 0;
    virtual void commit(std::source_location where) = 0;
    virtual void rollbackQuietly() noexcept = 0;
    virtual void beginSavepoint(std::source_location where) = 0;
    virtual void releaseSavepoint(std::source_location where) = 0;
    virtual void rollbackSavepointQuietly() noexcept = 0;

    virtual bool tableExists(const QString &table) = 0;
    // Upper-case names, in stored order.
    virtual QStringList columnNames(const QString &table) = 0;
    // Declared types (upper case), in the order of columnNames().
    virtual QStringList columnTypes(const QString &table) = 0;
    // Upper-case names of every table, in the order they were made.
    virtual QStringList tableNames() = 0;

    // The first problem found, or the empty text.
    virtual QString quickCheck() = 0;
    virtual QString integrityCheck(const QString &table) = 0;
    // The error number that tells a damaged database.
    virtual int damagedNumber() const = 0;

    virtual void compact(std::source_location where) = 0;
    virtual void setCacheSize(int kibibytes, std::source_location where) = 0;
    virtual void setProgressCallback(std::function<void()> working) = 0;
    virtual void snapshotTo(const QString &file, std::chrono::milliseconds patience,
                            std::source_location where) = 0;

    // The part of the presence lock a server keeps: a session lock on the project, shared or
    // exclusive, tried without waiting. A file has none (its folder's presence file is the lock)
    // and always succeeds.
    virtual bool tryHoldProject(bool exclusive) = 0;
    virtual void releaseProject(bool exclusive) = 0;
};
