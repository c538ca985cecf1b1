/*
 * Finds the file that stands for a data folder's database and opens it. A connection file is
 * looked for before the container, so a folder holding both is opened on the server. Nothing is
 * remembered between calls: each one looks at the disk again.
 */
#include "storage/projectdatabase.h"

#include "base/errors.h"
#include "storage/serverconnection.h"

#include <QDir>
#include <QFileInfo>

namespace ProjectDatabase {

namespace {
// The exact name wins; only without it are the entries, hidden ones included, compared without
// regard to case. This matters where the file system tells TOLLIVANT.DBC from Tollivant.DBC.
QString findEntry(const QString &folder, const QString &name) {
    const QDir dir(folder);
    const QString exact = dir.filePath(name);
    if (QFileInfo(exact).isFile())
        return exact;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}
} // namespace

QString findConnection(const QString &folder) {
    return findEntry(folder, ServerConnectionFile::fileName);
}

bool onServer(const QString &folder) {
    return !findConnection(folder).isEmpty();
}

QString find(const QString &folder) {
    if (const QString server = findConnection(folder); !server.isEmpty())
        return server;
    const QDir dir(folder);
    const QString exact = dir.filePath(containerName);
    if (QFileInfo(exact).isFile())
        return exact;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString &entry : entries)
        if (entry.compare(containerName, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

QString newPath(const QString &folder) {
    return QDir(folder).filePath(containerName);
}

bool exists(const QString &folder) {
    return !find(folder).isEmpty();
}

// A new path is used only when find gives nothing, so with create set an existing connection file
// or differently spelled container is still the one opened.
std::unique_ptr<Database> open(const QString &folder, bool create) {
    QString path = find(folder);
    if (path.isEmpty()) {
        if (!create)
            throw TollivantError(4, QStringLiteral("No database in %1").arg(folder));
        path = newPath(folder);
    }
    return Database::open(path,
                          create ? Database::Mode::ReadWriteCreate : Database::Mode::ReadWrite);
}

} // namespace ProjectDatabase
