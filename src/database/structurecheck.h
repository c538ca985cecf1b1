#pragma once

#include <QString>

class Database;

// The structure version that a project database records in its version row.
namespace StructureCheck {
// The version row's text without trailing blanks; empty when there is none.
QString databaseVersion(Database &db);
// True when the version row is missing or differs from the program's version.
bool needsUpgrade(Database &db, const QString &programVersion);
} // namespace StructureCheck
