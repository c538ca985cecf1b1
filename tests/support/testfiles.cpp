/*
 * Writes and reads test files and takes pictures of whole folders that can be compared.
 * folderContent() maps relative paths to contents, so two calls around a step show what was added,
 * removed or changed.
 */
#include "testfiles.h"

#include "base/settingsfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

bool writeFile(const QString &path, const QByteArray &data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QByteArray fileHash(const QString &path) {
    QFile file(path);
    // An unreadable file gives no bytes, while an empty file still gives a 32-byte hash, so the
    // two can be told apart.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

QMap<QString, QByteArray> folderContent(const QString &root, const QStringList &leftOut) {
    QMap<QString, QByteArray> tree;
    const QDir dir(root);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = dir.relativeFilePath(path);
        // Only the exact relative path is left out: "logs" drops the folder's own entry, but
        // "logs/a.txt" stays unless it is listed too.
        if (leftOut.contains(name))
            continue;
        tree.insert(name, it.fileInfo().isDir() ? QByteArray("<folder>") : readFile(path));
    }
    return tree;
}

QStringList filesBelow(const QString &folder) {
    QStringList files;
    const QDir dir(folder);
    // Without QDir::Hidden in the filter, hidden files are not listed, unlike in folderContent().
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << dir.relativeFilePath(it.next());
    // The iterator promises no order, so sorting makes the list fit for comparing.
    files.sort();
    return files;
}

QStringList settingsFileLines(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? readSettingsLines(file) : QStringList();
}
