/*
 * Looks through a data folder for what interrupted back-ups and restores left behind, puts the
 * project's kept files back and clears working files away. putRight() makes one Recovery, whose
 * run() deals with the restore and back-up folders first and the archiver's temporary files last.
 * A restore folder is adopted, judged by its stage, and then removed, left with its files or put
 * back; the last needs an idle archiver and the exclusive project lock. report() folds the
 * outcomes of several folders into the one Result, which also lists what was removed.
 */
#include "core/recovery/datafolderrecovery.h"

#include "base/filelocks.h"
#include "base/ignorefailures.h"
#include "base/pathprocs.h"
#include "core/recovery/restorefolder.h"
#include "core/recovery/runfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <map>

namespace DataFolderRecovery {

namespace {

// The archiver's temporary files are ".arkvo-{token}-{serial}.tmp", in the folder of the archive
// it writes or in the folders it extracts into; while it runs it holds a lock on
// ".arkvo-{token}.lck" in the archive's folder or the extraction folder.
const QString arkvoPrefix = QStringLiteral(".arkvo-");
const QString arkvoLockSuffix = QStringLiteral(".lck");
const QString copySuffix = QStringLiteral(".tmp");

// Hidden entries are asked for because a name that begins with a dot counts as hidden on Unix and
// would otherwise be missed.
const QDir::Filters allEntries =
    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

QString native(const QString &path) {
    return QDir::toNativeSeparators(path);
}

QString inFolder(const QString &folder) {
    return QStringLiteral("\n[") + native(folder) + QLatin1Char(']');
}

// The more telling of two outcomes: a restore put right or refused counts above leftovers.
int weight(Action action) {
    switch (action) {
    case Action::NothingToDo:
        return 0;
    case Action::LeftoversRemoved:
        return 1;
    // These three weigh the same, and report() lets an equal weight through, so the last of them
    // to be reported is the one shown.
    case Action::RestoreFinished:
    case Action::RestoreUndone:
    case Action::KeptFilesLeft:
        return 2;
    case Action::Busy:
        return 3;
    case Action::Failed:
        return 4;
    }
    return 0;
}

// One pass over one data folder. The members carry state from step to step, so an object is made
// for a single run().
class Recovery {
public:
    explicit Recovery(const QString &folder)
        : m_data(withSeparator(folder)) {}

    Result run() {
        // Asked once, before any folder is touched; putRestoreRight() relies on this answer for
        // every restore folder.
        m_archiverAtWork = archiverAtWork();
        // The list is complete before the loop starts, so removing folders does not disturb it.
        // Links are left out: what they point to lies elsewhere.
        const QFileInfoList entries =
            QDir(fileSystemPath(m_data))
                .entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
        for (const QFileInfo &entry : entries) {
            if (entry.fileName().startsWith(WorkingFolders::restorePrefix))
                putRestoreRight(entry.filePath());
            else if (entry.fileName().startsWith(WorkingFolders::backupPrefix))
                removeBackupFolder(entry.filePath());
        }
        removeArchiverTemporaries();
        // Applies only when no restore had anything to report. An empty restore folder or a dead
        // back-up folder is removed without a report of its own and is accounted for here.
        if (m_result.action == Action::NothingToDo && !m_result.removed.isEmpty()) {
            m_result.action = Action::LeftoversRemoved;
            m_result.message =
                QStringLiteral("Working files of interrupted back-ups or restores have been "
                               "removed from") +
                inFolder(m_data);
        }
        return m_result;
    }

private:
    void report(Action action, const QString &message) {
        // A lighter outcome never replaces a weightier one: Busy (3) after Failed (4) is dropped,
        // while Failed after Busy takes over. The message changes together with the action, so the
        // two always match.
        if (weight(action) < weight(m_result.action))
            return;
        m_result.action = action;
        m_result.message = message;
    }

