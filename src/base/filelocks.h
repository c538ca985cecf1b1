#pragma once

#include <QFlags>
#include <QString>

// An advisory lock on a whole file, taken without waiting and held until the object goes away.
// The operating system drops the lock when the process ends, however it ends, so a file left by
// a crashed copy never blocks the next one. On POSIX systems it is an fcntl() byte-range lock,
// which network file systems forward to the server; on Windows a LockFileEx() lock.
//
// Locks belong to the process, not to the object. Each process opens each lock file once: all
// FileLock objects on one file share that open file and its lock, which is exclusive while any
// of them asks for exclusive use and shared otherwise. So
// - two objects of one process never exclude each other; exclusion is between processes;
// - a process holding a shared lock can take it exclusively, which succeeds when no other
//   process holds it, and falls back to shared when the exclusive holder lets go.
// Nothing else in the process may open a lock file (copying or reading it would drop the
// process's POSIX lock when that file is closed again).
class FileLock {
public:
    enum class Mode { Shared, Exclusive };
    enum class Failure { None, HeldElsewhere, CannotOpen };
    enum class Option { DoNotCreate = 0x1, Truncate = 0x2 };
    Q_DECLARE_FLAGS(Options, Option)

    FileLock() = default;
    FileLock(const QString &path, Mode mode, Options options = {});
    ~FileLock();
    FileLock(FileLock &&other) noexcept;
    FileLock &operator=(FileLock &&other) noexcept;
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Opens the file (creating it unless DoNotCreate; emptying it with Truncate) and locks it.
    // A lock held before is released first. False when another process holds a conflicting lock
    // (failure() HeldElsewhere) or the file cannot be opened (CannotOpen).
    bool tryLock(const QString &path, Mode mode, Options options = {});
    void unlock();
    // Deletes the file while the lock is still held, then releases it, so that no other process
    // can take the lock on the file being deleted. False when the file could not be deleted.
    bool unlockAndRemove();

    bool isLocked() const { return !m_key.isEmpty(); }
    Mode mode() const { return m_mode; }
    QString path() const { return m_path; }
    Failure failure() const { return m_failure; }
    QString errorString() const { return m_error; }

    // True when this process holds a lock on the file through any FileLock.
    static bool heldByThisProcess(const QString &path);

private:
    QString m_key;
    QString m_path;
    Mode m_mode = Mode::Shared;
    Failure m_failure = Failure::None;
    QString m_error;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(FileLock::Options)

// "Delete it if nobody holds it": every entry of the folder whose name matches the file name of
// `path` without regard to letter case is locked and deleted. True when none is left afterwards
// (also when there was none); false when one is held by another process or by this one, or could
// not be deleted.
bool removeStaleLock(const QString &path);

// The sidecar file of a data folder on which every copy that has the folder's project database
// open holds a shared lock, and which a step needing the database to itself locks exclusively.
QString presenceFilePath(const QString &dataFolder);
