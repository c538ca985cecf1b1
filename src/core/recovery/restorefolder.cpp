/*
 * Reads how far a restore got from what lies in its working folder, and brings the kept database
 * files back when it stopped too early. stageOf looks at the disk on each call, so its answer does
 * not depend on the process that ran the restore. One test, isDatabaseFile, picks the files in
 * both folders, and putBack compares the list with the files present to tell old files from
 * extracted ones.
 */
#include "core/recovery/restorefolder.h"

#include "base/errors.h"
#include "base/ignorefailures.h"
#include "base/pathprocs.h"
#include "storage/database.h"
#include "storage/projectdatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace RestoreFolder {

namespace {

// The folder's own files start with this; no database file of a data folder does.
const QString ownPrefix = QStringLiteral(".Tollivant-");
const QString listName = QStringLiteral(".Tollivant-files");
const QString completedName = QStringLiteral(".Tollivant-completed");

bool exists(const QString &path) {
    return QFileInfo::exists(fileSystemPath(path));
}

QStringList listed(const QString &folder) {
    QFile file(fileSystemPath(withSeparator(folder) + listName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The wildcards alone would take a name such as "X.DBF.lck" for a database file, and putBack could
// then delete it.
bool isLockFile(const QString &name) {
    return name.compare(ProjectDatabase::lockFileName, Qt::CaseInsensitive) == 0 ||
           name.endsWith(QStringLiteral(".presence"), Qt::CaseInsensitive) ||
           name.endsWith(QStringLiteral(".lck"), Qt::CaseInsensitive);
}

bool removeFile(const QString &path) {
    return ignoreFailures([&] { return QFile::remove(fileSystemPath(path)) || !exists(path); });
}

} // namespace

bool isDatabaseFile(const QString &fileName) {
    // The wildcards as the command interpreter reads them: "*.DB*" is any name with ".DB" in
    // it, "*.CDX" any name ending in ".CDX".
    static const QString wildcards = QStringLiteral("^.*\\.(DB.*|CDX|DC.*|FP.*|TB.*|BAK)$");
    static const QRegularExpression patterns(wildcards,
                                             QRegularExpression::CaseInsensitiveOption |
                                                 QRegularExpression::DotMatchesEverythingOption);
    return patterns.match(fileName).hasMatch() && !isLockFile(fileName);
}

QStringList databaseFiles(const QString &dataFolder) {
    QStringList files;
    const QFileInfoList entries =
        QDir(fileSystemPath(dataFolder))
            .entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDir::Name);
    for (const QFileInfo &entry : entries)
        if (isDatabaseFile(entry.fileName()))
            files << entry.fileName();
    return files;
}

bool databaseOpens(const QString &dataFolder) {
    const QString path = ProjectDatabase::find(dataFolder);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    try {
        auto db = Database::open(fileSystemPath(path), Database::Mode::ReadOnly);
        if (!db->quickCheck().isEmpty())
            return false;
        return db->tableExists(QStringLiteral("POPPJ")) && db->tableExists(QStringLiteral("POPPM"));
    } catch (const TollivantError &) {
        return false;
    }
}

Stage stageOf(const QString &folder) {
    const QString base = withSeparator(folder);
    // The mark is tested first because a completed restore can still have its list: taken for
    // Kept, it would have its old files put back over the restored ones.
    if (exists(base + completedName))
        return Stage::Completed;
    if (exists(base + listName))
        return Stage::Kept;
    return keptFiles(folder).isEmpty() ? Stage::Empty : Stage::Unlisted;
}

// stageOf goes by the existence of the list, so a half-written one would pass for whole; hence the
// atomic write.
bool writeList(const QString &folder, const QStringList &databaseFiles) {
    QByteArray content;
    for (const QString &name : databaseFiles)
        content += name.toUtf8() + '\n';
    return writeFileAtomically(withSeparator(folder) + listName, content);
}

bool markCompleted(const QString &folder) {
    return writeFileAtomically(withSeparator(folder) + completedName, "completed\n");
}

QStringList ownFiles() {
    return {listName, completedName};
}

QStringList keptFiles(const QString &folder) {
    QStringList kept;
    for (const QString &name : databaseFiles(folder))
        if (!name.startsWith(ownPrefix))
            kept << name;
    return kept;
}

// Does not look at the completion mark, so the caller must rule out a completed restore first.
// After a partial failure it can be called again: files already back are on the list and stay.
bool putBack(const QString &folder, const QString &dataFolder) {
    const QString base = withSeparator(folder);
    const QString data = withSeparator(dataFolder);
    // An empty list is not the same as none: it says the data folder held no database files
    // before, so all those there now are extracted ones.
    const bool hasList = exists(base + listName);
    const QStringList onList = listed(folder);
    const QStringList keptList = keptFiles(folder);
    const QSet<QString> kept(keptList.begin(), keptList.end());
    const QSet<QString> before(onList.begin(), onList.end());

    bool allBack = true;
    // Example: A.DBF and B.DBF are listed, only A.DBF is kept, and the data folder holds A.DBF,
    // B.DBF and C.DBF. A.DBF and C.DBF are removed; B.DBF was never moved and stays. removeFile
    // stands before && so that one failure does not skip the rest.
    for (const QString &name : databaseFiles(data))
        if (kept.contains(name) || (hasList && !before.contains(name)))
            allBack = removeFile(data + name) && allBack;
    for (const QString &name : keptList) {
        // Where the extracted file could not be removed, the kept one stays in the working folder
        // and the result is false.
        const bool moved = !exists(data + name) && ignoreFailures([&] {
            return QDir().rename(fileSystemPath(base + name), fileSystemPath(data + name));
        });
        allBack = moved && allBack;
    }
    return allBack;
}

} // namespace RestoreFolder
