// The register reports over synthetic registers: compiling "Outstanding & Overdue" for one type
// of a 100,000-sheet register with an actionee and a details-text criterion, measured against
// one hand-written SQL query that gives the same sheets; and a 10,000-sheet register report
// shown in the preview (up to its first page on the screen) and written as a PDF file.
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

#include <memory>

using namespace RegisterSelection;

namespace {

const QDate asAt(2023, 1, 2);

struct Register {
    explicit Register(int sheets, int types) {
        folder = dir.path() + QLatin1Char('/');
        DemoRegister reg;
        reg.sheets = sheets;
        reg.types = types;
        // The As-at date falls in the register's second year.
        reg.until = QDate(2023, 6, 30);
        reg.build(folder);
        db = ProjectDatabase::open(folder);
    }
    QTemporaryDir dir;
    QString folder;
    std::unique_ptr<Database> db;
};

Register &largeRegister() {
    static Register r(100000, 4);
    return r;
}

Register &reportRegister() {
    static Register r(10000, 1);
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

QStringList keysOf(const QList<Record> &records) {
    QStringList keys;
    for (const Record &r : records) {
        keys << r.text(QStringLiteral("MADEBY")) + r.text(QStringLiteral("TYPE")) +
                    r.text(QStringLiteral("QUERYNO"));
    }
    return keys;
}

// The same selection written by hand as one query.
QStringList handWrittenQuery(Database &db, const Criteria &c) {
    Statement st = db.prepare(QStringLiteral(
        "SELECT q.MADEBY, q.TYPE, q.QUERYNO FROM POPTQ q "
        "WHERE q.TYPE = ?1 AND (q.RETEDATE = '' OR q.RETEDATE > ?2) "
        "AND instr(upper(q.DETAILS), ?3) > 0 "
        "AND EXISTS (SELECT 1 FROM POPTQACT a WHERE a.TYPE = q.TYPE AND a.MADEBY = q.MADEBY "
        "AND a.QUERYNO = q.QUERYNO AND a.LEVEL = 'A' AND a.NAMEREF IN (?4, ?5)) "
        "ORDER BY q.MADEBY, q.TYPE, q.QUERYNO"));
    st.bindAll({padded(c.type, 3), dateToStorage(c.asAt), c.details, padded(c.actionee, 8),
                padded(c.orActionee, 8)});
    QStringList keys;
    while (st.step())
        keys << st.text(0) + st.text(1) + st.text(2);
    return keys;
}

void selectOutstandingAndOverdue(benchmark::State &state) {
    Database &db = *largeRegister().db;
    const Criteria c = outstandingCriteria();
    const QStringList expected = handWrittenQuery(db, c);
    if (expected.isEmpty() || keysOf(selectSheets(db, c).records) != expected) {
        state.SkipWithError("the selection and the query do not agree");
        return;
    }
    double selectSeconds = 0;
    double querySeconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const Result result =
            selectSheets(db, c, [](const QString &, const QString &) { return true; });
        const double selected = timer.nsecsElapsed() / 1e9;
        benchmark::DoNotOptimize(result.records.size());
        timer.restart();
        const QStringList keys = handWrittenQuery(db, c);
        const double queried = timer.nsecsElapsed() / 1e9;
        benchmark::DoNotOptimize(keys.size());
        state.SetIterationTime(selected);
        selectSeconds += selected;
        querySeconds += queried;
    }
    state.counters["sheets"] = double(expected.size());
    state.counters["query_ms"] = 1000 * querySeconds / double(state.iterations());
    state.counters["ratio"] = selectSeconds / querySeconds;
}
BENCHMARK(selectOutstandingAndOverdue)->UseManualTime()->Unit(benchmark::kMillisecond);

// The register report's input as PRNTQSHT hands it over: every sheet of the type, As at the date.
struct ReportInput {
    ReportInput(bool full) {
        Register &r = reportRegister();
        sv.date = asAt;
        sv.project = QStringLiteral("P100");
        context.values = &sv;
        context.database = r.db.get();
        Criteria c = outstandingCriteria();
        c.dates = {};
        c.actionee.clear();
        c.orActionee.clear();
        c.details.clear();
        context.records = selectSheets(*r.db, c).records;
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
    if (input.context.records.size() != 10000) {
        state.SkipWithError("register not as built");
        return;
    }
    QtUi ui;
    int pages = 0;
    for (auto _ : state) {
        const ReportJob job = ReportJob::named(QStringLiteral("PRNQSHT"), input.context);
        ReportPreviewScreen preview(ui, job, QString());
        preview.show();
        QCoreApplication::processEvents();
        pages = preview.findChild<QPrintPreviewWidget *>()->pageCount();
        state.PauseTiming();
        preview.hide();
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(previewFirstPage)
    ->ArgName("full")
    ->Arg(0)
    ->Arg(1)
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

// From the work table to the whole report written as a PDF file.
void writePdf(benchmark::State &state) {
    ReportInput input(state.range(0) != 0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("register.pdf"));
    int pages = 0;
    for (auto _ : state) {
        const ReportJob job = ReportJob::named(QStringLiteral("PRNQSHT"), input.context);
        const PaginatedReport report = job.paginate();
        pages = report.pageCount();
        if (!ReportPainter::writePdf(report, path))
            state.SkipWithError("the PDF file could not be written");
    }
    state.counters["pages"] = pages;
    state.counters["pdf_MB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
}
BENCHMARK(writePdf)->ArgName("full")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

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
