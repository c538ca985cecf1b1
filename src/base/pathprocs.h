#pragma once

#include <QString>

class QSaveFile;
class Ui;

// Small routines for file and folder names shared by many screens.
//
// Names may use `\` or `/` as separators, on every platform. A colon counts only as the colon of
// a drive, that is as the second character after a letter ("S:"), so that a colon inside a file
// name on a system without drives does not cut the name. Folder values end with a separator.
//
// Routines that touch the file system turn `\` into `/` first on systems whose separator is `/`:
// a backslash in a name is always taken as a separator.

// MYFILE: true when the name is not empty and names at least one existing file; the name may hold
// the wildcards `*` and `?`. Folders and hidden files do not count. The file name is matched
// without regard to letter case.
bool myFile(const QString &name);

// MYFULLPATH: the part up to and including the last separator or drive colon; empty when none.
QString myFullPath(const QString &name);

// MYPATHABOVE: like myFullPath, but the search starts at the second-last character, so that a
// folder ending in a separator yields the folder above it and a file name yields its folder.
QString myPathAbove(const QString &path);

// MYVOLNAME: the drive ("S:") of a name. A name without a drive yields the current drive on
// Windows and the empty text elsewhere, where there are no drives.
QString myVolName(const QString &name);

// COPY_FILE: makes the target's folder (with any folders above it) when missing, copies the source
// over any existing target and returns myFile() of the target. The target is replaced only once
// the whole copy is written, so a failed copy leaves an existing target as it was; a failed copy
// returns false.
bool copyFile(const QString &source, const QString &target);

// Writes the whole content to a new file beside `path` and then puts it in place of `path`, so
// that a failed write (full disk, read-only folder, a crash) leaves an existing file as it was.
bool writeFileAtomically(const QString &path, const QByteArray &content);

// Finishes a QSaveFile: flushes it and puts it in place only when every byte was written (commit()
// alone does not notice a write that the system cut short). Leaves it uncommitted otherwise.
bool commitWhole(QSaveFile &file);

// BROWSER: opens an existing file with the desktop's program for its type; otherwise shows the
// message "Unable to locate the web page:{name}" (title "Problem", warning icon). Returns false in
// both cases.
bool browser(Ui &ui, const QString &name);

// DOS_FILE: the text made safe as a file or folder name, its length unchanged.
QString dosFile(const QString &text, QChar replacement = QLatin1Char('_'));

// The real path of the entry `name` of `folder` (file or folder, hidden ones included), matched
// without regard to letter case; an exact match wins. Empty when there is none. An empty folder
// means the current folder.
QString findEntryNoCase(const QString &folder, const QString &name);

// The text with the platform's separator appended when it ends with neither `\` nor `/`. The empty
// text stays empty (it never becomes the root folder).
QString withSeparator(const QString &folder);

// The folder in the platform's form: every `\` and `/` becomes the platform's separator, and it
// ends with one. The empty text stays empty.
QString nativeFolder(const QString &folder);

// The name with `\` turned into `/` where the platform's separator is `/` (the form the file
// system calls take); unchanged on Windows.
QString fileSystemPath(const QString &name);

// True when the character is `\` or `/`.
bool isSeparator(QChar c);

// True when the name starts with a separator or a drive ("S:").
bool isAbsoluteName(const QString &name);
