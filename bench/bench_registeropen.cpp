// Opening the register at a million sheets: TQSHEETS opened on a made-up register of 1,000,000
// sheets and 2,000 companies, against reading the sheets' keys in key order with the sqlite3
// shell in the same run (the reference; the goal: within 1.2 times it). Also the list's keys
// loaded alone, and moving to another sheet, which must stay as fast as on a small register.
// Each figure is the mean of its iterations; ratio_to_shell is the ratio of the means.
#include "benchsession.h"
#include "core/app/appcontext.h"
#include "core/projects/demoregister.h"
#include "core/queries/sheetlistmodel.h"
#include "storage/projectdatabase.h"
#include "ui/framework/qtui.h"
#include "ui/queries/querysheetsscreen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

const char *const makeRegisterOption = "--make-register";
constexpr int sheetCount = 1000000;

// The register is made once per run, by a second run of this program, so that the memory
// measured here holds nothing left over from making it.
struct Register {
    Register() {
        folder = dir.path() + QLatin1Char('/');
        QProcess maker;
        maker.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(makeRegisterOption), folder});
        if (!maker.waitForFinished(-1) || maker.exitCode() != 0)
            qFatal("the made-up register could not be made");
    }
    QTemporaryDir dir;
    QString folder;
};

Register &theRegister() {
    static Register r;
    return r;
}

QString databaseFile() {
    return theRegister().folder + QStringLiteral("Tollivant.DBC");
}

struct Session : BenchSession {
    Session()
        : BenchSession(theRegister().folder) {}
};

double statusMegabytes(const char *field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// The reference: the sqlite3 shell reads the key columns of every sheet in key order (its
// output thrown away), timed from its start to its end; -1 when it cannot run.
double keysReadBySqliteShell() {
    static const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty())
        return -1;
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(shell, {databaseFile(), QStringLiteral("SELECT MADEBY, TYPE, QUERYNO FROM POPTQ "
                                                         "ORDER BY MADEBY, TYPE, QUERYNO")});
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return -1;
    return double(timer.nsecsElapsed()) / 1e6;
}

// Times `step` against the reference, the two taking turns in every iteration so that both
// see the same load of the machine; the ratio of their means goes in the counters.
template <typename Step> void againstReference(benchmark::State &state, Step step) {
    double referenceTotal = 0;
    double total = 0;
    for (auto _ : state) {
        const double reference = keysReadBySqliteShell();
        if (reference < 0) {
            state.SkipWithError("the sqlite3 shell is not installed or failed");
            return;
        }
        referenceTotal += reference;
        QElapsedTimer timer;
        timer.start();
        step();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        total += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["shell_keys_ms"] = referenceTotal / double(state.iterations());
    state.counters["ratio_to_shell"] = total / referenceTotal;
}

// The sheet list's keys loaded on their own.
void keysLoaded(benchmark::State &state) {
    Session session;
    SheetListModel model([&session]() -> Database & { return session.context->project(); });
    againstReference(state, [&] { model.reload(); });
    if (model.sheetCount() != sheetCount)
        state.SkipWithError("register not as built");
}
BENCHMARK(keysLoaded)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// TQSHEETS opened as the main menu opens it: the project database opened, the screen built,
// the list of every sheet loaded, the first sheet shown and everything painted (the goal:
// ratio_to_shell at most 1.2).
void registerOpened(benchmark::State &state) {
    theRegister();
    int rows = 0;
    double rssMb = 0;
    againstReference(state, [&] {
        Session session;
        QuerySheetsScreen screen(*session.context);
        screen.show();
        QCoreApplication::processEvents();
        rows = screen.findChild<QTableView *>(QStringLiteral("sheetList"))->model()->rowCount();
        rssMb = statusMegabytes("VmRSS:");
    });
    if (rows != sheetCount)
        state.SkipWithError("register not as built");
    state.counters["rss_MB"] = rssMb;
}
BENCHMARK(registerOpened)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Moving to another sheet in the list: the detail area, the type's labels, both recipient
// lists and the "Days" figure, painted.
void sheetMoved(benchmark::State &state) {
    Session session;
    QuerySheetsScreen screen(*session.context);
    screen.show();
    QCoreApplication::processEvents();
    auto *list = screen.findChild<QTableView *>(QStringLiteral("sheetList"));
    const int rows = list->model()->rowCount();
    int row = 0;
    for (auto _ : state) {
        row = (row + 7919 * 13) % rows;
        list->setCurrentIndex(list->model()->index(row, 0));
        QCoreApplication::processEvents();
    }
    if (screen.currentSheet() != static_cast<SheetListModel *>(list->model())->keyAt(row))
        state.SkipWithError("the sheet did not follow the list");
}
BENCHMARK(sheetMoved)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    if (argc == 3 && qstrcmp(argv[1], makeRegisterOption) == 0) {
        QCoreApplication app(argc, argv);
        DemoRegister reg;
        reg.companies = 2000;
        reg.sheets = sheetCount;
        reg.until = QDate(2026, 6, 30);
        reg.build(QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
