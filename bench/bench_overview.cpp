// The register overview over a synthetic register of 100,000 sheets, 300,000 recipients and
// 2,000 companies: the figures alone, and the OVERVIEW screen opened (project opened, figures,
// charts and tables built, shown and painted; the goal is under 500 ms), each against a
// reference: a plain read, as texts, of the columns the figures come from (the sheets' keys and
// five dates, and the actionees' keys and references) with nothing done to them.
#include "benchsession.h"
#include "core/app/appcontext.h"
#include "core/overview/overviewfigures.h"
#include "core/projects/demoregister.h"
#include "storage/projectdatabase.h"
#include "ui/framework/qtui.h"
#include "ui/overview/overviewscreen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QDate asAt(2024, 6, 14);

struct Register {
    Register() {
        folder = dir.path() + QLatin1Char('/');
        DemoRegister reg;
        reg.companies = 2000;
        reg.sheets = 100000;
        reg.recipientsPerSheet = 3;
        reg.until = QDate(2024, 6, 28);
        reg.build(folder);
    }
    QTemporaryDir dir;
    QString folder;
};

Register &theRegister() {
    static Register r;
    return r;
}

struct Session : BenchSession {
    Session()
        : BenchSession(theRegister().folder) {}
};

// The reference: the same rows read with nothing done to them.
qint64 plainRead(Database &db) {
    qint64 cells = 0;
    {
        Statement st = db.prepare(QStringLiteral(
            "SELECT MADEBY, TYPE, QUERYNO, DATERECD, ISSUDATE, RETNDATE, RETEDATE, RETURNDATE "
            "FROM POPTQ"));
        while (st.step()) {
            for (int c = 0; c < 8; ++c)
                cells += st.text(c).size();
        }
    }
    Statement st = db.prepare(
        QStringLiteral("SELECT MADEBY, TYPE, QUERYNO, NAMEREF FROM POPTQACT WHERE LEVEL = 'A'"));
    while (st.step()) {
        for (int c = 0; c < 4; ++c)
            cells += st.text(c).size();
    }
    return cells;
}

double referenceSeconds(Database &db) {
    QElapsedTimer timer;
    timer.start();
    benchmark::DoNotOptimize(plainRead(db));
    return timer.nsecsElapsed() / 1e9;
}

void overviewFigures(benchmark::State &state) {
    Session session;
    Database &db = session.context->project();
    const WorkingCalendar &calendar = session.context->calendar();
    double measured = 0;
    double reference = 0;
    int open = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const Overview::Figures f = Overview::compute(db, calendar, {asAt, {}});
        const double seconds = timer.nsecsElapsed() / 1e9;
        open = f.open;
        state.SetIterationTime(seconds);
        measured += seconds;
        reference += referenceSeconds(db);
    }
    if (open == 0)
        state.SkipWithError("no open sheets: the register is not as built");
    state.counters["open_sheets"] = open;
    state.counters["reference_ms"] = 1000 * reference / double(state.iterations());
    state.counters["ratio"] = measured / reference;
}
BENCHMARK(overviewFigures)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// OVERVIEW opened as the main menu opens it: the project opened, the screen built with its
// figures, charts and tables, shown and painted.
void overviewScreenOpened(benchmark::State &state) {
    theRegister();
    double measured = 0;
    double reference = 0;
    int sheets = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        Session session;
        OverviewScreen screen(*session.context, {asAt});
        screen.show();
        QCoreApplication::processEvents();
        const double seconds = timer.nsecsElapsed() / 1e9;
        sheets = screen.figures().sheets;
        state.SetIterationTime(seconds);
        measured += seconds;
        state.PauseTiming();
        screen.hide();
        reference += referenceSeconds(session.context->project());
        state.ResumeTiming();
    }
    if (sheets < 90000)
        state.SkipWithError("register not as built");
    state.counters["reference_ms"] = 1000 * reference / double(state.iterations());
    state.counters["ratio"] = measured / reference;
}
BENCHMARK(overviewScreenOpened)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
