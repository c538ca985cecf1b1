/*
 * Keeps one table per process of open lock files, keyed by real path, and counts the FileLock
 * objects using each. tryLock opens and locks a file on its first use, or joins the existing entry
 * and upgrades the lock when exclusive use is asked for. unlock lowers the count, then closes the
 * file or downgrades the lock as the remaining users require. A mutex covers the table and the
 * system calls made on its entries. The Windows and POSIX halves supply the same helpers, so the
 * FileLock methods hold no platform code.
 */
#include "base/filelocks.h"

#include "base/pathprocs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <mutex>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_WIN
using Handle = HANDLE;
const Handle invalidHandle = INVALID_HANDLE_VALUE;
#else
using Handle = int;
constexpr Handle invalidHandle = -1;
#endif

enum class LockResult { Ok, Held, Error };

// One open lock file. The two counts say how many FileLock objects use it in each mode, while
// `held` records the lock the process has from the system. The entry leaves the table when both
// counts reach zero.
struct Entry {
    Handle handle = invalidHandle;
    int shared = 0;
    int exclusive = 0;
    FileLock::Mode held = FileLock::Mode::Shared;
};

// Not recursive: a method that holds it must not call tryLock, unlock or heldByThisProcess.
std::mutex registryMutex;

std::map<QString, Entry> &registry() {
    static std::map<QString, Entry> entries;
    return entries;
}

// Gives every spelling of a file one key. A file not made yet has no canonical path, so its folder
// is resolved instead: with /data linking to /srv/d, a new /data/x gets the key /srv/d/x, which is
// also its canonical path once it exists as a plain file.
QString lockKey(const QString &path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        return QDir::cleanPath(info.absoluteFilePath());
    return folder + QLatin1Char('/') + info.fileName();
}

#ifdef Q_OS_WIN

Handle openFile(const QString &path, bool create, QString *error) {
    // FILE_SHARE_DELETE lets unlockAndRemove delete the file while this handle is still open.
    const Handle h =
        CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        *error = QStringLiteral("cannot open (error %1)").arg(GetLastError());
    return h;
}

void closeFile(Handle h) {
    CloseHandle(h);
}

LockResult lockFile(Handle h, FileLock::Mode mode) {
    OVERLAPPED ov = {};
    DWORD flags = LOCKFILE_FAIL_IMMEDIATELY;
    if (mode == FileLock::Mode::Exclusive)
        flags |= LOCKFILE_EXCLUSIVE_LOCK;
    // Offset zero in `ov` with the largest possible length covers the whole file; unlockFile must
    // name the same range.
    if (LockFileEx(h, flags, 0, MAXDWORD, MAXDWORD, &ov))
        return LockResult::Ok;
    const DWORD e = GetLastError();
    return e == ERROR_LOCK_VIOLATION || e == ERROR_IO_PENDING ? LockResult::Held
                                                              : LockResult::Error;
}

void unlockFile(Handle h) {
    OVERLAPPED ov = {};
    UnlockFileEx(h, 0, MAXDWORD, MAXDWORD, &ov);
}

// Windows cannot convert a lock in place: it is released and taken again, and put back as it
// was when the new one is refused.
LockResult changeLock(Handle h, FileLock::Mode from, FileLock::Mode to) {
    unlockFile(h);
    const LockResult result = lockFile(h, to);
    if (result != LockResult::Ok)
        lockFile(h, from);
    return result;
}

bool stillNamesFile(Handle, const QString &) {
    return true;
}

void truncateFile(Handle h) {
    LARGE_INTEGER zero = {};
    SetFilePointerEx(h, zero, nullptr, FILE_BEGIN);
    SetEndOfFile(h);
}

#else

// A lock file is shared by every user who works in the folder, and an exclusive lock needs the
// file open for writing: whoever may read the new file (the creator's umask decides) may also
// write it.
void shareWriting(int fd) {
    struct stat info;
    if (::fstat(fd, &info) == 0) {
        const mode_t mode = info.st_mode & 07777;
        // Copies the read bits of group and others one place down, onto their write bits: 0644 &
        // 0044 is 0044, shifted 0022, giving 0666. A mode of 0640 becomes 0660, and 0600 stays as
        // it is.
        if (::fchmod(fd, mode | ((mode & 0044) >> 1)) != 0) {
            // Left as made: the creator's own copies still lock it.
        }
    }
}

