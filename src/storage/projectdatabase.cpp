#include "storage/projectdatabase.h"

#include "base/errors.h"

#include <QDir>
#include <QFileInfo>

namespace ProjectDatabase {

QString find(const QString &folder) {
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
