// The query sheet register over a synthetic register of 100,000 sheets, 300,000 recipients and
// 2,000 companies: opening TQSHEETS, moving to another sheet, the next-number proposal, and the
// memory of the process with TQSHEETS open.
#include "benchsession.h"
#include "core/app/appcontext.h"
#include "core/projects/demoregister.h"
#include "core/queries/querynumbering.h"
#include "core/queries/sheetlistmodel.h"
#include "storage/projectdatabase.h"
#include "ui/framework/qtui.h"
#include "ui/queries/querysheetsscreen.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

const char *const makeRegisterOption = "--make-register";

// The register is made by a second run of this program, so that the memory measured here holds
// nothing left over from making it.
struct Register {
    Register() {
        folder = dir.path() + QLatin1Char('/');
        QProcess maker;
        maker.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(makeRegisterOption), folder});
        if (!maker.waitForFinished(-1) || maker.exitCode() != 0)
            qFatal("the synthetic register could not be made");
    }
    QTemporaryDir dir;
    QString folder;
};

Register &theRegister() {
    static Register r;
    return r;
}

// A run of the program on the register: shared values, the Ui and the context.
struct Session : BenchSession {
    Session()
        : BenchSession(theRegister().folder) {}
};

double statusKilobytes(const char *field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toDouble();
    }
    return 0;
}

// TQSHEETS opened as the main menu opens it: the project database opened, the screen built,
// the list of every sheet loaded, the first sheet shown and everything painted.
void sheetsScreenOpened(benchmark::State &state) {
    theRegister();
    int rows = 0;
    for (auto _ : state) {
        Session session;
        QuerySheetsScreen screen(*session.context);
        screen.show();
        QCoreApplication::processEvents();
        rows = screen.findChild<QTableView *>(QStringLiteral("sheetList"))->model()->rowCount();
        state.PauseTiming();
        screen.hide();
        state.ResumeTiming();
    }
    if (rows != 100000)
        state.SkipWithError("register not as built");
}
BENCHMARK(sheetsScreenOpened)->Unit(benchmark::kMillisecond)->Iterations(10);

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
        row = (row + 7919) % rows;
        list->setCurrentIndex(list->model()->index(row, 0));
        QCoreApplication::processEvents();
    }
    if (screen.currentSheet() != static_cast<SheetListModel *>(list->model())->keyAt(row))
        state.SkipWithError("the sheet did not follow the list");
}
BENCHMARK(sheetMoved)->Unit(benchmark::kMillisecond);

// The number proposed when the originator of a new sheet is left.
void nextNumberProposed(benchmark::State &state) {
    Session session;
    Database &db = session.context->project();
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> company(0, 1999);
    std::uniform_int_distribution<int> type(0, 3);
    for (auto _ : state) {
        const QString number = QueryNumbering::nextNumber(
            db, DemoRegister::companyRef(company(rng)), DemoRegister::typeCode(type(rng)));
        benchmark::DoNotOptimize(number.size());
    }
}
BENCHMARK(nextNumberProposed)->Unit(benchmark::kMicrosecond);

// The memory of the process while TQSHEETS is open on the register (after moving through it).
void memoryWithSheetsOpen(benchmark::State &state) {
    Session session;
    for (auto _ : state) {
        QuerySheetsScreen screen(*session.context);
        screen.show();
        QCoreApplication::processEvents();
        auto *list = screen.findChild<QTableView *>(QStringLiteral("sheetList"));
        for (int row = 0; row < list->model()->rowCount(); row += 997) {
            list->setCurrentIndex(list->model()->index(row, 0));
            QCoreApplication::processEvents();
        }
        state.counters["rss_MB"] = statusKilobytes("VmRSS:") / 1024.0;
        state.counters["peak_rss_MB"] = statusKilobytes("VmHWM:") / 1024.0;
    }
}
BENCHMARK(memoryWithSheetsOpen)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv) {
    if (argc == 3 && qstrcmp(argv[1], makeRegisterOption) == 0) {
        QCoreApplication app(argc, argv);
        DemoRegister reg;
        reg.companies = 2000;
        reg.sheets = 100000;
        reg.recipientsPerSheet = 3;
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