Handle openFile(const QString &path, bool create, QString *error) {
    const QByteArray name = QFile::encodeName(path);
    int fd = -1;
    // Made here, or opened as another process made it (which may delete it again in between).
    for (int attempt = 0; attempt < 4 && fd < 0; ++attempt) {
        if (create) {
            // O_EXCL tells a file made here from one already present, so shareWriting changes the
            // mode of new files alone. EEXIST leads to the plain open below.
            fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_CREAT | O_EXCL, 0666);
            if (fd >= 0) {
                shareWriting(fd);
                break;
            }
            if (errno != EEXIST)
                break;
        }
        fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
        // ENOENT after EEXIST means the file was deleted between the two calls, so creation is
        // tried again. Without `create`, one attempt settles it.
        if (fd >= 0 || !create || errno != ENOENT)
            break;
    }
    // A folder this user may only read can still carry a shared lock.
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    // errno still belongs to the last open(), as no other call came in between.
    if (fd < 0)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    return fd;
}

void closeFile(Handle fd) {
    ::close(fd);
}

LockResult lockFile(Handle fd, FileLock::Mode mode) {
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = mode == FileLock::Mode::Exclusive ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0; // the whole file, however long it grows
    if (::fcntl(fd, F_SETLK, &fl) == 0)
        return LockResult::Ok;
    // POSIX allows either code for a conflicting lock. Anything else is an Error, such as EBADF
    // when an exclusive lock is asked of a file opened for reading alone.
    return errno == EACCES || errno == EAGAIN ? LockResult::Held : LockResult::Error;
}

// fcntl() converts a lock in place; a refused conversion leaves the old lock as it was.
LockResult changeLock(Handle fd, FileLock::Mode, FileLock::Mode to) {
    return lockFile(fd, to);
}

// Another process may delete or replace the file between our open() and our lock: then the
// lock guards a file nobody else can find, and the caller starts again.
bool stillNamesFile(Handle fd, const QString &path) {
    struct stat opened, named;
    if (::fstat(fd, &opened) != 0 || ::stat(QFile::encodeName(path).constData(), &named) != 0)
        return false;
    // Device and inode together identify a file, whatever its name.
    return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

void truncateFile(Handle fd) {
    if (::ftruncate(fd, 0) != 0) {
        // Nothing is ever written into a lock file; an old content does no harm.
    }
}

#endif

// Opens, locks, then checks that the path still leads to the locked file; the check has to come
// last, since the file can be replaced until the lock is held. On a mismatch it closes the file
// and starts over, up to eight times. A refused lock ends the loop at once, because waiting is not
// wanted. `failure` decides how the caller reports an invalid handle.
Handle openAndLock(const QString &path, FileLock::Mode mode, bool create,
                   FileLock::Failure *failure, QString *error) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const Handle h = openFile(path, create, error);
        if (h == invalidHandle) {
            *failure = FileLock::Failure::CannotOpen;
            return invalidHandle;
        }
        const LockResult result = lockFile(h, mode);
        if (result != LockResult::Ok) {
            closeFile(h);
            *failure = result == LockResult::Held ? FileLock::Failure::HeldElsewhere
                                                  : FileLock::Failure::CannotOpen;
            *error = result == LockResult::Held ? QStringLiteral("held by another process")
                                                : QStringLiteral("cannot be locked");
            return invalidHandle;
        }
        if (stillNamesFile(h, path))
            return h;
        closeFile(h);
    }
    *failure = FileLock::Failure::CannotOpen;
    *error = QStringLiteral("keeps being replaced");
    return invalidHandle;
}

FileLock::Mode strongest(const Entry &e) {
    return e.exclusive > 0 ? FileLock::Mode::Exclusive : FileLock::Mode::Shared;
}

} // namespace

FileLock::FileLock(const QString &path, Mode mode, Options options) {
    tryLock(path, mode, options);
}

FileLock::~FileLock() {
    unlock();
}

FileLock::FileLock(FileLock &&other) noexcept
    : m_key(std::move(other.m_key))
    , m_path(std::move(other.m_path))
    , m_mode(other.m_mode)
    , m_failure(other.m_failure)
    , m_error(std::move(other.m_error)) {
    // A moved-from string need not be empty. A key left here would make the other object's
    // destructor lower the count a second time.
    other.m_key.clear();
}

FileLock &FileLock::operator=(FileLock &&other) noexcept {
    if (this != &other) {
        // The lock held so far must be given back before its key is overwritten, or its count
        // would stay raised.
        unlock();
        m_key = std::move(other.m_key);
        m_path = std::move(other.m_path);
        m_mode = other.m_mode;
        m_failure = other.m_failure;
        m_error = std::move(other.m_error);
        other.m_key.clear();
    }
    return *this;
}

