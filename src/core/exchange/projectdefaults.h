#pragma once

#include <QString>
#include <QStringList>

class Database;

// The defaults of new projects: free tables in the program folder's DEFAULTS folder, read back
// when a new database is made (POPNM, POPPM, POPHOL, POPTQTYP, POPTQTIT) and when a project is
// set up (POPPJ, with its logo).
namespace ProjectDefaults {

// The six tables, in the order they are saved.
const QStringList &tableNames();

// The DEFAULTS folder of a program folder as it exists (name matched without regard to letter
// case), or the path at which it is made.
QString folder(const QString &whereami);

// "Save Settings as Defaults for New Projects": each of the six tables of the project database
// is copied to its free table in DEFAULTS, replacing the one there; the company list leaves out
// the project's own record "________". Copy errors are not reported: a table that fails is
// skipped and the next one copied. True when all six were written.
bool save(Database &project, const QString &whereami);

} // namespace ProjectDefaults
