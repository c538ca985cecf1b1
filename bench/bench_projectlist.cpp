// Start-up to the project list: PICKDATA over a workstation list of 500 projects, from the
// screen's construction (opening and tidying the list, loading the rows) to its first paint.
// Each start-up is a new process (this program started again with --start-up-once), so every
// iteration measures one: the time from main to the list's first paint that the new process
// reports, and the whole process's wall time beside it.
#include "base/sharedvalues.h"
#include "base/silentui.h"
#include "base/ui.h"
#include "core/app/appcontext.h"
#include "core/projects/workstationlist.h"
#include "ui/framework/screenregistry.h"
#include "ui/projects/pickdatascreen.h"
#include "ui/widgets/recordgrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Workstation {
    QTemporaryDir dir;
    SharedValues sv;
    SilentUi ui;
    AppContext context{sv, ui};

    explicit Workstation(int projects) {
        sv.doclocation = dir.path() + QStringLiteral("/ws/");
        sv.whereami = dir.path() + QStringLiteral("/program/");
        sv.base_path = dir.path() + QStringLiteral("/data/");
        std::unique_ptr<WorkstationList> list;
        WorkstationList::open(sv.doclocation, sv.dtafile, list);
        for (int i = 0; i < projects; ++i)
            list->add(QStringLiteral("PROJECT %1 HOSPITAL WING %2").arg(i * 7919 % 1000).arg(i),
                      sv.base_path + QStringLiteral("P%1/").arg(i));
        sv.lastproject = QStringLiteral("PROJECT 0 HOSPITAL WING 0");
    }
};

// Constructs the screen and paints it once; returns the number of rows shown.
int showList(Workstation &ws) {
    PickDataScreen screen(ws.context);
    screen.show();
    screen.grab();
    const int rows = screen.list()->rowCount();
    screen.hide();
    return rows;
}

const char *const startUpOnceOption = "--start-up-once";

// One start-up in a new process; its time from main to the first paint, or -1 on failure.
double startUpInNewProcess(double &processMs) {
    QElapsedTimer wall;
    wall.start();
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(startUpOnceOption)});
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0)
        return -1;
    processMs = double(wall.nsecsElapsed()) / 1e6;
    bool ok = false;
    const double ms = child.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? ms : -1;
}

void startUpToProjectList(benchmark::State &state) {
    std::vector<double> processTimes;
    for (auto _ : state) {
        double processMs = 0;
        const double ms = startUpInNewProcess(processMs);
        if (ms < 0) {
            state.SkipWithError("the start-up process failed");
            break;
        }
        state.SetIterationTime(ms / 1000.0);
        processTimes.push_back(processMs);
    }
    double sum = 0;
    for (const double ms : processTimes)
        sum += ms;
    if (!processTimes.empty())
        state.counters["process_ms"] = sum / double(processTimes.size());
}

void projectListFirstPaint(benchmark::State &state) {
    Workstation ws(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(showList(ws));
}
} // namespace

BENCHMARK(startUpToProjectList)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(projectListFirstPaint)->Arg(500)->Unit(benchmark::kMillisecond);

// The start-up measured in a process of its own: prints the milliseconds from main to the
// list's first paint, leaving out making the workstation list beforehand.
int startUpOnce(QElapsedTimer &sinceMain, int argc, char **argv) {
    QApplication app(argc, argv);
    registerAllScreens();
    QElapsedTimer setup;
    setup.start();
    auto ws = std::make_unique<Workstation>(500);
    const qint64 setupNs = setup.nsecsElapsed();
    benchmark::DoNotOptimize(showList(*ws));
    std::printf("%.3f\n", double(sinceMain.nsecsElapsed() - setupNs) / 1e6);
    return 0;
}

int main(int argc, char **argv) {
    QElapsedTimer sinceMain;
    sinceMain.start();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 2 && qstrcmp(argv[1], startUpOnceOption) == 0)
        return startUpOnce(sinceMain, argc, argv);
    QApplication app(argc, argv);
    registerAllScreens();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
