// The register reports over made-up registers, each figure printed with its ratio to the
// reference measured in the same run or to its goal:
// - reading the rows of a simple register report (every sheet of the type, into the compact
//   work table) at 100,000 and 1,000,000 sheets, against SELECT * over the same sheets in key
//   order reading every column ("ratio"; goal: at most 2);
// - a 10,000-sheet register whose sheets have long details and further-action texts shown in
//   the preview up to its first page ("goal_ratio": the time over 1 s) and written as a PDF file
//   page by page ("goal_ratio": the time over 3 s), against the same PDF written from pages held
//   whole ("ratio").
#include "base/sharedvalues.h"
#include "core/projects/demoregister.h"
#include "reports/registerselection.h"
#include "reports/reportjob.h"
#include "reportwriter/reportpainter.h"
#include "storage/projectdatabase.h"
#include "ui/framework/qtui.h"
#include "ui/printing/reportpreviewscreen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace RegisterSelection;

namespace {

const QDate asAt(2023, 1, 2);

// A paragraph added to every sheet's details and further action: a register with long texts.
const QString longText = QStringLiteral(
    " The contractor notes that the drawings issued for construction do not agree with the "
    "structural engineer's calculations at the junction of the transfer beam and the core wall, "
    "and asks which of the two governs. Until an answer is given the reinforcement of the level "
    "three slab cannot be fixed, the formwork stays in place and the pour planned for the end of "
    "the month will move; the programme allows two weeks for the answer before the critical path "
    "is affected. Please confirm the bar sizes, the lap lengths and the position of the "
    "construction joint, and whether the openings for the services shown on the mechanical "
    "drawings may be formed as drawn or need trimming bars of their own.");

struct Register {
    explicit Register(int sheets, int types, bool longTexts = false) {
        folder = dir.path() + QLatin1Char('/');
        DemoRegister reg;
        reg.sheets = sheets;
        reg.types = types;
        // The As-at date falls in the register's second year.
        reg.until = QDate(2023, 6, 30);
        reg.build(folder);
        db = ProjectDatabase::open(folder);
        if (longTexts) {
            db->execute(QStringLiteral("UPDATE POPTQ SET DETAILS = DETAILS || ?, "
                                       "FURTHER = FURTHER || ?"),
                        {longText, longText});
        }
    }
    QTemporaryDir dir;
    QString folder;
    std::unique_ptr<Database> db;
};

Register &oneTypeRegister(int sheets) {
    static std::map<int, std::unique_ptr<Register>> registers;
    std::unique_ptr<Register> &r = registers[sheets];
    if (!r)
        r = std::make_unique<Register>(sheets, 1);
    return *r;
}

Register &reportRegister() {
    static Register r(10000, 1, true);
    return r;
}

// "Outstanding & Overdue" for TQ as at the date, for two actionees, details holding "FIRE".
Criteria outstandingCriteria() {
    Criteria c;
    c.type = DemoRegister::typeCode(0);
    c.asAt = asAt;
    const std::array<DateOption, dateCount> options =
        criterionOptions(Criterion::OutstandingAndOverdue);
    for (int i = 0; i < dateCount; ++i)
        c.dates[i].option = options[i];
    c.actionee = DemoRegister::companyRef(17);
    c.orActionee = DemoRegister::companyRef(1234);
    c.details = QStringLiteral("FIRE");
    return c;
}

Criteria allRecords() {
    Criteria c = outstandingCriteria();
    c.dates = {};
    c.actionee.clear();
    c.orActionee.clear();
    c.details.clear();
    return c;
}

// Reading the rows of a simple register report of every sheet, against SELECT * in key order.
void readRows(benchmark::State &state) {
    Database &db = *oneTypeRegister(int(state.range(0))).db;
    const Criteria c = allRecords();
    const QStringList fields = printedFields(ReportColumns::SimpleNonFinancial);
    Statement all = db.prepare(
        QStringLiteral("SELECT * FROM POPTQ WHERE TYPE = ? ORDER BY MADEBY, TYPE, QUERYNO"));
    const auto selectAll = [&] {
        all.reset();
        all.bind(1, padded(c.type, 3));
        const int columns = all.columnCount();
        qint64 rows = 0;
        qint64 read = 0;
        while (all.step()) {
            for (int i = 0; i < columns; ++i)
                read += all.text(i).size();
            ++rows;
        }
        benchmark::DoNotOptimize(read);
        return rows;
    };
    double rowsSeconds = 0;
    double querySeconds = 0;
    qint64 count = 0;
    qsizetype bytes = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const std::shared_ptr<SheetRows> rows =
            selectRows(db, c, fields, [](const QString &, const QString &) { return true; });
        const double r = timer.nsecsElapsed() / 1e9;
        timer.restart();
        const qint64 queried = selectAll();
        const double q = timer.nsecsElapsed() / 1e9;
        if (rows->size() != queried) {
            state.SkipWithError("the rows and the query do not agree");
            return;
        }
        count = queried;
        bytes = rows->memoryUsed();
        state.SetIterationTime(r);
        rowsSeconds += r;
        querySeconds += q;
    }
    state.counters["sheets"] = double(count);
    state.counters["rows_MB"] = double(bytes) / (1024.0 * 1024.0);
    state.counters["query_ms"] = 1000 * querySeconds / double(state.iterations());
    state.counters["ratio"] = rowsSeconds / querySeconds;
}
BENCHMARK(readRows)
    ->ArgName("sheets")
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The register report's input as PRNTQSHT hands it over: every sheet of the type, As at the date.
struct ReportInput {
    ReportInput(bool full) {
        Register &r = reportRegister();
        sv.date = asAt;
        sv.project = QStringLiteral("P100");
        context.values = &sv;
        context.database = r.db.get();
        const Criteria c = allRecords();
        context.sheets = selectRows(*r.db, c,
                                    printedFields(full ? ReportColumns::FullNonFinancial
                                                       : ReportColumns::SimpleNonFinancial));
        context.parameters.type = c.type;
        context.parameters.topLine = QStringLiteral("Technical Query Register");
        context.parameters.secondLine = QStringLiteral("All Records Selected");
        context.parameters.fullForm = full;
    }
    SharedValues sv;
    ReportContext context;
};

