/*
 * Makes one archive of a project's data folder in the backup folder and keeps the earlier backup
 * until the new one has been checked. run() leads the way: it refuses unsuitable folders, closes
 * the project, stages the data in a hidden working folder, lets a script pack and copy it, checks
 * the copy and renames it. The note of the copy's path is written before the copy can exist, and
 * the rename comes after the check. Staging reports trouble by throwing, which run() turns into an
 * outcome.
 */
#include "core/backup/backup.h"

#include "base/errors.h"
#include "base/ignorefailures.h"
#include "base/pathprocs.h"
#include "base/settingsfile.h"
#include "base/text.h"
#include "core/app/appcontext.h"
#include "core/app/toollocations.h"
#include "core/backup/archivecheck.h"
#include "core/backup/backupscript.h"
#include "core/backup/backupwarning.h"
#include "core/recovery/runfolder.h"
#include "storage/database.h"
#include "storage/projectdatabase.h"
#include "storage/schema.h"
#include "storage/systemparameters.h"
#include "storage/tables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace Backup {

namespace {

// How long the snapshot waits for a writer of another copy to let the database go.
constexpr std::chrono::milliseconds snapshotPatience{60000};

// Goes through UTF-16 so that names outside the local 8-bit encoding are not lost on the way to
// std::filesystem.
fs::path toPath(const QString &path) {
    return fs::path(fileSystemPath(path).toStdU16String());
}

// The folder in a form that tells whether one lies below another: the real path of its deepest
// existing part (links and "..", resolved), the rest appended, ending with '/'.
QString comparable(const QString &folder) {
    QString rest;
    QString existing = QDir::cleanPath(QFileInfo(fileSystemPath(folder)).absoluteFilePath());
    // For /srv/p1/new/sub where /srv/p1 is the deepest folder that exists, rest grows to "sub/"
    // and then "new/sub/", and the loop stops at /srv/p1. A root is its own parent, which ends the
    // loop when nothing exists.
    while (!QFileInfo(existing).exists()) {
        const QString parent = QFileInfo(existing).path();
        if (parent == existing)
            break;
        rest = QFileInfo(existing).fileName() + QLatin1Char('/') + rest;
        existing = parent;
    }
    QString real = QFileInfo(existing).canonicalFilePath();
    if (real.isEmpty())
        real = existing;
    QString result = withSeparator(real).replace(QLatin1Char('\\'), QLatin1Char('/')) + rest;
    if (!result.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
#ifdef Q_OS_WIN
    result = result.toUpper();
#endif
    return result;
}

bool startsWithNoCase(const QString &text, const QString &prefix) {
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

bool isLockFile(const QString &name) {
    return name.compare(ProjectDatabase::lockFileName, Qt::CaseInsensitive) == 0 ||
           name.endsWith(QStringLiteral(".presence"), Qt::CaseInsensitive) ||
           name.endsWith(QStringLiteral(".lck"), Qt::CaseInsensitive);
}

// A hard link shares its content with the live file: writing through the staged name would change
// the project's data, while deleting that name leaves the file in place.
void linkOrCopy(const QString &source, const QString &target) {
    std::error_code error;
    fs::create_hard_link(toPath(source), toPath(target), error);
    if (!error)
        return;
    // Another file system, or one without links: a copy with the file's time.
    fs::copy_file(toPath(source), toPath(target), fs::copy_options::overwrite_existing, error);
    if (error)
        throw TollivantError(error.value(), QString::fromLocal8Bit(error.message().c_str()),
                             QStringLiteral("copy %1").arg(source));
    // A time that cannot be read or set does not fail the copy.
    const auto time = fs::last_write_time(toPath(source), error);
    if (!error)
        fs::last_write_time(toPath(target), time, error);
}

const QDir::Filters allEntries =
    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

void makeFolder(const QString &folder) {
    if (!QDir().mkpath(fileSystemPath(folder)))
        throw TollivantError(1, QStringLiteral("Cannot make the folder"),
                             QStringLiteral("mkdir %1").arg(folder));
}

void mirrorTree(const QString &source, const QString &target) {
    makeFolder(target);
    const QFileInfoList entries = QDir(source).entryInfoList(allEntries, QDir::Name);
    for (const QFileInfo &entry : entries) {
        // A link could lead out of the data folder, or back into it and make the recursion
        // endless.
        if (entry.isSymLink())
            continue;
        const QString to = withSeparator(target) + entry.fileName();
        if (entry.isDir())
            mirrorTree(entry.filePath(), to);
        else if (entry.isFile())
            linkOrCopy(entry.filePath(), to);
    }
}

bool sameContent(const QString &first, const QString &second) {
    QFile a(first);
    QFile b(second);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size())
        return false;
    constexpr qint64 chunk = 1 << 20;
    while (!a.atEnd()) {
        const QByteArray x = a.read(chunk);
        // Before the end of the file an empty read means an error; without this test two failed
        // reads would pass as equal.
        if (x.isEmpty() || x != b.read(chunk))
            return false;
    }
    return b.atEnd();
}

QString scriptItem(const QString &path) {
    return QDir::toNativeSeparators(fileSystemPath(path));
}

bool hasBackupRecord(Database &db) {
    const TableDef &poppm = Schema::table(QStringLiteral("POPPM"));
    return Tables::count(db, poppm, QStringLiteral("WHERE DESIGNATOR = ? AND CODE = ?"),
                         {Tables::key(poppm, QStringLiteral("DESIGNATOR"), QStringLiteral("0")),
                          Tables::key(poppm, QStringLiteral("CODE"), QStringLiteral("BK"))}) > 0;
}

// The checked copy takes the archive's name, replacing an earlier backup of the same name in one
// step; other spellings of the name (letter case) go only afterwards.
bool putInPlace(const QString &copy, const QString &folder, const QString &archive) {
    // Both names lie in the same folder, so the new name can be given without copying the content
    // again.
    std::error_code error;
    fs::rename(toPath(copy), toPath(folder + archive), error);
    if (error)
        return false;
    QDir dir(fileSystemPath(folder));
    const QStringList entries = dir.entryList(allEntries & ~QDir::Dirs);
    for (const QString &entry : entries)
        if (entry != archive && entry.compare(archive, Qt::CaseInsensitive) == 0)
            ignoreFailures([&] { return dir.remove(entry); });
    return true;
}

// Copies of killed backups: "{archive}.{id}.tmp" whose working folder is no longer in the data
// folder (a live backup keeps its folder until its copy is in place or removed).
void removeDeadCopies(const QString &folder, const QString &data, const QString &project) {
    if (folder.isEmpty() || !QFileInfo(fileSystemPath(folder)).isDir())
        return;
    const QString archive = archiveName(project);
    QDir dir(fileSystemPath(folder));
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        // The 5 is the dot before the id plus ".tmp". With the 17 characters of 12(Tollivant).ZIP,
        // the entry 12(Tollivant).ZIP.a7.tmp has 24, which leaves 24 - 17 - 5 = 2 for the id "a7".
        // A name without an id is passed over.
        if (entry.size() <= archive.size() + 5 ||
            !entry.startsWith(archive + QLatin1Char('.'), Qt::CaseInsensitive) ||
            !entry.endsWith(QStringLiteral(".tmp")))
            continue;
        const QString id = entry.mid(archive.size() + 1, entry.size() - archive.size() - 5);
        if (!QFileInfo::exists(fileSystemPath(data + stagingPrefix + id)))
            ignoreFailures([&] { return dir.remove(entry); });
    }
}

} // namespace

