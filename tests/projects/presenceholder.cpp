// A second copy of the program that has a project open: it takes the shared presence lock of a
// data folder, prints "locked" (or "refused" and ends) and sleeps until it is killed.
//   presenceholder FOLDER
#include "base/filelocks.h"

#include <QString>

#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char **argv) {
    if (argc != 2)
        return 2;
    FileLock lock;
    const bool locked =
        lock.tryLock(presenceFilePath(QString::fromLocal8Bit(argv[1])), FileLock::Mode::Shared);
    std::puts(locked ? "locked" : "refused");
    std::fflush(stdout);
    if (!locked)
        return 1;
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}
