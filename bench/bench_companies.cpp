#include "core/app/appcontext.h"
#include "core/companies/companies.h"
#include "core/companies/referencechange.h"
#include "core/projects/demoregister.h"
#include "storage/projectdatabase.h"
#include "storage/tables.h"
#include "ui/companies/companyscreen.h"
#include "ui/framework/qtui.h"
#include "ui/widgets/recordgrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A project folder with a synthetic register, kept for the whole run, and a context on it.
struct Project {
    explicit Project(const DemoRegister &reg) {
        folder = dir.path() + QLatin1Char('/');
        reg.build(folder);
        sv.datalocation = folder;
        context = std::make_unique<AppContext>(sv, ui);
        ui.setContext(context.get());
    }
    QTemporaryDir dir;
    QString folder;
    SharedValues sv;
    QtUi ui;
    std::unique_ptr<AppContext> context;
};

// Made on first use and dropped before the application object goes.
std::unique_ptr<Project> tenThousand;

Project &tenThousandCompanies() {
    if (!tenThousand) {
        DemoRegister reg;
        reg.companies = 10000;
        reg.sheets = 0;
        tenThousand = std::make_unique<Project>(reg);
    }
    return *tenThousand;
}

void typeKey(QWidget *widget, Qt::Key key, const QString &text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &release);
}

// COMPANY opened over 10,000 companies: the list read, filled and painted.
void companyListShown(benchmark::State &state) {
    Project &p = tenThousandCompanies();
    for (auto _ : state) {
        CompanyScreen screen(*p.context);
        screen.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(screen.list()->rowCount());
        state.PauseTiming();
        screen.hide();
        state.ResumeTiming();
    }
}
BENCHMARK(companyListShown)->Unit(benchmark::kMillisecond);

// One keystroke in "Find" over 10,000 companies: the list positioned, the details shown and
// the list painted. References of the register are typed key by key; the box is emptied
// (outside the timing) when a reference is complete.
void findKeystroke(benchmark::State &state) {
    Project &p = tenThousandCompanies();
    CompanyScreen screen(*p.context);
    screen.show();
    QCoreApplication::processEvents();
    QLineEdit *find = screen.findBox();
    const QStringList targets = {DemoRegister::companyRef(9876), DemoRegister::companyRef(123),
                                 DemoRegister::companyRef(5555)};
    int target = 0;
    int typed = 0;
    for (auto _ : state) {
        const QString ref = targets.at(target);
        typeKey(find, Qt::Key_unknown, ref.mid(typed, 1).toLower());
        QCoreApplication::processEvents();
        if (++typed == ref.size()) {
            state.PauseTiming();
            find->clear();
            QCoreApplication::processEvents();
            typed = 0;
            target = (target + 1) % int(targets.size());
            state.ResumeTiming();
        }
    }
    if (screen.list()->rowCount() != 10001)
        state.SkipWithError("register not as built");
}
BENCHMARK(findKeystroke)->Unit(benchmark::kMicrosecond);

// The whole reference change (tables closed, project taken exclusively, every reference field
// rewritten in one transaction, committed) over 100,000 sheets and 300,000 recipients.
// range(0) companies share the sheets: with 2,000 a company originates 50 sheets; with 20 it
// originates 5,000 and is a recipient about 15,000 times.
void referenceChange(benchmark::State &state) {
    DemoRegister reg;
    reg.companies = int(state.range(0));
    reg.sheets = 100000;
    reg.recipientsPerSheet = 3;
    reg.evenSpread = true;
    Project p(reg);
    QString from = DemoRegister::companyRef(1);
    QString to = QStringLiteral("RENAMED");
    qint64 rows = 0;
    for (auto _ : state) {
        const auto outcome = ReferenceChange::change(
            *p.context, from, to,
            [&](const ReferenceChange::ReferenceField &, int changed) { rows += changed; });
        if (outcome != ReferenceChange::Outcome::Changed) {
            state.SkipWithError("change refused");
            break;
        }
        std::swap(from, to);
    }
    state.counters["rows"] = benchmark::Counter(double(rows) / double(state.iterations()));
    Database &db = p.context->project();
    state.counters["sheets"] = double(Tables::count(db, Schema::table(QStringLiteral("POPTQ"))));
    state.counters["recipients"] =
        double(Tables::count(db, Schema::table(QStringLiteral("POPTQACT"))));
}
BENCHMARK(referenceChange)->Arg(2000)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tenThousand.reset();
    return 0;
}
