#pragma once

#include <QString>

struct SharedValues;

// Where the program finds its folders on this platform. Every folder returned is in the
// platform's form and ends with its separator.

// The program folder (`whereami`): the folder named by the environment variable TOLLIVANT_HOME,
// else the folder of the program file.
QString programFolder();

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
// ({whereami}QryData/), export_path, import_path, graph_path and lastclickt.
void fillStartupValues(SharedValues &values);

// Moves an old settings file {windir}Tollivant.INI into the program folder: its content replaces
// {inifile} and the old file is deleted. Does nothing when windir is empty or there is no old
// file. The old file is deleted only once the new one is written. True when a file was moved.
bool moveOldSettingsFile(const SharedValues &values);
