/*
 * Keeps single tables in database files of their own. Both write and copyFrom hand writeWith a
 * callback that inserts the rows and returns their number; writeWith runs it in a transaction on a
 * temporary file, then renames that file over the target. Reading opens the file read-only and
 * passes the rows on in rowid order, and read merely collects what forEach visits.
 */
#include "storage/freetable.h"

#include "base/errors.h"
#include "base/pathprocs.h"
#include "storage/database.h"
#include "storage/tables.h"

#include <QFile>
#include <QFileInfo>

#include <climits>
#include <filesystem>
#include <system_error>

namespace FreeTable {

namespace {
// Builds the new file beside the old one and puts it in place once complete.
qint64 writeWith(const QString &path, const TableDef &table,
                 const std::function<qint64(Database &)> &fill) {
    const QString target = fileSystemPath(path);
    const QString part = target + QStringLiteral(".part");
    // Clears what an interrupted write may have left, so that the table is created in a new file.
    QFile::remove(part);
    qint64 written = 0;
    try {
        // The connection lives only inside the try block: it is gone before the rename, and before
        // the handler removes the file, which Windows may refuse while a file is open.
        auto db = Database::open(part, Database::Mode::ReadWriteCreate);
        db->exec(Schema::createTableSql(table, INT_MAX));
        Transaction t(*db);
        written = fill(*db);
        t.commit();
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    std::error_code error;
    // This rename replaces an existing target, which QFile::rename would refuse to do. With the
    // error code it reports failure without throwing, so the part file can be removed first.
    std::filesystem::rename(std::filesystem::path(part.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), error);
    if (error) {
        QFile::remove(part);
        throw TollivantError(error.value(), QString::fromLocal8Bit(error.message().c_str()),
                             QStringLiteral("rename %1").arg(target));
    }
    return written;
}
} // namespace

QString fileName(const TableDef &table) {
    return table.name + QStringLiteral(".DBF");
}

QString find(const QString &folder, const TableDef &table) {
    if (folder.isEmpty())
        return {};
    const QString path = findEntryNoCase(folder, fileName(table));
    // Turns away a folder that bears the table's file name.
    return QFileInfo(path).isFile() ? path : QString();
}

void forEach(const QString &path, const TableDef &table,
             const std::function<bool(const Record &)> &visit) {
    auto db = Database::open(fileSystemPath(path), Database::Mode::ReadOnly);
    if (!db->tableExists(table.name))
        throw TollivantError(3, QStringLiteral("%1 holds no table %2").arg(path, table.name));
    Tables::forEach(*db, table, QStringLiteral("ORDER BY rowid"), {}, visit);
}

QList<Record> read(const QString &path, const TableDef &table) {
    QList<Record> rows;
    forEach(path, table, [&rows](const Record &r) {
        rows.append(r);
        return true;
    });
    return rows;
}

void write(const QString &path, const TableDef &table, const QList<Record> &rows) {
    writeWith(path, table, [&](Database &db) {
        for (const Record &r : rows) {
            // Each row is rebuilt on the target's description, because the given records may carry
            // fields that this table lacks.
            Record row(table);
            for (auto it = r.values().begin(); it != r.values().end(); ++it)
                if (table.field(it.key()))
                    row.set(it.key(), it.value());
            Tables::insert(db, row);
        }
        return qint64(rows.size());
    });
}

qint64 copyFrom(Database &source, const TableDef &table, const QString &path, const QString &where,
                const QVariantList &binds) {
    return writeWith(path, table, [&](Database &db) {
        qint64 n = 0;
        // Rows are read through the same description that made the new table, so they go in
        // unchanged.
        Tables::forEach(source, table, where, binds, [&](const Record &r) {
            Tables::insert(db, r);
            ++n;
            return true;
        });
        return n;
    });
}

} // namespace FreeTable
