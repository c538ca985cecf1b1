#pragma once

#include <QString>

class Database;

// The structure version that a project database records in its version row, and the checks
// made each time the main loop opens a database.
namespace StructureCheck {
// The version row's text without trailing blanks; empty when there is none.
QString databaseVersion(Database &db);
// True when the version row is missing or differs from the program's version.
bool needsUpgrade(Database &db, const QString &programVersion);

// Whether the container of a data folder can be used as a project database.
struct Inspection {
    // ServerFailure: the server a connection file names cannot be reached, refuses the login or
    // lacks the schema (detail tells which).
    enum class Problem { None, Missing, NotADatabase, Damaged, NotAProject, ServerFailure };
    Problem problem = Problem::None;
    // What was found wrong, for the message.
    QString detail;
    bool usable() const { return problem == Problem::None; }
};
// Looks at the folder's Tollivant.DBC without changing it: a file that is not an SQLite database
// (a text file, an empty file), one that is cut short or damaged, or one without the tables of a
// project database is not usable. Nothing is ever written to a file that is not a database. A
// database left with an unfinished write (its journal beside it) is first brought back to its
// last complete state, as opening it would.
Inspection inspect(const QString &folder);

// The message for an unusable database, naming the folder.
QString refusalText(const QString &systemname, const QString &folder, const Inspection &found);

} // namespace StructureCheck
