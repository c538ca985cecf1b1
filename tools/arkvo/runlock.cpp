/*
 * Creates a lock file and holds an exclusive system lock on it for the object's lifetime. Failing
 * to open the file and failing to lock it end in the same Error, and neither system waits for a
 * lock held elsewhere.
 */
#include "runlock.h"
#include "arkvo.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace Arkvo {

RunLock::RunLock(const fs::path &folder, const std::string &token)
    : m_path(folder / (".arkvo-" + token + ".lck")) {
#ifdef _WIN32
    // Sharing for deletion lets the destructor remove the file while this handle is open.
    HANDLE h = CreateFileW(m_path.c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    OVERLAPPED ov = {};
    if (h == INVALID_HANDLE_VALUE ||
        !LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                    &ov)) {
        // The destructor does not run when a constructor throws, so the handle is closed here.
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
        throw Error("cannot write " + quoted(m_path));
    }
    m_handle = h;
#else
    m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    // The zeroed start and length cover the whole file. The lock belongs to the process: closing
    // any other descriptor of this file in it would drop the lock.
    if (m_fd < 0 || ::fcntl(m_fd, F_SETLK, &fl) != 0) {
        if (m_fd >= 0)
            ::close(m_fd);
        throw Error("cannot write " + quoted(m_path));
    }
#endif
}

RunLock::~RunLock() {
    std::error_code ec;
    // Deleted while still held, so nobody takes the lock of a file that is going.
    fs::remove(m_path, ec);
#ifdef _WIN32
    CloseHandle(static_cast<HANDLE>(m_handle));
#else
    ::close(m_fd);
#endif
}

} // namespace Arkvo
