// Start-up to the project list: PICKDATA over a workstation list of 500 projects, from the
// screen's construction (opening and tidying the list, loading the rows) to its first paint.
#include "base/sharedvalues.h"
#include "base/ui.h"
#include "core/app/appcontext.h"
#include "core/projects/workstationlist.h"
#include "ui/framework/screenregistry.h"
#include "ui/projects/pickdatascreen.h"
#include "ui/widgets/recordgrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {
// Nothing is asked in these runs.
class SilentUi : public Ui {
public:
    Answer message(const Message &m) override { return m.defaultAnswer; }
    int runScreen(QObject *) override { return 0; }
    int openScreen(const QString &, const QVariantList &) override { return 0; }
    QString chooseFolder(const QString &, const QString &) override { return {}; }
    QString chooseFile(const QString &, const QString &, const QString &) override { return {}; }
    QString chooseSaveFile(const QString &, const QString &, const QString &) override {
        return {};
    }
    QString choosePicture(const QString &) override { return {}; }
    QString choosePrinter(const QString &) override { return {}; }
    bool openWithDesktop(const QString &) override { return false; }
    int runScript(const QString &) override { return 0; }
    [[noreturn]] void endProgram() override { throw ProgramEnd{}; }
    bool programEnded() const override { return false; }
};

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

double firstStartMs = 0;

void startUpToProjectList(benchmark::State &state) {
    for (auto _ : state)
        state.SetIterationTime(firstStartMs / 1000.0);
    state.counters["ms_from_main"] = firstStartMs;
}

void projectListFirstPaint(benchmark::State &state) {
    Workstation ws(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(showList(ws));
}
} // namespace

BENCHMARK(startUpToProjectList)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(projectListFirstPaint)->Arg(500)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    QElapsedTimer sinceMain;
    sinceMain.start();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerAllScreens();
    {
        // The list is made beforehand: what is timed is the program's own work from main to
        // the list's first paint.
        static Workstation *ws = nullptr;
        QElapsedTimer setup;
        setup.start();
        ws = new Workstation(500);
        const qint64 setupMs = setup.elapsed();
        showList(*ws);
        firstStartMs = double(sinceMain.elapsed() - setupMs);
        delete ws;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
