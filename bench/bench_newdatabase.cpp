// Creating a new project database: the table builder in automatic mode followed by the
// structure upgrade to the program's version, as the main loop runs them for a new folder.
#include "storage/buildlock.h"
#include "storage/projectdatabase.h"
#include "storage/structurecheck.h"
#include "storage/structureupgrade.h"
#include "storage/tablebuilder.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
class Quiet : public TableBuilder::Observer {
public:
    void message(const QString &) override {}
    void status(int, const QString &) override {}
    bool importDefaultNames() override { return true; }
};

void createNewDatabase(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/NEW/");
        QDir().mkpath(folder);
        state.ResumeTiming();

        Quiet quiet;
        TableBuilder builder(folder, dir.path() + QStringLiteral("/program/"));
        if (builder.build(quiet) != TableBuilder::Outcome::Built)
            state.SkipWithError("not built");
        BuildLock lock;
        lock.take(folder);
        auto db = ProjectDatabase::open(folder);
        const QString reached = StructureUpgrade::run(*db, StructureCheck::databaseVersion(*db),
                                                      [](const QString &) {});
        lock.release();
        if (reached != u"1.02")
            state.SkipWithError("not upgraded");

        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
}
} // namespace

BENCHMARK(createNewDatabase)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
