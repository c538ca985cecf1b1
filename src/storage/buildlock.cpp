/*
 * Takes two exclusive locks in a fixed order, the lock file before the presence file. A take()
 * that fails undoes nothing itself, so the caller ends it with release() or abandon().
 */
#include "storage/buildlock.h"

#include "base/pathprocs.h"
#include "base/text.h"
#include "storage/projectdatabase.h"

QString BuildLock::folderOf(const QString &datalocation) {
    const QString folder = withoutTrailingBlanks(datalocation);
    // "C:" stays bare, since "C:\" would mean the drive's root, not its current folder.
    if (folder.endsWith(u':'))
        return folder;
    return withSeparator(folder);
}

BuildLock::Result BuildLock::take(const QString &datalocation) {
    const QString folder = folderOf(datalocation);
    if (!findEntryNoCase(folder, ProjectDatabase::lockFileName).isEmpty())
        return Result::LockExists;
    const auto cannotOpen = [](const FileLock &lock) {
        return lock.failure() == FileLock::Failure::CannotOpen;
    };
    if (!m_lock.tryLock(folder + ProjectDatabase::lockFileName, FileLock::Mode::Exclusive))
        return cannotOpen(m_lock) ? Result::FolderNotWritable : Result::LockFailed;
    if (!m_project.tryLock(presenceFilePath(folder), FileLock::Mode::Exclusive))
        return cannotOpen(m_project) ? Result::FolderNotWritable : Result::InUse;
    return Result::Taken;
}

void BuildLock::release() {
    m_project.unlock();
    // After LockExists nothing is held here, so another copy's lock file is not deleted.
    if (m_lock.isLocked())
        m_lock.unlockAndRemove();
}

void BuildLock::abandon() {
    m_project.unlock();
    m_lock.unlock();
}
