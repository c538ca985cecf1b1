#pragma once

#include <QString>
#include <QStringList>

// Opening the program's documents in LibreOffice, as a user would, when it is installed.

// The LibreOffice program, empty when it is not installed.
QString officeProgram();
// Converts a file with LibreOffice into `outDir` ("pdf", "rtf", "rtf:Rich Text Format", ...), with
// a profile of its own in `profile`; the converted file's path, empty when it failed.
QString convertWithOffice(const QString &program, const QString &profile, const QString &file,
                          const QString &format, const QString &outDir);
// True when `text` holds the pieces in this order; else false with the first one not found.
bool inOrder(const QString &text, const QStringList &pieces, QString *missing);
