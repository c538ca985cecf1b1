#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The scripts that back up and restore a data folder through the archiver. Each is written line
// by line in the order the user sees it run, and run by the command interpreter in a window that
// answers its pauses. Every path is quoted so that no character of it (quotes, `$`, backticks,
// `;`, blanks) can change what the command does.
//
// The shell form (every system but Windows) is run by /bin/sh; the command form (Windows) by
// cmd.exe. Both have the same lines in the same order:
//
//   backup                              restore
//   1 echo off                          1 echo off
//   2 "** Zipping Up Data **"           2 "** Copying Data **"
//   3 archiver -a ARCHIVE FOLDER        3 copy BACKUP ARCHIVE
//   4 "*** Insert Removable Disc ..."   4 archiver -e -p ARCHIVE FOLDER
//   5 pause                             5 "*** Done ***"
//   6 copy ARCHIVE BACKUP               6 pause
//   7 "*** Done ***"
//   8 pause
namespace BackupScript {

enum class Dialect { Shell, Command };
// The form this system's command interpreter runs.
Dialect nativeDialect();

// "BACKIT.sh" / "RESTIT.sh" ("BACKIT.BAT" / "RESTIT.BAT" in the command form).
QString backupFileName(Dialect dialect = nativeDialect());
QString restoreFileName(Dialect dialect = nativeDialect());

// A path as one quoted item of a command line.
QString quotePath(const QString &path, Dialect dialect = nativeDialect());

QStringList backupLines(const QString &archiver, const QString &archive, const QString &folder,
                        const QString &copyTarget, Dialect dialect = nativeDialect());
QStringList restoreLines(const QString &source, const QString &archive, const QString &archiver,
                         const QString &folder, Dialect dialect = nativeDialect());

// The file content: the lines separated by the dialect's line break, none after the last.
QByteArray content(const QStringList &lines, Dialect dialect = nativeDialect());
// Writes the script to `path`, replacing an older one; false when it could not be written.
bool write(const QString &path, const QStringList &lines, Dialect dialect = nativeDialect());

} // namespace BackupScript
