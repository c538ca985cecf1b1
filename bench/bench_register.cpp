#include "core/projects/demoregister.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// How long the made-up register takes to build, so that other figures can be read against it.
static void buildDemoRegister(benchmark::State &state) {
    for (auto _ : state) {
        QTemporaryDir dir;
        DemoRegister reg;
        reg.sheets = int(state.range(0));
        reg.build(dir.path());
    }
}
BENCHMARK(buildDemoRegister)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
