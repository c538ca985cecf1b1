/*
 * Ties the life of a working folder to a lock on a file inside it. make creates a folder and adopt
 * takes over an existing one; both leave the lock in m_lock, which isOpen reports. The owner then
 * ends with remove, which deletes the folder, or release, which leaves it in place.
 */
#include "core/recovery/runfolder.h"

#include "base/ignorefailures.h"
#include "base/pathprocs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

const QString RunFolder::lockFileName = QStringLiteral(".Tollivant-run.lck");

namespace {

// Hidden is needed because the folder's own files start with a dot: an entry missed here would
// make the final rmdir fail.
const QDir::Filters everything =
    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

} // namespace

RunFolder::~RunFolder() = default;

RunFolder RunFolder::make(const QString &parent, const QString &prefix) {
    RunFolder run;
    run.m_id = QString::number(QRandomGenerator::global()->generate64(), 16);
    run.m_path = withSeparator(parent) + prefix + run.m_id + QDir::separator();
    const QString folder = fileSystemPath(run.m_path);
    // path() and id() are already filled on this early return, so only isOpen() tells that the
    // folder was not made.
    if (!ignoreFailures([&] { return QDir().mkdir(folder); }))
        return run;
    // Refused only when someone who found the new folder took it first: it is theirs then.
    run.m_lock.tryLock(run.m_path + lockFileName, FileLock::Mode::Exclusive);
    return run;
}

RunFolder::State RunFolder::adopt(const QString &folder) {
    m_path = withSeparator(folder);
    // cleanPath drops the trailing separator, without which fileName() would be empty. The
    // prefixes contain dashes themselves, so the last one counts: ".Tollivant-backup-1f3a" gives
    // "1f3a".
    const QString name = QFileInfo(QDir::cleanPath(fileSystemPath(m_path))).fileName();
    const qsizetype dash = name.lastIndexOf(QLatin1Char('-'));
    m_id = dash < 0 ? QString() : name.mid(dash + 1);
    const QString lock = m_path + lockFileName;
    if (FileLock::heldByThisProcess(lock))
        return State::Alive;
    if (m_lock.tryLock(lock, FileLock::Mode::Exclusive))
        return State::Dead;
    return m_lock.failure() == FileLock::Failure::HeldElsewhere ? State::Alive : State::Unknown;
}

bool RunFolder::remove(const QStringList &last) {
    if (m_path.isEmpty())
        return true;
    const QString folder = fileSystemPath(m_path);
    bool removed = true;
    const auto removeEntry = [&](const QFileInfo &entry) {
        // A link to a folder is deleted as a link, so that the files it points to stay. A failure
        // is remembered in removed, and the remaining entries are still tried.
        removed = ignoreFailures([&] {
                      return entry.isDir() && !entry.isSymLink()
                                 ? QDir(entry.filePath()).removeRecursively()
                                 : QFile::remove(entry.filePath()) ||
                                       !QFileInfo::exists(entry.filePath());
                  }) &&
                  removed;
    };
    const QFileInfoList entries = QDir(folder).entryInfoList(everything);
    for (const QFileInfo &entry : entries)
        if (entry.fileName() != lockFileName && !last.contains(entry.fileName()))
            removeEntry(entry);
    for (const QString &name : last)
        if (QFileInfo::exists(folder + name))
            removeEntry(QFileInfo(folder + name));
    // The lock file goes while it is still held, so nobody can take the folder in between.
    if (m_lock.isLocked())
        removed = m_lock.unlockAndRemove() && removed;
    // rmdir refuses a folder that is not empty, so anything left behind also shows up here as
    // false.
    removed = ignoreFailures([&] { return QDir().rmdir(folder); }) && removed;
    return removed && !QFileInfo::exists(folder);
}

void RunFolder::release() {
    m_lock.unlock();
}
