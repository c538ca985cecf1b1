#pragma once

#include "storage/record.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>

class Database;

// A free table: one table of a project kept on its own outside a project database, as the
// default data of new projects (the program folder's DEFAULTS) and the exchange files are. Each
// is a file "<TABLE>.DBF" holding that one table under its own name.
//
// Rows are read by field name through the program's description of the table, so a file of
// another structure version works: fields the file has and the table lacks are dropped, fields
// the table has and the file lacks are empty. A file is written in the program's current
// structure and put in place only once complete, so a failed write leaves an existing file as
// it was.
namespace FreeTable {

// "POPNM.DBF" for POPNM.
QString fileName(const TableDef &table);
// The table's free file in a folder, its name matched without regard to letter case; empty
// when there is none.
QString find(const QString &folder, const TableDef &table);

// Calls `visit` for each row in the order the rows were written; `visit` returns false to
// stop. Throws TollivantError when the file cannot be read or holds no such table.
void forEach(const QString &path, const TableDef &table,
             const std::function<bool(const Record &)> &visit);
QList<Record> read(const QString &path, const TableDef &table);

// Writes the rows as the table's free file at `path`, replacing any file there.
void write(const QString &path, const TableDef &table, const QList<Record> &rows);
// Copies the rows of a table of a database (those matching `where`) to a free file at `path`,
// replacing any file there. Returns the number of rows written.
qint64 copyFrom(Database &db, const TableDef &table, const QString &path, const QString &where = {},
                const QVariantList &binds = {});

} // namespace FreeTable
