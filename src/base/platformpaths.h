#pragma once

#include <QString>
#include <QStringList>

struct SharedValues;

// Where the program finds its folders on this platform. Every folder returned is in the
// platform's form and ends with its separator.

// Where an installation keeps its own files.
struct ProgramPlaces {
    // The program folder (`whereami`): the settings file, DEFAULTS and Templates.
    QString programFolder;
    // The folder below which new projects go: the start-up `datalocation` and `base_path`.
    QString projectsFolder;
    // The folder whose read-only DEFAULTS and Templates seed the program folder of an installed
    // program; empty when the program is not installed.
    QString seedFolder;
    bool installed = false;
};

// The places of a program file in `executableFolder`:
// - TOLLIVANT_HOME set: that folder holds everything.
// - installed, that is the program file's folder cannot be written or sits in an installed
//   layout (<prefix>/bin/ beside <prefix>/lib/tollivant/ or <prefix>/share/tollivant/): the
//   program folder is the per-user configuration folder <XDG config>/Tollivant/, new projects go
//   below <XDG data>/Tollivant/QryData/, and the seeds are <prefix>/share/tollivant/, or the
//   program file's folder itself when there is no shared folder.
// - otherwise (a build or a copy in a folder of its own) the program file's folder holds
//   everything.
ProgramPlaces programPlacesFor(const QString &executableFolder);
// The places of this program file.
ProgramPlaces programPlaces();

// The program folder (`whereami`) of this program file, as programPlaces() gives it.
QString programFolder();

// The start-up `base_path` that goes with a program folder: the projects folder of this
// program file when `whereami` is its program folder, else {whereami}QryData/.
QString projectsFolderFor(const QString &whereami);

// The folders where a program that comes with Tollivant (the archiver) is looked for when the
// program folder has none: the program file's own folder when installed, then
// <prefix>/lib/tollivant/.
QStringList shippedProgramFoldersFor(const QString &executableFolder);
QStringList shippedProgramFolders();

// For an installed program: makes the program folder when missing and copies the seeds' DEFAULTS
// and Templates folders into it, each only while the program folder has no such folder yet (the
// first start of each user), so that a user's own changes are never overwritten. A folder is
// copied whole into a new folder beside and then renamed, so that a failed copy leaves nothing
// half done for the next start. False when the program folder cannot be made or a copy fails.
bool seedProgramFolder(const ProgramPlaces &places);

// The built-in workstation folder: <per-user application data>/WorkStation/. The per-user folder
// follows the application's name, so the program sets it ("Tollivant") before asking.
QString defaultWorkstationFolder();

// The folder for work tables and other temporary files: <system temp>/Tollivant-<user name>/.
QString tempFolder();

// Makes the temporary folder, readable by its owner only, when missing. False when it cannot be
// made, or when it already exists and is a symbolic link or belongs to another user, so that
// nobody else can see or plant the work files.
bool prepareTempFolder(const QString &folder);

// The Windows folder (`windir`): WINDIR with a separator, or empty when WINDIR is not set.
QString windowsFolder();

// The single-instance file: <per-user runtime folder>/Tollivant.HDL, or in `tempdir` when the
// platform has no runtime folder.
QString instanceFilePath(const QString &tempdir);

// The user's home folder, the start-up value of export_path, import_path and graph_path.
QString homeFolder();

// Tenths of seconds since midnight, the start-up value of `lastclickt`.
qint64 tenthsSinceMidnight();

// Gives the start-up values that depend on the platform: whereami, windir, inifile, doclocation
// (only while docdefault is true, that is without -P), tempdir, datalocation and base_path
// (the projects folder: {whereami}QryData/ unless installed), export_path, import_path,
// graph_path and lastclickt.
void fillStartupValues(SharedValues &values);

// Moves an old settings file {windir}Tollivant.INI into the program folder: its content replaces
// {inifile} and the old file is deleted. Does nothing when windir is empty or there is no old
// file. The old file is deleted only once the new one is written. True when a file was moved.
bool moveOldSettingsFile(const SharedValues &values);
