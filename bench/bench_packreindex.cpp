// "Pack and Reindex" of a large register: 100,000 sheets with 300,000 recipients. Besides the
// time it reports how often the builder gave the screen a chance to show its progress and the
// longest stretch without one.
#include "core/projects/demoregister.h"
#include "storage/structurecheck.h"
#include "storage/tablebuilder.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>

namespace {
class Watch : public TableBuilder::Observer {
public:
    Watch() { m_since.start(); }
    void message(const QString &) override { tick(); }
    void status(int, const QString &) override { tick(); }
    bool importDefaultNames() override { return true; }
    void working() override { tick(); }

    int ticks = 0;
    qint64 longestGapMs = 0;

private:
    void tick() {
        ++ticks;
        longestGapMs = std::max(longestGapMs, m_since.restart());
    }
    QElapsedTimer m_since;
};

// One register of that size for both benchmarks.
QString registerFolder(int sheets) {
    static QTemporaryDir dir;
    static int built = 0;
    if (built != sheets) {
        DemoRegister reg;
        reg.sheets = sheets;
        reg.recipientsPerSheet = 3;
        reg.build(dir.path() + QLatin1Char('/'));
        built = sheets;
    }
    return dir.path() + QLatin1Char('/');
}

// The check made each time the main loop opens a project database.
void inspectAtOpening(benchmark::State &state) {
    const QString folder = registerFolder(int(state.range(0)));
    for (auto _ : state)
        if (!StructureCheck::inspect(folder).usable())
            state.SkipWithError("not usable");
}

void packAndReindex(benchmark::State &state) {
    const QString folder = registerFolder(int(state.range(0)));
    QTemporaryDir dir;
    for (auto _ : state) {
        Watch watch;
        TableBuilder builder(folder, dir.path() + QStringLiteral("/program/"));
        if (builder.build(watch) != TableBuilder::Outcome::Built)
            state.SkipWithError(qPrintable(builder.problem()));
        state.counters["progress_calls"] = watch.ticks;
        state.counters["longest_gap_ms"] = double(watch.longestGapMs);
    }
}
} // namespace

BENCHMARK(inspectAtOpening)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(packAndReindex)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
