#pragma once

#include <QString>
#include <functional>

class AppContext;

// Restoring a project's data folder from its archive in a backup folder. The database files of
// the data folder are not deleted before the archiver runs: they are moved into the restore's
// working folder inside the data folder (RestoreFolder) and kept there until the extraction has
// produced a database that opens. When it has not, whatever the extraction left under those
// names is removed, the kept files come back and the user is told. A restore that is killed on
// the way is finished or undone by the put-right of the data folder at the next start
// (DataFolderRecovery). After a restore, good or not, the program ends, so that it starts again
// clean.
namespace Restore {

enum class Outcome {
    SamePath,             // refused: the backup folder is the data folder or below it
    DatabaseInBackupPath, // refused: the backup folder holds a project database
    NoBackupFile,         // refused: the archive is not in the backup folder
    NotConfirmed,         // the user said No
    InUse,                // refused: another copy of the program has the project open
    FolderNotWritable,    // refused: the data folder cannot be written
};

// "Restore Data". Returns only when refused or not confirmed; otherwise the restore runs,
// `message` gets "Restore Completed" (or "Restore Unsuccessful"), the user is told that the
// program must be started again, and the program ends.
Outcome run(AppContext &context, const QString &backupFolder,
            const std::function<void(const QString &)> &message);

} // namespace Restore