    // Another copy must not have the project open while its files are taken away and put back.
    FileLock::Failure takeProject() {
        // The lock is kept in a member, so when a second restore folder needs the project it is
        // already held and is not taken again.
        if (!m_presence.isLocked())
            m_presence.tryLock(presenceFilePath(m_data), FileLock::Mode::Exclusive);
        if (!m_presence.isLocked())
            return m_presence.failure();
        // Holding the lock is not enough, since files must be written into the folder. The lock is
        // given back and the caller sees the same failure as for a lock file that cannot be
        // opened.
        if (!QFileInfo(fileSystemPath(m_data)).isWritable()) {
            m_presence.unlock();
            return FileLock::Failure::CannotOpen;
        }
        return FileLock::Failure::None;
    }

    // The questions are asked in a fixed order: who has the folder, what stage the restore
    // reached, whether an archiver is working, whether the project can be taken. Files move only
    // after all of them. A dead folder whose kept files stay where they are is released rather
    // than removed.
    void putRestoreRight(const QString &path) {
        const QString interrupted = QStringLiteral("A restore of the project in") +
                                    inFolder(m_data) + QStringLiteral("\nwas interrupted");
        RunFolder folder;
        switch (folder.adopt(path)) {
        case RunFolder::State::Alive:
            report(Action::Busy,
                   QStringLiteral("The project in") + inFolder(m_data) +
                       QStringLiteral("\nis being restored by another copy of the program. "
                                      "Try again when the restore has finished."));
            return;
        case RunFolder::State::Unknown:
            // Nobody can take the folder; it matters only while it holds the project's files.
            if (const RestoreFolder::Stage stage = RestoreFolder::stageOf(folder.path());
                stage == RestoreFolder::Stage::Empty || stage == RestoreFolder::Stage::Completed)
                return;
            report(Action::Failed,
                   interrupted +
                       QStringLiteral(", and the data folder cannot be written, so "
                                      "the project's data files cannot be put back. "
                                      "They are kept in") +
                       inFolder(folder.path()));
            return;
        case RunFolder::State::Dead:
            break;
        }

        switch (RestoreFolder::stageOf(folder.path())) {
        // No kept files have to go back, so the folder is simply removed; run() mentions it among
        // the leftovers.
        case RestoreFolder::Stage::Empty:
            removeWorkingFolder(folder, RestoreFolder::ownFiles());
            return;
        // The restored files are already in place and the kept ones are the older state. Putting
        // them back would undo a finished restore, so they are deleted with the folder.
        case RestoreFolder::Stage::Completed:
            if (removeWorkingFolder(folder, RestoreFolder::ownFiles()))
                report(Action::RestoreFinished,
                       interrupted + QStringLiteral(" after it had completed. The data files it "
                                                    "had kept aside have been removed."));
            return;
        case RestoreFolder::Stage::Unlisted:
            // An earlier version kept the files without a list: they go back only where they
            // are plainly missing, never over a database that opens.
            if (RestoreFolder::databaseOpens(m_data)) {
                folder.release();
                report(Action::KeptFilesLeft,
                       interrupted +
                           QStringLiteral(" by an earlier version of the program, and "
                                          "its kept data files are still in") +
                           inFolder(folder.path()) +
                           QStringLiteral("\nThe project's database has been left as it is."));
                return;
            }
            break;
        case RestoreFolder::Stage::Kept:
            break;
        }

        // The restore's script may outlive the program: its archiver must not extract into the
        // folder while the kept files go back.
        if (m_archiverAtWork) {
            folder.release();
            report(Action::Busy, interrupted +
                                     QStringLiteral(", and its archiver is still at work in the "
                                                    "folder. Try again in a moment; the "
                                                    "project's data files are kept in") +
                                     inFolder(folder.path()));
            return;
        }

        // The project is taken only now, when files really have to go back, so the other stages
        // never need to lock it.
        switch (takeProject()) {
        case FileLock::Failure::None:
            break;
        case FileLock::Failure::HeldElsewhere:
            folder.release();
            report(Action::Busy, interrupted +
                                     QStringLiteral(", and another copy of the program has the "
                                                    "project open. Close it there and start again; "
                                                    "the project's data files are kept in") +
                                     inFolder(folder.path()));
            return;
        case FileLock::Failure::CannotOpen:
            folder.release();
            report(Action::Failed,
                   interrupted +
                       QStringLiteral(", and the data folder cannot be written, so "
                                      "the project's data files cannot be put back. "
                                      "They are kept in") +
                       inFolder(folder.path()));
            return;
        }
        // Reached with the folder adopted and the project locked. On failure the folder stays,
        // because it still holds files that have not gone back.
        if (!RestoreFolder::putBack(folder.path(), m_data)) {
            folder.release();
            report(Action::Failed,
                   interrupted +
                       QStringLiteral(", and some of the project's data files could "
                                      "not be put back. They are kept in") +
                       inFolder(folder.path()));
            return;
        }
        // The files are back by now, so the restore is reported as undone whether or not the
        // folder can be removed. It is listed as removed only if that succeeds.
        removeWorkingFolder(folder, RestoreFolder::ownFiles());
        report(Action::RestoreUndone,
               interrupted + QStringLiteral(" before it had completed. The project's data files "
                                            "have been put back as they were before it."));
    }