// A project number "A/12" followed by blanks gives A_12(Tollivant).ZIP. Clean-up and staging
// recognise earlier archives and copies by this name, so they would miss those already on disk if
// its form changed.
QString archiveName(const QString &project) {
    QString number = withoutTrailingBlanks(project);
    number.replace(QLatin1Char('/'), QLatin1Char('_'));
    number.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return number + QStringLiteral("(Tollivant).ZIP");
}

QString workingArchiveName(const QString &project) {
    QString name = archiveName(project);
    name.chop(3);
    return name + QStringLiteral("zip");
}

QString backupFolder(const QString &typed) {
    QString folder = withoutTrailingBlanks(typed);
#ifdef Q_OS_WIN
    folder = folder.toUpper();
#endif
    return withSeparator(folder);
}

Outcome refusal(const QString &backupFolder, const QString &dataFolder) {
    if (backupFolder.isEmpty())
        return ProjectDatabase::exists(dataFolder) ? Outcome::DatabaseInBackupPath
                                                   : Outcome::SamePath;
    // Both sides end in '/', so /srv/p1/bk/ is refused for the data folder /srv/p1/ but /srv/p10/
    // is not. A backup folder above the data folder passes this test.
    if (comparable(backupFolder).startsWith(comparable(dataFolder)))
        return Outcome::SamePath;
    if (ProjectDatabase::exists(fileSystemPath(backupFolder)))
        return Outcome::DatabaseInBackupPath;
    return Outcome::Completed;
}

