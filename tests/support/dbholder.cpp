// A second copy of the program for the lock and crash tests; it prints what it holds and sleeps
// until it is killed:
//   dbholder lock FOLDER               holds FOLDER's LOCKED.DCT               -> "locked"
//   dbholder hold FILE                 holds an exclusive lock on FILE, as a
//                                      backup, restore or archiver at work does -> "locked"
//   dbholder presence FOLDER           has FOLDER's project open (shared)      -> "locked"
//   dbholder list FOLDER DTAFILE       holds the workstation list to itself    -> "locked"
//   dbholder upgrade FOLDER inside:V   upgrades and stops inside the step to V -> "working V"
//   dbholder upgrade FOLDER after:V    upgrades and stops once V is written    -> "done V"
//   dbholder build FOLDER WHEREAMI     builds a new database and stops at the
//                                      question about the default names        -> "asking"
//   dbholder midsave FOLDER            has the project open and stops in the middle
//                                      of a save that renames every company    -> "working"
// Anything it cannot take prints "refused" and ends.
#include "base/filelocks.h"
#include "core/projects/workstationlist.h"
#include "storage/buildlock.h"
#include "storage/projectdatabase.h"
#include "storage/structurecheck.h"
#include "storage/structureupgrade.h"
#include "storage/tablebuilder.h"

#include <QString>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {
[[noreturn]] void holdForever(const char *text) {
    std::puts(text);
    std::fflush(stdout);
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

class StopAtQuestion : public TableBuilder::Observer {
public:
    void message(const QString &) override {}
    void status(int, const QString &) override {}
    bool importDefaultNames() override { holdForever("asking"); }
};

int refused() {
    std::puts("refused");
    std::fflush(stdout);
    return 1;
}
} // namespace

int main(int argc, char **argv) {
    if (argc < 3)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    FileLock lock;
    if (mode == u"lock") {
        if (!lock.tryLock(folder + ProjectDatabase::lockFileName, FileLock::Mode::Exclusive))
            return refused();
        holdForever("locked");
    }
    if (mode == u"hold") {
        if (!lock.tryLock(folder, FileLock::Mode::Exclusive))
            return refused();
        holdForever("locked");
    }
    if (mode == u"presence") {
        if (!lock.tryLock(presenceFilePath(folder), FileLock::Mode::Shared))
            return refused();
        holdForever("locked");
    }
    if (mode == u"list" && argc == 4) {
        if (!lock.tryLock(WorkstationList::presencePath(folder, QString::fromLocal8Bit(argv[3])),
                          FileLock::Mode::Exclusive))
            return refused();
        holdForever("locked");
    }
    if (mode == u"upgrade" && argc == 4) {
        const QString stop = QString::fromLocal8Bit(argv[3]);
        BuildLock build;
        if (build.take(folder) != BuildLock::Result::Taken)
            return refused();
        auto db = ProjectDatabase::open(folder);
        QString written;
        StructureUpgrade::run(
            *db, StructureCheck::databaseVersion(*db),
            [&](const QString &) {
                if (!written.isEmpty() && stop == QStringLiteral("after:") + written)
                    holdForever(qPrintable(QStringLiteral("done ") + written));
            },
            [&](const QString &to) {
                if (stop == QStringLiteral("inside:") + to)
                    holdForever(qPrintable(QStringLiteral("working ") + to));
                written = to;
            });
        build.release();
        std::puts("finished");
        return 0;
    }
    if (mode == u"midsave") {
        auto db = ProjectDatabase::open(folder, false);
        if (!db->tryHoldProject(false))
            return refused();
        Transaction save(*db);
        db->execute(QStringLiteral("UPDATE POPNM SET NAME = ?"), {QStringLiteral("NEW")});
        holdForever("working");
    }
    if (mode == u"build" && argc == 4) {
        StopAtQuestion observer;
        TableBuilder builder(folder, QString::fromLocal8Bit(argv[3]));
        if (builder.build(observer) != TableBuilder::Outcome::Built)
            return refused();
        std::puts("finished");
        return 0;
    }
    return 2;
}