    // Unlike a restore folder, a back-up folder that is alive or cannot be judged is passed over
    // without a report.
    void removeBackupFolder(const QString &path) {
        RunFolder folder;
        if (folder.adopt(path) != RunFolder::State::Dead)
            return;
        // The copy on its way to the backup folder, never checked, goes with it.
        QFile note(fileSystemPath(folder.path() + WorkingFolders::copyNoteName));
        if (note.open(QIODevice::ReadOnly)) {
            const QString copy = QString::fromUtf8(note.readAll()).trimmed();
            // Closed before the folder is removed, because Windows does not delete a file that is
            // still open this way.
            note.close();
            // The path comes from a note, so the file is deleted only if its name carries this
            // run's id: for the id "a1b2", "Site.zip.a1b2.tmp" qualifies and the finished
            // "Site.zip" does not. An empty id is refused, as it would tie the name to no run.
            const QFileInfo info(fileSystemPath(copy));
            if (!folder.id().isEmpty() &&
                info.fileName().endsWith(QLatin1Char('.') + folder.id() + copySuffix) &&
                info.isFile() && ignoreFailures([&] { return QFile::remove(info.filePath()); }))
                m_result.removed << copy;
        }
        removeWorkingFolder(folder, {WorkingFolders::copyNoteName});
    }

    // Tells whether the folder is gone; only then is its path added to the list of removed items.
    bool removeWorkingFolder(RunFolder &folder, const QStringList &last = {}) {
        const QString path = folder.path();
        if (!folder.remove(last))
            return false;
        m_result.removed << path;
        return true;
    }

    // The token of an archiver's temporary file (also of the file its zip library writes
    // beside it, with a suffix of its own) or of its lock file; empty for any other name.
    static QString arkvoToken(const QString &name, bool lock) {
        // ".arkvo-7f3a-12.tmp" and ".arkvo-7f3a-12.tmp.x1" both give "7f3a", while
        // ".arkvo-7f3a.tmp" has no serial and gives nothing. A token cannot contain a hyphen, so
        // it ends clearly before the serial.
        static const QRegularExpression temporary(
            QStringLiteral("^\\.arkvo-([0-9A-Za-z]+)-[0-9]+\\.tmp(\\.[0-9A-Za-z]+)?$"));
        static const QRegularExpression lockFile(QStringLiteral("^\\.arkvo-([0-9A-Za-z]+)\\.lck$"));
        const QRegularExpressionMatch match = (lock ? lockFile : temporary).match(name);
        return match.hasMatch() ? match.captured(1) : QString();
    }

