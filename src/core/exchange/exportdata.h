#pragma once

#include "core/exchange/exchangefiles.h"

#include <QString>
#include <functional>

class AppContext;
class Database;
struct TableDef;

// Export of a project's base data into an exchange folder: each chosen group's tables are
// written as free tables with the fields the project's tables have, read shared so that other
// workstations go on working.
namespace ExportData {

enum class Refusal {
    None,
    SamePaths,       // "Current and Export Paths are the same!"
    DatabaseInFolder // "{systemname} Database Exists in Export Path"
};

// The checks on the folder in the box (trailing blanks ignored). An empty box stands for the
// data folder, which holds a database.
Refusal check(const QString &folder, const QString &dataFolder);

// Writes the exchange file of one table into `folder`: every row (for POPPM every row but the
// version row) with the fields, types and order of the stored table, replacing a file of the
// same name. When the write fails, an earlier file of that name is removed, so that the folder
// never passes an old file off as the new one. True when the file is in the folder afterwards.
bool exportTable(Database &db, const TableDef &table, const QString &folder);

// The message line text shown while a group is exported.
QString progressText(ExchangeFiles::Group group);
// The message shown when a table's file is not in the folder after its export.
QString failureText(const QString &table);

// "Export Data": refuses the folder with the messages above or exports each chosen group in
// order, showing each failed table's message; then `export_path` takes the folder and the
// settings file is rewritten. `progress` gets the message line texts, "Export Completed" last.
// Failures while copying are not reported beyond the failure messages.
Refusal run(AppContext &context, const QString &folder, const QList<ExchangeFiles::Group> &chosen,
            const std::function<void(const QString &)> &progress);

} // namespace ExportData
