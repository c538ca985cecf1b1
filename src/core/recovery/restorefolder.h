#pragma once

#include <QString>
#include <QStringList>

// What a restore keeps in its working folder (a RunFolder named ".Tollivant-restore-*" inside
// the data folder) and how the kept files go back.
//
// Before it moves anything the restore writes the list of the data folder's database files into
// the working folder; it then moves them there, runs the extraction, and, once the extracted
// database opens and passes its check, writes the completion mark. From that mark on the
// restore has completed and the kept files are only waste; before it they are the project.
namespace RestoreFolder {

// True for the files of a data folder that the restore replaces: the tables, indexes, memo
// files, database container and their backups ("*.DB*", "*.CDX", "*.DC*", "*.FP*", "*.TB*",
// "*.BAK", without regard to letter case). Lock files are not among them.
bool isDatabaseFile(const QString &fileName);

// The database files of a folder (top level only), by file name.
QStringList databaseFiles(const QString &folder);

// True when the folder holds a project database that opens, passes its quick check and reads
// as one.
bool databaseOpens(const QString &dataFolder);

enum class Stage {
    Empty,     // no list and no kept file: nothing was moved
    Kept,      // the list is written: the kept files are the project until the mark is written
    Completed, // the completion mark is written
    Unlisted,  // kept files but no list: left by an earlier version of the program
};
Stage stageOf(const QString &folder);

// Each writes its file whole or not at all; false when it could not be written.
bool writeList(const QString &folder, const QStringList &databaseFiles);
bool markCompleted(const QString &folder);

// The folder's own files in the order they go when it is removed (RunFolder::remove): the list
// before the completion mark, so that a folder half removed still tells a completed restore.
QStringList ownFiles();

// The database files kept in the folder, by file name.
QStringList keptFiles(const QString &folder);

// Puts the kept files back into the data folder. The database files the extraction left there go
// first: those of the kept names and, when the list is written, those not on it. A data folder
// file on the list that was never moved stays. True when every kept file is back (the working
// folder then holds only its own files).
bool putBack(const QString &folder, const QString &dataFolder);

} // namespace RestoreFolder