    // Walks the data folder, the working folders (put right above) and linked folders left out.
    void collectTemporaries(const QString &folder, std::map<QString, QStringList> &temps,
                            bool top) {
        const QFileInfoList entries = QDir(folder).entryInfoList(allEntries);
        for (const QFileInfo &entry : entries) {
            const QString name = entry.fileName();
            // Tested before isDir(), which is also true for a link to a folder. Following one
            // could lead out of the data folder or round in a circle.
            if (entry.isSymLink())
                continue;
            if (entry.isDir()) {
                // The working folders are left out at the top level only, the level on which run()
                // looks for them.
                if (!(top && name.startsWith(QStringLiteral(".Tollivant-"))))
                    collectTemporaries(entry.filePath(), temps, false);
                continue;
            }
            // Temporary files are gathered at any depth, lock files only at the top. Naming the
            // lock's token creates an entry without files, so that a lock with no temporaries left
            // is cleared too.
            if (const QString token = arkvoToken(name, false); !token.isEmpty())
                temps[token] << entry.filePath();
            else if (const QString lock = arkvoToken(name, true); top && !lock.isEmpty())
                temps[lock];
        }
    }

    // True when an archiver of another process holds its lock in the data folder.
    bool archiverAtWork() const {
        const QStringList names = QDir(fileSystemPath(m_data))
                                      .entryList({arkvoPrefix + QLatin1Char('*') + arkvoLockSuffix},
                                                 QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &name : names) {
            const QString path = fileSystemPath(m_data + name);
            // The probe asks for a shared lock and does not create the file. Getting it means that
            // no archiver is holding the file exclusively; a failure other than HeldElsewhere,
            // such as a file that cannot be opened, does not count as an archiver at work.
            FileLock probe;
            if (!arkvoToken(name, true).isEmpty() && !FileLock::heldByThisProcess(path) &&
                !probe.tryLock(path, FileLock::Mode::Shared, FileLock::Option::DoNotCreate) &&
                probe.failure() == FileLock::Failure::HeldElsewhere)
                return true;
        }
        return false;
    }

    // Files are grouped by token because one lock in the data folder answers for all of a run's
    // files, including those in subfolders.
    void removeArchiverTemporaries() {
        std::map<QString, QStringList> temps;
        collectTemporaries(fileSystemPath(m_data), temps, true);
        for (const auto &[token, files] : temps) {
            const QString lockPath = fileSystemPath(m_data + arkvoPrefix + token + arkvoLockSuffix);
            FileLock lock;
            // Without a lock file nothing shows that the run is still going, and its files are
            // removed straight away.
            if (QFileInfo::exists(lockPath)) {
                if (FileLock::heldByThisProcess(lockPath) ||
                    !lock.tryLock(lockPath, FileLock::Mode::Exclusive,
                                  FileLock::Option::DoNotCreate))
                    continue; // an archiver at work, or a folder that cannot be written
            }
            // A file that cannot be deleted is left out of the list and does not stop the others.
            for (const QString &file : files)
                if (ignoreFailures([&] { return QFile::remove(file); }))
                    m_result.removed << file;
            // The lock goes last, so it stays held while the files it covers are being deleted.
            if (lock.isLocked() && lock.unlockAndRemove())
                m_result.removed << lockPath;
        }
    }

    // Ends with a separator, so file names are appended to it directly.
    QString m_data;
    bool m_archiverAtWork = false;
    Result m_result;
    // The exclusive lock on the project, taken by takeProject() when files first have to go back.
    FileLock m_presence;
};

} // namespace

// An empty path or one that is not a folder gives a default Result. An exception anywhere in the
// run becomes a Failed result with a general message, and the list of items removed up to then is
// not passed on.
Result putRight(const QString &folder) {
    try {
        if (folder.isEmpty() || !QFileInfo(fileSystemPath(folder)).isDir())
            return {};
        return Recovery(folder).run();
    } catch (...) {
        Result result;
        result.action = Action::Failed;
        result.message = QStringLiteral("The data folder could not be checked for interrupted "
                                        "back-ups and restores:") +
                         inFolder(withSeparator(folder));
        return result;
    }
}

} // namespace DataFolderRecovery
