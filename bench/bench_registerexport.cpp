// The register exported to a spreadsheet: every sheet of one type of a 100,000-sheet register
// (with actionees, recipients for further action, comments and amounts) written to an Excel
// workbook and to a CSV file, from the selection to the file renamed into place. The goal is
// under 5 s for each.
#include "base/sharedvalues.h"
#include "core/projects/demoregister.h"
#include "reports/export/registerexport.h"
#include "reports/registerselection.h"
#include "storage/projectdatabase.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Register {
    Register() {
        folder = dir.path() + QLatin1Char('/');
        DemoRegister reg;
        reg.sheets = 100000;
        reg.types = 1;
        reg.companies = 60;
        reg.until = QDate(2023, 6, 30);
        reg.build(folder);
        db = ProjectDatabase::open(folder);
        sv.project = QStringLiteral("BENCH");
        sv.projtitle = QStringLiteral("Export benchmark");
        sv.inhibitdays = QStringLiteral("SAT,SUN,");
        sv.tempdir = dir.path() + QLatin1Char('/');
    }
    QTemporaryDir dir;
    QString folder;
    std::unique_ptr<Database> db;
    SharedValues sv;
};

Register &largeRegister() {
    static Register r;
    return r;
}

void exportRegister(benchmark::State &state, RegisterExport::Format format) {
    Register &r = largeRegister();
    RegisterExport::Request request;
    request.criteria.type = DemoRegister::typeCode(0);
    request.criteria.asAt = QDate(2023, 1, 2);
    const QString path =
        r.dir.filePath(format == RegisterExport::Format::Xlsx ? QStringLiteral("register.xlsx")
                                                              : QStringLiteral("register.csv"));
    RegisterExport::Outcome done;
    for (auto _ : state) {
        done = RegisterExport::write(*r.db, r.sv, request, path, format);
        if (!done.written)
            state.SkipWithError(qPrintable(done.problem));
    }
    state.counters["sheets"] = double(done.sheets);
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
}

// The floor: the selection's walk over the same sheets, handing each to nothing.
void walkOnly(benchmark::State &state) {
    Register &r = largeRegister();
    RegisterSelection::Criteria criteria;
    criteria.type = DemoRegister::typeCode(0);
    criteria.asAt = QDate(2023, 1, 2);
    qint64 sheets = 0;
    for (auto _ : state) {
        sheets = 0;
        RegisterSelection::forEachSelected(*r.db, criteria, [&](const Record &) {
            ++sheets;
            return true;
        });
    }
    state.counters["sheets"] = double(sheets);
}
BENCHMARK(walkOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

void exportXlsx(benchmark::State &state) {
    exportRegister(state, RegisterExport::Format::Xlsx);
}
BENCHMARK(exportXlsx)->Unit(benchmark::kMillisecond)->Iterations(3);

void exportCsv(benchmark::State &state) {
    exportRegister(state, RegisterExport::Format::Csv);
}
BENCHMARK(exportCsv)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
