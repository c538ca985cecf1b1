#pragma once

#include "storage/database.h"
#include "storage/record.h"

#include <QList>
#include <QMap>
#include <functional>
#include <optional>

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

// What a guarded update found: the row as read still there and written, changed by another
// connection meanwhile, or gone.
enum class GuardResult { Saved, Changed, Deleted };
struct GuardedUpdate {
    GuardResult result = GuardResult::Saved;
    // The row as it is stored now (after the write when Saved); empty when Deleted.
    std::optional<Record> current;
};
// The write of an edit that must not overwrite unseen work of another user: `before` holds the
// fields an editor showed, as they were read when editing began; `after` the values it would
// store. In one transaction (a savepoint inside the caller's), the row `where` selects (the first
// when several do) is read; when one of the fields of `before` now holds neither its value in
// `before` nor the one `after` gives it, nothing is written and the result is Changed. Otherwise
// only the fields of `after` whose stored form differs from `before` are written (to the rows
// `where` selects), so a field the editor did not change keeps what another user stored in it.
GuardedUpdate updateIfUnchanged(Database &db, const TableDef &table, const QString &where,
                                const QVariantList &binds, const QMap<QString, QVariant> &before,
                                const QMap<QString, QVariant> &after);
// The values of some fields of a row, for `before` and `after` of updateIfUnchanged.
QMap<QString, QVariant> fieldsOf(const Record &row, const QStringList &fields);
// The fields of `edited` whose stored form differs from that of the same field in `original`:
// what an editor changed of the values it first showed.
QMap<QString, QVariant> changedFields(const TableDef &table,
                                      const QMap<QString, QVariant> &original,
                                      const QMap<QString, QVariant> &edited);

// A key value in its stored form (text padded to the field's width).
QVariant key(const TableDef &table, const QString &field, const QVariant &value);

// Makes a table in the structure of `version` with its index tags; a table that a later
// structure added is not made.
void create(Database &db, const TableDef &table, int version);
// Drops and builds every index tag of a table anew.
void reindex(Database &db, const TableDef &table);

} // namespace Tables
