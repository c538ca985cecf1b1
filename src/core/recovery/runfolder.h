#pragma once

#include "base/filelocks.h"

#include <QString>
#include <QStringList>

// The hidden working folder of one backup or restore inside a data folder. The run holds an
// exclusive lock on a file inside it for as long as it runs, so another copy can tell a live
// run's folder from one a run left when it was killed: the operating system drops the lock of
// a process that ends, however it ends.
//
// The run and anybody who finds the folder take the same lock on the same file, made by
// whichever comes first: whoever holds it owns the folder. A run that does not get the lock of
// the folder it has just made leaves the folder alone.
// The names of the working folders inside a data folder and of what they hold.
namespace WorkingFolders {
inline const QString backupPrefix = QStringLiteral(".Tollivant-backup-");
inline const QString restorePrefix = QStringLiteral(".Tollivant-restore-");
// The note in a backup's working folder that holds the path of its copy in the backup folder.
inline const QString copyNoteName = QStringLiteral(".Tollivant-copy");
} // namespace WorkingFolders

class RunFolder {
public:
    // The lock file inside the folder; the archiver and the backup leave such files out.
    static const QString lockFileName;

    RunFolder() = default;
    RunFolder(RunFolder &&) noexcept = default;
    RunFolder &operator=(RunFolder &&) noexcept = default;
    ~RunFolder();

    // Makes a new folder `prefix` + random hex in `parent` and takes its lock. isOpen() is false
    // when either cannot be done.
    static RunFolder make(const QString &parent, const QString &prefix);

    enum class State {
        Alive,   // a run (of this process or another) holds it
        Dead,    // nobody held it: this object holds it now
        Unknown, // its lock file cannot be opened (a folder that cannot be written)
    };
    // Takes the lock of an existing folder when no run holds it.
    State adopt(const QString &folder);

    bool isOpen() const { return m_lock.isLocked(); }
    // The folder, ending with a separator.
    QString path() const { return m_path; }
    // The random part of the folder's name.
    QString id() const { return m_id; }

    // Deletes the folder with everything in it and lets the lock go: the files named in `last`
    // go after everything else, in their order, and the lock file after them, so that a run
    // killed on the way leaves a folder that still tells what it holds. False when something
    // is left (the lock is let go all the same).
    bool remove(const QStringList &last = {});
    // Lets the lock go and leaves the folder as it is.
    void release();

private:
    QString m_path;
    QString m_id;
    FileLock m_lock;
};
