// The register of a large project on a database server against the same register in a database
// file: TQSHEETS opened (the project opened, the screen built, the list of every sheet loaded,
// the first sheet shown and painted; the goal on a server over the loopback interface: under
// 500 ms at 100,000 sheets) and moving to another sheet in the list (the goal: under 15 ms).
//
//   bench_pgregister FILE_FOLDER SERVER_FOLDER [ROUNDS]
//
// Both folders hold the same made-up register (tollivant-cli demo, then tollivant-cli move for
// the second); bench/pg_figures.sh makes them and also times the register report on both.
#include "benchsession.h"
#include "core/app/appcontext.h"
#include "core/queries/sheetlistmodel.h"
#include "ui/framework/qtui.h"
#include "ui/queries/querysheetsscreen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

using Session = BenchSession;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double p99(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(double(v.size()) * 0.99))];
}

void measure(const char *engine, const QString &folder, int rounds) {
    std::vector<double> opened;
    int rows = 0;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        Session session(folder);
        QuerySheetsScreen screen(*session.context);
        screen.show();
        QCoreApplication::processEvents();
        opened.push_back(double(t.nsecsElapsed()) / 1e6);
        rows = screen.findChild<QTableView *>(QStringLiteral("sheetList"))->model()->rowCount();
    }

    Session session(folder);
    QuerySheetsScreen screen(*session.context);
    screen.show();
    QCoreApplication::processEvents();
    auto *list = screen.findChild<QTableView *>(QStringLiteral("sheetList"));
    std::vector<double> moved;
    int row = 0;
    for (int i = 0; i < 200; ++i) {
        row = (row + 7919 * 13) % rows;
        QElapsedTimer t;
        t.start();
        list->setCurrentIndex(list->model()->index(row, 0));
        QCoreApplication::processEvents();
        moved.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const bool followed =
        screen.currentSheet() == static_cast<SheetListModel *>(list->model())->keyAt(row);
    std::printf("%s: %d sheets; register opened: median %.0f ms (of %d, fastest %.0f ms); "
                "moving to a sheet: median %.2f ms, p99 %.2f ms%s\n",
                engine, rows, median(opened), rounds,
                *std::min_element(opened.begin(), opened.end()), median(moved), p99(moved),
                followed ? "" : " (THE SHEET DID NOT FOLLOW THE LIST)");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_pgregister FILE_FOLDER SERVER_FOLDER [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 3 ? std::max(1, atoi(argv[3])) : 7;
    measure("database file", QString::fromLocal8Bit(argv[1]), rounds);
    measure("database server", QString::fromLocal8Bit(argv[2]), rounds);
    return 0;
}
