// Takes a lock in a process of its own, for the lock tests:
//   lockholder shared|exclusive|instance PATH  prints "locked" and sleeps until killed, or
//                                              prints "refused" and ends
//   lockholder remove PATH                     prints "removed" or "kept" and ends
#include "base/filelocks.h"

#include <QString>

#include <cstdio>
#include <cstring>
#include <thread>

int main(int argc, char **argv) {
    if (argc != 3)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[2]);
    if (std::strcmp(argv[1], "remove") == 0) {
        std::puts(removeStaleLock(path) ? "removed" : "kept");
        return 0;
    }
    FileLock lock;
    bool locked = false;
    if (std::strcmp(argv[1], "shared") == 0)
        locked = lock.tryLock(path, FileLock::Mode::Shared);
    else if (std::strcmp(argv[1], "exclusive") == 0)
        locked = lock.tryLock(path, FileLock::Mode::Exclusive);
    else if (std::strcmp(argv[1], "instance") == 0)
        locked = lock.tryLock(path, FileLock::Mode::Exclusive, FileLock::Option::Truncate);
    else
        return 2;
    std::puts(locked ? "locked" : "refused");
    std::fflush(stdout);
    if (!locked)
        return 1;
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}
