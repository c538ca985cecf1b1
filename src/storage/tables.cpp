/*
 * Moves Record values between memory and the tables that a TableDef describes. Reads and inserts
 * use just the columns that both the database and the definition have, so a table of an earlier
 * structure still works. Values pass through toStorage on the way in and fromStorage on the way
 * out, and comparisons are made on the stored form. The WHERE text goes into the statement as it
 * is given, with its values bound separately.
 */
#include "storage/tables.h"

#include "base/errors.h"
#include "storage/databasedialect.h"

#include <QMap>

namespace Tables {

namespace {
// The two lists run in parallel: entry i of both belongs to result column i of the SELECT.
struct ColumnMap {
    QStringList names;
    std::vector<const FieldDef *> fields;
};

// Follows the database's column order and skips columns the definition does not know.
ColumnMap storedColumns(Database &db, const TableDef &table) {
    ColumnMap map;
    for (const QString &column : db.columns(table.name)) {
        if (const FieldDef *f = table.field(column)) {
            map.names << Schema::quoted(f->name);
            map.fields.push_back(f);
        }
    }
    // Without this check a table with no known column would give a SELECT with an empty column
    // list.
    if (map.fields.empty())
        throw TollivantError(3, QStringLiteral("Table %1 is not available").arg(table.name));
    return map;
}

// Must get the same map that built the SELECT, because columns are matched by position. Fields the
// table does not store yet are left unset in the record.
Record readRow(const TableDef &table, const ColumnMap &map, const Statement &st) {
    Record r(table);
    for (size_t i = 0; i < map.fields.size(); ++i)
        r.set(map.fields[i]->name, fromStorage(*map.fields[i], st.column(int(i))));
    return r;
}
} // namespace

// Hands over one row at a time while the statement is still open, and stops at the first false
// from visit. The where text stands last in the statement, so it can also carry an ORDER BY.
void forEach(Database &db, const TableDef &table, const QString &where, const QVariantList &binds,
             const std::function<bool(const Record &)> &visit) {
    const ColumnMap map = storedColumns(db, table);
    Statement st = db.prepare(QStringLiteral("SELECT %1 FROM %2 %3")
                                  .arg(map.names.join(u", "), Schema::quoted(table.name), where));
    st.bindAll(binds);
    while (st.step())
        if (!visit(readRow(table, map, st)))
            break;
}

QList<Record> select(Database &db, const TableDef &table, const QString &where,
                     const QVariantList &binds) {
    QList<Record> rows;
    forEach(db, table, where, binds, [&](const Record &r) {
        rows.append(r);
        return true;
    });
    return rows;
}

// Because LIMIT 1 is appended, where may end in an ORDER BY but must not bring a LIMIT of its own.
std::optional<Record> selectOne(Database &db, const TableDef &table, const QString &where,
                                const QVariantList &binds) {
    std::optional<Record> row;
    forEach(db, table, where + QStringLiteral(" LIMIT 1"), binds, [&](const Record &r) {
        row = r;
        return false;
    });
    return row;
}

qint64 count(Database &db, const TableDef &table, const QString &where, const QVariantList &binds) {
    return db
        .scalar(QStringLiteral("SELECT count(*) FROM %1 %2").arg(Schema::quoted(table.name), where),
                binds)
        .toLongLong();
}

// The record must have been made for a table, as its table pointer is dereferenced unchecked. A
// value for a column the database lacks is dropped without an error.
void insert(Database &db, const Record &record) {
    const TableDef &table = *record.table();
    QStringList names;
    QStringList marks;
    QVariantList values;
    for (const QString &column : db.columns(table.name)) {
        const FieldDef *f = table.field(column);
        if (!f)
            continue;
        names << Schema::quoted(f->name);
        marks << QStringLiteral("?");
        // A field that was not set is written with its empty stored value instead of being left
        // out of the INSERT.
        values << (record.has(f->name) ? toStorage(*f, record.value(f->name))
                                       : Schema::emptyStorage(*f));
    }
    db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(Schema::quoted(table.name), names.join(u", "), marks.join(u", ")),
               values);
}

// Returns the count that execute gives, or 0 without running anything when none of the fields is
// stored. An empty where changes every row, which the upgrade uses to fill a label.
int update(Database &db, const TableDef &table, const QMap<QString, QVariant> &fields,
           const QString &where, const QVariantList &binds) {
    const QStringList &stored = db.columns(table.name);
    QStringList sets;
    QVariantList values;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const FieldDef &f = table.requireField(it.key());
        if (!stored.contains(f.name))
            continue;
        sets << Schema::quoted(f.name) + QStringLiteral(" = ?");
        values << toStorage(f, it.value());
    }
    if (sets.isEmpty())
        return 0;
    // The SET placeholders come before those of where, so the binds must follow in that order:
    // setting DESCRIP by DESIGNATOR and CODE binds the new text first, then the two keys.
    values << binds;
    return db.execute(QStringLiteral("UPDATE %1 SET %2 %3")
                          .arg(Schema::quoted(table.name), sets.join(u", "), where),
                      values);
}

