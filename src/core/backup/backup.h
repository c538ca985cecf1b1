#pragma once

#include "core/recovery/runfolder.h"

#include <QString>

class AppContext;
struct SharedValues;

// Backing a project's data folder up into one archive through the archiver, and what the restore
// shares with it: the archive's name, the folder checks and the refusal texts.
//
// The archive is made from a staging copy of the data folder: a hidden folder inside it holding a
// snapshot of the project database, taken with SQLite's online backup so that it is complete and
// consistent even while another copy of the program writes to the project, and links to (or
// copies of) every other file. The database's journal, the lock files and earlier archives stay
// out. The archiver then reads files that nothing changes while it works.
namespace Backup {

enum class Outcome {
    SamePath,             // refused: the backup folder is the data folder or below it
    DatabaseInBackupPath, // refused: the backup folder holds a project database
    Completed,            // the archive reached the backup folder
    Unsuccessful,         // it did not
};

// "{project}(Tollivant).ZIP" for the project number without trailing blanks. A separator in the
// number becomes '_' so that the name stays one file name.
QString archiveName(const QString &project);
// The name the archiver writes into the data folder: the same with ".zip".
QString workingArchiveName(const QString &project);

// The folder as the steps use it: trailing blanks dropped, in upper case on Windows (on other
// systems letter case tells folders apart and is kept), ending with a separator; empty stays
// empty.
QString backupFolder(const QString &typed);

// The refusal of a backup or restore folder, checked in this order; Completed when there is
// none. An empty folder stands for the current folder, the data folder, and so is refused for
// the database it holds.
Outcome refusal(const QString &backupFolder, const QString &dataFolder);
// "Current and Back-Up Paths are the same!" / "{systemname} Database Exists in Back-Up Path".
QString refusalText(Outcome outcome, const SharedValues &sv);
// Shows the refusal (title "Error", warning icon); true when there was one.
bool refuse(AppContext &context, const QString &backupFolder);

// Deletes every entry of the folder whose name is `name` without regard to letter case.
void removeNoCase(const QString &folder, const QString &name);

// Copies the database `source` with SQLite's online backup into a new file `target` in one
// consistent state; writers of other connections wait while the pages are read. Throws
// TollivantError when it cannot be done.
void snapshotDatabase(const QString &source, const QString &target);

// Builds the staging copy of `dataFolder` in `stagingFolder` (made anew): the database snapshot
// under the container's name, every other file and folder linked or copied, leaving out the
// database's journal, lock files, working folders and the project's archives. Throws
// TollivantError when it cannot be built.
void stageDataFolder(const QString &dataFolder, const QString &stagingFolder,
                     const QString &project);

// The name under which the backup script copies the archive into the backup folder, before the
// copy is checked and renamed: "{project}(Tollivant).ZIP.{id}.tmp", `id` that of the backup's
// working folder.
QString copyName(const QString &project, const QString &id);

// True when `copy` is a whole archive of a project (it lists the database container) with the
// same content as the archive `made` it was copied from.
bool copyIsWhole(const QString &copy, const QString &made);

// "Back-Up Data": the refusals, then the archive is made and copied to the backup folder by the
// backup script, `export_path` becomes the backup folder and the settings file is rewritten.
// The copy arrives under a temporary name and takes the archive's name only once it is checked,
// so an earlier backup in the folder is replaced only by a whole new one and stays when the
// backup fails. A completed backup records today's date as the project's last backup (when the
// project has its "0"/"BK" row).
//
// The backup works in a RunFolder inside the data folder: the staging copy in its "data"
// folder, and a note of the copy's temporary path, so that the put-right of the data folder
// removes both when the backup was killed.
Outcome run(AppContext &context, const QString &backupFolder);

// Names of the hidden working folders inside a data folder.
inline const QString &stagingPrefix = WorkingFolders::backupPrefix;
inline const QString &asidePrefix = WorkingFolders::restorePrefix;

} // namespace Backup