bool FileLock::tryLock(const QString &path, Mode mode, Options options) {
    // Runs before the mutex is taken, because unlock takes the same mutex. A failed call therefore
    // leaves the object with no lock at all, even if it had one.
    unlock();
    m_path = fileSystemPath(path);
    m_mode = mode;
    m_failure = Failure::None;
    m_error.clear();
    const QString key = lockKey(m_path);

    std::lock_guard guard(registryMutex);
    auto &entries = registry();
    auto it = entries.find(key);
    // The first user in this process opens the file. Later ones share the handle, since on POSIX
    // closing a second descriptor would drop the process's lock.
    if (it == entries.end()) {
        const Handle h =
            openAndLock(m_path, mode, !options.testFlag(Option::DoNotCreate), &m_failure, &m_error);
        if (h == invalidHandle)
            return false;
        Entry entry;
        entry.handle = h;
        entry.held = mode;
        it = entries.emplace(key, entry).first;
    } else if (mode == Mode::Exclusive && it->second.held == Mode::Shared) {
        // A refusal returns with the entry and its counts untouched, so the objects already
        // sharing it stay registered.
        const LockResult result = changeLock(it->second.handle, Mode::Shared, Mode::Exclusive);
        if (result != LockResult::Ok) {
            m_failure = result == LockResult::Held ? Failure::HeldElsewhere : Failure::CannotOpen;
            m_error = result == LockResult::Held ? QStringLiteral("held by another process")
                                                 : QStringLiteral("cannot be locked");
            return false;
        }
        it->second.held = Mode::Exclusive;
    }
    // A shared request on an entry held exclusively is just counted; the system lock stays
    // exclusive until the last exclusive user leaves.
    if (mode == Mode::Exclusive)
        ++it->second.exclusive;
    else
        ++it->second.shared;
    // Emptied after the lock is granted, so a refused request leaves the content alone.
    if (options.testFlag(Option::Truncate))
        truncateFile(it->second.handle);
    // Set last: a non-empty key is what marks the object as locked and obliges unlock to lower a
    // count.
    m_key = key;
    return true;
}

void FileLock::unlock() {
    if (m_key.isEmpty())
        return;
    std::lock_guard guard(registryMutex);
    auto &entries = registry();
    const auto it = entries.find(m_key);
    m_key.clear();
    if (it == entries.end())
        return;
    Entry &entry = it->second;
    if (m_mode == Mode::Exclusive)
        --entry.exclusive;
    else
        --entry.shared;
    // The last user closes the file, which also releases the system lock. With counts of 1
    // exclusive and 1 shared, releasing the exclusive one leaves 0 and 1, so the branch below
    // returns the lock to shared.
    if (entry.exclusive == 0 && entry.shared == 0) {
        closeFile(entry.handle);
        entries.erase(it);
    } else if (entry.held == Mode::Exclusive && strongest(entry) == Mode::Shared) {
        changeLock(entry.handle, Mode::Exclusive, Mode::Shared);
        entry.held = Mode::Shared;
    }
}

bool FileLock::unlockAndRemove() {
    if (!isLocked())
        return false;
    const bool removed = QFile::remove(m_path);
    unlock();
    return removed;
}

bool FileLock::heldByThisProcess(const QString &path) {
    const QString key = lockKey(fileSystemPath(path));
    std::lock_guard guard(registryMutex);
    return registry().count(key) > 0;
}

bool removeStaleLock(const QString &path) {
    const QString file = fileSystemPath(path);
    const QString folder = myFullPath(file);
    const QString name = file.mid(folder.size());
    if (name.isEmpty())
        return true;
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    bool remaining = false;
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const QString candidate = folder + entry;
        // Must be asked first: tryLock would succeed on a file this process already holds, and the
        // file would then be deleted under its user.
        if (FileLock::heldByThisProcess(candidate)) {
            remaining = true;
            continue;
        }
        FileLock lock;
        // DoNotCreate keeps a file that vanished since the listing from being made again.
        if (lock.tryLock(candidate, FileLock::Mode::Exclusive, FileLock::Option::DoNotCreate))
            lock.unlockAndRemove();
        const QFileInfo info(candidate);
        // exists() follows links and is false for a dangling one, so the link itself is tested
        // too.
        if (info.exists() || info.isSymLink())
            remaining = true;
    }
    return !remaining;
}

QString presenceFilePath(const QString &dataFolder) {
    return withSeparator(dataFolder) + QStringLiteral("Tollivant.DBC.presence");
}