QString refusalText(Outcome outcome, const SharedValues &sv) {
    switch (outcome) {
    case Outcome::SamePath:
        return QStringLiteral("Current and Back-Up Paths are the same!");
    case Outcome::DatabaseInBackupPath:
        return sv.systemname + QStringLiteral(" Database Exists in Back-Up Path");
    default:
        return {};
    }
}

bool refuse(AppContext &context, const QString &backupFolder) {
    const Outcome outcome = refusal(backupFolder, context.sv.datalocation);
    if (outcome == Outcome::Completed)
        return false;
    context.ui.error(refusalText(outcome, context.sv));
    return true;
}

void removeNoCase(const QString &folder, const QString &name) {
    if (folder.isEmpty() || !QFileInfo(fileSystemPath(folder)).isDir())
        return;
    QDir dir(fileSystemPath(folder));
    const QStringList entries = dir.entryList(allEntries & ~QDir::Dirs);
    // A failed deletion is passed over, so callers cannot count on the name being gone.
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            ignoreFailures([&] { return dir.remove(entry); });
}

void snapshotDatabase(const QString &source, const QString &target) {
    auto from = Database::open(fileSystemPath(source), Database::Mode::ReadOnly);
    from->snapshotTo(fileSystemPath(target), snapshotPatience);
}

// Works on the top level of the data folder and hands whole subfolders to mirrorTree(), so names
// are left out at this level only. The database goes in last, as a snapshot instead of a link. A
// throw leaves a partly filled staging folder for the caller to remove.
void stageDataFolder(const QString &dataFolder, const QString &stagingFolder,
                     const QString &project) {
    const QString container = ProjectDatabase::find(dataFolder);
    if (container.isEmpty())
        throw TollivantError(2, QStringLiteral("No project database in %1").arg(dataFolder));
    const QString containerName = QFileInfo(container).fileName();
    const QString archive = archiveName(project);

    makeFolder(stagingFolder);
    const QFileInfoList entries =
        QDir(fileSystemPath(dataFolder)).entryInfoList(allEntries, QDir::Name);
    for (const QFileInfo &entry : entries) {
        // The listing includes hidden entries, and so the working folder that holds the staging
        // copy; without the stagingPrefix test it would be mirrored into itself. The container
        // names are tested as prefixes, which also catches SQLite's -wal and -journal files.
        const QString name = entry.fileName();
        // The container's journal and passing names go with the live database, not the copy.
        if (entry.isSymLink() || name.startsWith(stagingPrefix) || name.startsWith(asidePrefix) ||
            startsWithNoCase(name, containerName) ||
            startsWithNoCase(name, ProjectDatabase::containerName) || isLockFile(name) ||
            name.compare(archive, Qt::CaseInsensitive) == 0)
            continue;
        const QString target = withSeparator(stagingFolder) + name;
        if (entry.isDir())
            mirrorTree(entry.filePath(), target);
        else if (entry.isFile())
            linkOrCopy(entry.filePath(), target);
    }
    // A project on a server is backed up as a database file too, so that a backup restores to
    // either kind of project.
    snapshotDatabase(container, withSeparator(stagingFolder) + ProjectDatabase::containerName);
}

QString copyName(const QString &project, const QString &id) {
    return archiveName(project) + QLatin1Char('.') + id + QStringLiteral(".tmp");
}