// From the work table to the preview window showing its first page.
void previewFirstPage(benchmark::State &state) {
    ReportInput input(state.range(0) != 0);
    if (input.context.sheets->size() != 10000) {
        state.SkipWithError("register not as built");
        return;
    }
    QtUi ui;
    int pages = 0;
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const ReportJob job = ReportJob::named(QStringLiteral("PRNQSHT"), input.context);
        ReportPreviewScreen preview(ui, job, QString());
        preview.show();
        QCoreApplication::processEvents();
        pages = preview.findChild<QPrintPreviewWidget *>()->pageCount();
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        total += seconds;
        preview.hide();
    }
    state.counters["pages"] = pages;
    state.counters["goal_ratio"] = total / double(state.iterations()) / 1.0;
}
BENCHMARK(previewFirstPage)
    ->ArgName("full")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// From the work table to the pages: the layout built and broken into pages (part of both the
// preview and the PDF).
void paginateRegister(benchmark::State &state) {
    ReportInput input(state.range(0) != 0);
    int pages = 0;
    for (auto _ : state) {
        const ReportJob job = ReportJob::named(QStringLiteral("PRNQSHT"), input.context);
        pages = job.paginate().pageCount();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(paginateRegister)
    ->ArgName("full")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// From the work table to the whole report written as a PDF file page by page, against the same
// file written from the pages held whole.
void writePdf(benchmark::State &state) {
    ReportInput input(state.range(0) != 0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("register.pdf"));
    const QString held = dir.filePath(QStringLiteral("held.pdf"));
    int pages = 0;
    double streamSeconds = 0;
    double heldSeconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const ReportJob job = ReportJob::named(QStringLiteral("PRNQSHT"), input.context);
        if (!job.writePdf(path, nullptr, &pages))
            state.SkipWithError("the PDF file could not be written");
        const double s = timer.nsecsElapsed() / 1e9;
        timer.restart();
        const ReportJob again = ReportJob::named(QStringLiteral("PRNQSHT"), input.context);
        if (!ReportPainter::writePdf(again.paginate(), held))
            state.SkipWithError("the PDF file could not be written");
        const double h = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(s);
        streamSeconds += s;
        heldSeconds += h;
    }
    state.counters["pages"] = pages;
    state.counters["pdf_MB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    state.counters["held_ms"] = 1000 * heldSeconds / double(state.iterations());
    state.counters["ratio"] = streamSeconds / heldSeconds;
    state.counters["goal_ratio"] = streamSeconds / double(state.iterations()) / 3.0;
}
BENCHMARK(writePdf)
    ->ArgName("full")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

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
