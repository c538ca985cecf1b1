#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// Files in the tests' own folders: written, read back and compared before and after a step.

// Writes a file, making its folders; false when it could not be written whole.
bool writeFile(const QString &path, const QByteArray &data);
// The content of a file, or "<missing>" when it cannot be read.
QByteArray readFile(const QString &path);
// A hash of the content of a file (empty when it cannot be read), to tell whether it changed.
QByteArray fileHash(const QString &path);
// Every file (with its content) and folder ("<folder>") below `root` by relative path, hidden
// ones too, leaving out the relative paths in `leftOut`.
QMap<QString, QByteArray> folderContent(const QString &root, const QStringList &leftOut = {});
// The files below a folder, by relative path, in name order.
QStringList filesBelow(const QString &folder);
// The lines of a settings file as the program reads them; none when it cannot be read.
QStringList settingsFileLines(const QString &path);
