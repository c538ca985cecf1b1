#pragma once

#include "storage/schema.h"

#include <QString>
#include <QStringList>
#include <functional>

class AppContext;
class Database;
struct SharedValues;

// Giving the project a new number: the number fields of every table of the project database,
// the data folder's name when it is named after the old number, and this workstation's list of
// project databases.
namespace ProjectNumberChange {

constexpr int numberWidth = Schema::projectNoWidth;

enum class Refusal {
    None,
    SameNumber, // "Current and New Project Numbers are the same!"
    NoDatabase  // "{systemname} Database Does Not Exist"
};

// The checks before the change is confirmed; numbers are compared over their 10 characters.
Refusal check(const SharedValues &sv, const QString &newNumber);

// Sets the text fields JOBNO and PROJECTNO of every table of the database (POPPJ.PROJECTNO in
// the tables of a project) to the new number in every row, in one transaction: after a failure
// every table still has the old number. The tables are taken from the database's own catalogue,
// read whole before anything is changed; `progress` is told each table's name before it is
// handled. Returns the tables that have such a field.
QStringList rewriteNumbers(Database &db, const QString &newNumber,
                           const std::function<void(const QString &)> &progress = {});

// The rename of the data folder that goes with a new number.
struct FolderMove {
    bool offered = false;
    QString oldPath; // the data folder as `datalocation` has it
    QString newPath; // the same with every occurrence of the old number replaced
};
// Offered only when the old number (trimmed) occurs in `datalocation` with its letter case, the
// new number (trimmed) does not occur in the data folder's name in upper case, no folder of the
// new name exists yet and the old folder does.
FolderMove proposeMove(const QString &datalocation, const QString &oldNumber,
                       const QString &newNumber);

enum class MoveOutcome {
    Moved,             // folder renamed and this workstation's list repointed
    InUse,             // another copy of the program has the project open: nothing renamed
    FolderNotWritable, // the data folder cannot be written: nothing renamed
    RenameFailed,      // the file system refused the rename
    NoDatabase,        // renamed, but no database container is found under the new name
    ListUnchanged,     // renamed, but the workstation list could not be opened
};

// Renames the data folder and repoints every row of this workstation's list whose path begins
// with the old folder. The project database is closed first and the project taken to itself,
// so the folder is renamed only while no copy of the program (this one included) holds
// anything of it open.
MoveOutcome moveFolder(AppContext &context, const FolderMove &move);

} // namespace ProjectNumberChange
