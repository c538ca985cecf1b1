#pragma once

#include "storage/database.h"
#include "storage/record.h"

#include <QList>
#include <functional>

// Row access through the schema description. `where` is an SQL tail such as
// "WHERE NAMEREF = ? ORDER BY NAMEREF" whose values are bound, never spliced into the text.
// Only the columns the stored table has are read or written, so a table of an older structure
// works too; fields it lacks read as their empty value.
namespace Tables {

QList<Record> select(Database &db, const TableDef &table, const QString &where = {},
                     const QVariantList &binds = {});
std::optional<Record> selectOne(Database &db, const TableDef &table, const QString &where = {},
                                const QVariantList &binds = {});
// Calls `visit` for each row without collecting them all; `visit` returns false to stop.
void forEach(Database &db, const TableDef &table, const QString &where, const QVariantList &binds,
             const std::function<bool(const Record &)> &visit);
qint64 count(Database &db, const TableDef &table, const QString &where = {},
             const QVariantList &binds = {});

// Adds a row; fields the record lacks get their empty value. Throws DuplicateKeyError when a
// unique key is taken.
void insert(Database &db, const Record &record);
// Writes the given fields of the rows matching `where`; returns the number of rows changed.
int update(Database &db, const TableDef &table, const QMap<QString, QVariant> &fields,
           const QString &where, const QVariantList &binds);
int remove(Database &db, const TableDef &table, const QString &where, const QVariantList &binds);

// A key value in its stored form (text padded to the field's width).
QVariant key(const TableDef &table, const QString &field, const QVariant &value);

// Makes a table in the structure of `version` with its index tags.
void create(Database &db, const TableDef &table, int version);
// Drops and builds every index tag of a table anew.
void reindex(Database &db, const TableDef &table);

} // namespace Tables
