#pragma once

#include "base/filelocks.h"

#include <QString>

// What a copy holds while it builds, rebuilds or upgrades the database of a data folder: the
// lock file LOCKED.DCT, which keeps every other workstation out of the folder, and the project
// to itself (no other copy has it open).
class BuildLock {
public:
    // FolderNotWritable: the lock file or the presence file cannot be opened for writing.
    enum class Result { Taken, LockExists, LockFailed, InUse, FolderNotWritable };

    // The data folder as the builders use it: without trailing blanks, ending in a separator.
    static QString folderOf(const QString &datalocation);

    // In this order: refuses when a LOCKED.DCT exists already (its name matched without regard
    // to letter case), creates and holds it, then takes the project exclusively. When the last
    // step is refused (InUse, or FolderNotWritable for the presence file) the lock file is still
    // held (see abandon() and release()).
    Result take(const QString &datalocation);
    // Lets go of the project and closes and deletes the lock file.
    void release();
    // Lets go of everything but leaves the lock file behind, as a copy that stops would; the
    // next start removes it.
    void abandon();

    QString lockPath() const { return m_lock.path(); }

private:
    FileLock m_lock;
    FileLock m_project;
};
