/*
 * Copies the project tables from one database into another and digests a database table by table,
 * so that the two can be compared. copyTables makes a table, fills it, then indexes it; sums
 * reduces each table to a row count and a SHA-256 checksum, and difference words the first
 * mismatch between two such lists. Copying and summing both take columns from storedFields and
 * rows by rowid, which makes the sums of source and target comparable.
 */
#include "storage/databasecopy.h"

#include "base/errors.h"
#include "storage/database.h"
#include "storage/databasedialect.h"
#include "storage/tables.h"

#include <QCryptographicHash>

namespace DatabaseCopy {

namespace {
// The fields of a table that the stored table has, in stored order.
std::vector<FieldDef> storedFields(Database &db, const TableDef &table) {
    // A stored column that the program's description lacks is left out, so it is neither copied
    // nor part of a checksum.
    std::vector<FieldDef> fields;
    for (const QString &column : db.columns(table.name))
        if (const FieldDef *f = table.field(column))
            fields.push_back(*f);
    return fields;
}

void addValue(QCryptographicHash &hash, const FieldDef &field, const QVariant &value) {
    const QVariant stored = toStorage(field, value);
    QByteArray bytes;
    switch (field.type) {
    case FieldType::General:
        bytes = stored.toByteArray();
        break;
    case FieldType::Numeric:
    case FieldType::Logical:
        bytes = QByteArray::number(stored.toLongLong());
        break;
    default:
        bytes = stored.toString().toUtf8();
        break;
    }
    // The length in front keeps neighbouring values apart: "ab" then "c" is hashed as 2:ab1:c, but
    // "a" then "bc" as 1:a2:bc.
    hash.addData(QByteArray::number(bytes.size()) + ':');
    hash.addData(bytes);
}
} // namespace

std::vector<TableSum> sums(Database &db) {
    std::vector<TableSum> result;
    for (const TableDef &table : Schema::projectTables()) {
        if (!db.tableExists(table.name))
            continue;
        const std::vector<FieldDef> fields = storedFields(db, table);
        TableSum sum{table.name};
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // Column names go in first, so even two empty tables differ in checksum when their columns
        // do.
        for (const FieldDef &f : fields)
            hash.addData(f.name.toUtf8() + ',');
        Tables::forEach(db, table, QStringLiteral("ORDER BY rowid"), {}, [&](const Record &r) {
            ++sum.rows;
            for (const FieldDef &f : fields)
                addValue(hash, f, r.value(f.name));
            return true;
        });
        sum.checksum = hash.result().toHex();
        result.push_back(sum);
    }
    return result;
}

void copyTables(Database &from, Database &to, const std::function<void()> &working) {
    qint64 rows = 0;
    for (const TableDef &table : Schema::projectTables()) {
        if (!from.tableExists(table.name))
            continue;
        const std::vector<FieldDef> fields = storedFields(from, table);
        // Earlier tables of the loop may already be made and filled when this throws; undoing them
        // is left to the caller's transaction.
        if (to.tableExists(table.name))
            throw TollivantError(
                5, QStringLiteral("The target already holds a table %1").arg(table.name));
        to.exec(Schema::createTableSql(table, fields, dialectOf(to)));
        Tables::forEach(from, table, QStringLiteral("ORDER BY rowid"), {}, [&](const Record &r) {
            Tables::insert(to, r);
            // The count runs on across tables: with 600 rows in the first and 700 in the second,
            // the one call comes at the 400th row of the second.
            if (working && ++rows % 1000 == 0)
                working();
            return true;
        });
        for (const QString &sql : Schema::createIndexSql(table, dialectOf(to)))
            to.exec(sql);
    }
}

QString difference(const std::vector<TableSum> &original, const std::vector<TableSum> &copy) {
    // Equal sizes are what make copy[i] valid in the loop below.
    if (original.size() != copy.size())
        return QStringLiteral("The copy holds %1 tables, the project %2.")
            .arg(copy.size())
            .arg(original.size());
    for (size_t i = 0; i < original.size(); ++i) {
        const TableSum &a = original[i];
        const TableSum &b = copy[i];
        if (a.table != b.table)
            return QStringLiteral("The copy lacks the table %1.").arg(a.table);
        if (a.rows != b.rows)
            return QStringLiteral("The copy of %1 holds %2 rows, the project %3.")
                .arg(a.table)
                .arg(b.rows)
                .arg(a.rows);
        if (a.checksum != b.checksum)
            return QStringLiteral("The copy of %1 differs from the project.").arg(a.table);
    }
    return {};
}

} // namespace DatabaseCopy