// The tests run from cheap to costly: the copy is there, its zip structure holds and lists the
// database container, then both files are compared byte by byte. With an empty `made` the
// structure alone decides.
bool copyIsWhole(const QString &copy, const QString &made) {
    return QFileInfo(fileSystemPath(copy)).isFile() &&
           ArchiveCheck::listsFile(copy, ProjectDatabase::containerName) &&
           (made.isEmpty() || sameContent(fileSystemPath(made), fileSystemPath(copy)));
}

Outcome run(AppContext &context, const QString &typedFolder) {
    SharedValues &sv = context.sv;
    const QString folder = backupFolder(typedFolder);
    const Outcome refused = refusal(folder, sv.datalocation);
    if (refused != Outcome::Completed) {
        context.ui.error(refusalText(refused, sv));
        return refused;
    }

    // A refusal above leaves the project open; from here on it is closed, and the context is asked
    // for it again when the date is recorded.
    context.closeProject();
    const QString data = withSeparator(sv.datalocation);
    const QString archive = archiveName(sv.project);
    // copyIsWhole() later compares the copy with the archive found in the data folder, so one from
    // an earlier run must not be lying there.
    removeNoCase(data, archive);
    removeDeadCopies(folder, data, sv.project);

    // The working folder's id goes into the copy's name, by which removeDeadCopies() tells whether
    // the backup that made a copy still has its folder.
    RunFolder work = RunFolder::make(data, stagingPrefix);
    const QString copy = folder + copyName(sv.project, work.id());
    const QString staging = work.path() + QStringLiteral("data") + QDir::separator();
    // The order matters: the note must be on disk before staging and the script begin, so that a
    // killed backup leaves the path of its copy behind. When one part fails, the later ones and
    // the script are skipped.
    const bool staged = work.isOpen() &&
                        writeFileAtomically(work.path() + WorkingFolders::copyNoteName,
                                            fileSystemPath(copy).toUtf8()) &&
                        ignoreFailures([&] { stageDataFolder(data, staging, sv.project); });
    if (staged) {
        QString archiver = ToolLocations::archiverPath(sv);
        // Without an existing archiver the recorded path still goes into the script, and the
        // checks after it decide the outcome.
        if (archiver.isEmpty())
            archiver = sv.zippath + sv.zipexe;
        const QString working = data + workingArchiveName(sv.project);
        const QString script = withSeparator(sv.tempdir) + BackupScript::backupFileName();
        const QStringList lines = BackupScript::backupLines(
            scriptItem(archiver), scriptItem(working), scriptItem(staging), scriptItem(copy));
        // Success is judged below by the file left in the backup folder, not by an answer from the
        // script. When the script cannot be written no copy appears, and the result is
        // Unsuccessful.
        if (BackupScript::write(script, lines))
            context.ui.runScript(script);
    }
    // The staged files are links, copies or the snapshot, so deleting them leaves the project's
    // own files in place.
    ignoreFailures([&] { return QDir(fileSystemPath(staging)).removeRecursively(); });

    // The folder is remembered even when the backup failed.
    sv.export_path = folder;
    updateIniFile(sv);

    // The copy in the backup folder must be the whole archive: a copy cut short (a full disc)
    // is no backup. Only a whole copy takes the place of the earlier backup.
    const bool completed = staged && copyIsWhole(copy, findEntryNoCase(data, archive)) &&
                           putInPlace(copy, folder, archive) &&
                           !findEntryNoCase(folder, archive).isEmpty();
    // After putInPlace() has succeeded nothing is left under this name, so this removes a copy
    // that failed the checks or could not be renamed.
    ignoreFailures([&] { return QFile::remove(fileSystemPath(copy)); });
    work.remove({WorkingFolders::copyNoteName});
    if (!completed)
        return Outcome::Unsuccessful;

    // The date is written after the archive is in place, so the database inside the archive still
    // holds the date recorded before this backup. Without the row no date is recorded, and the
    // backup still counts as completed.
    Database &db = context.project();
    if (hasBackupRecord(db))
        SystemParameters::setDescByRef(
            db, QStringLiteral("0"), QStringLiteral("BK"),
            BackupWarning::dateText(QDate::currentDate(), sv.usDateFormat));
    return Outcome::Completed;
}

} // namespace Backup
