#include "syntheticregister.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// How long the synthetic register takes to build, so that other figures can be read against it.
static void buildSyntheticRegister(benchmark::State &state) {
    for (auto _ : state) {
        QTemporaryDir dir;
        SyntheticRegister reg;
        reg.sheets = int(state.range(0));
        reg.build(dir.path());
    }
}
BENCHMARK(buildSyntheticRegister)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