// With an empty where this empties the table.
int remove(Database &db, const TableDef &table, const QString &where, const QVariantList &binds) {
    return db.execute(QStringLiteral("DELETE FROM %1 %2").arg(Schema::quoted(table.name), where),
                      binds);
}

// Saves an edit only if the row still holds what the editor started from. The row is read again
// inside the transaction and each field of before is compared; fields outside before are not
// checked. The early returns skip the commit, as nothing has been written by then.
GuardedUpdate updateIfUnchanged(Database &db, const TableDef &table, const QString &where,
                                const QVariantList &binds, const QMap<QString, QVariant> &before,
                                const QMap<QString, QVariant> &after) {
    Transaction transaction(db);
    std::optional<Record> current = selectOne(db, table, where, binds);
    if (!current)
        return {GuardResult::Deleted, std::nullopt};
    const QMap<QString, QVariant> changes = changedFields(table, before, after);
    for (auto it = before.begin(); it != before.end(); ++it) {
        const FieldDef &f = table.requireField(it.key());
        const QVariant now = toStorage(f, current->value(f.name));
        if (now == toStorage(f, *it))
            continue;
        // A field that someone else has already set to the same new value is no conflict. With
        // before 10 and after 20, a stored 10 or 20 goes on to the save, while 15 returns Changed
        // with the current row.
        if (const auto mine = changes.constFind(f.name);
            mine != changes.end() && now == toStorage(f, *mine))
            continue;
        return {GuardResult::Changed, current};
    }
    if (!changes.isEmpty())
        update(db, table, changes, where, binds);
    transaction.commit();
    // Passing the values through storage form and back gives the caller the row as a new read
    // would return it.
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        const FieldDef &f = table.requireField(it.key());
        current->set(f.name, fromStorage(f, toStorage(f, *it)));
    }
    return {GuardResult::Saved, current};
}

// A field missing from original counts as changed; one missing from edited is left alone. The
// result keeps the values as edited, and update converts them later.
QMap<QString, QVariant> changedFields(const TableDef &table,
                                      const QMap<QString, QVariant> &original,
                                      const QMap<QString, QVariant> &edited) {
    // Values are compared in their stored form: a Char field typed without its padding is the
    // same as the padded text read.
    QMap<QString, QVariant> changes;
    for (auto it = edited.begin(); it != edited.end(); ++it) {
        const FieldDef &f = table.requireField(it.key());
        const auto was = original.constFind(f.name);
        if (was == original.end() || toStorage(f, *was) != toStorage(f, *it))
            changes.insert(f.name, *it);
    }
    return changes;
}

// Upper-case keys matter because changedFields looks up the earlier value by the definition's
// field name, and a key in another case would be missed.
QMap<QString, QVariant> fieldsOf(const Record &row, const QStringList &fields) {
    QMap<QString, QVariant> values;
    for (const QString &field : fields)
        values.insert(field.toUpper(), row.value(field));
    return values;
}

// Uses the same conversion as insert and update, so a bound key equals the column's stored value.
QVariant key(const TableDef &table, const QString &field, const QVariant &value) {
    return toStorage(table.requireField(field), value);
}

// Does nothing for a table that the given version does not have yet. It opens no transaction
// itself; its callers hold one, so a table is not left without its indexes.
void create(Database &db, const TableDef &table, int version) {
    if (!table.existsAt(version))
        return;
    db.exec(Schema::createTableSql(table, version, dialectOf(db)));
    for (const QString &sql : Schema::createIndexSql(table, dialectOf(db)))
        db.exec(sql);
}

// Rows that repeat a unique key must be out of the way first, or creating that index fails;
// handleTable mends them beforehand in the same transaction. IF EXISTS lets a table that has lost
// an index get it back.
void reindex(Database &db, const TableDef &table) {
    for (const IndexDef &index : table.indexes)
        db.exec(QStringLiteral("DROP INDEX IF EXISTS %1")
                    .arg(Schema::quoted(Schema::indexName(table, index))));
    for (const QString &sql : Schema::createIndexSql(table, dialectOf(db)))
        db.exec(sql);
}

} // namespace Tables
