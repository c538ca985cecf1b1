// The overview screen driven as a user drives it: its figures, a click on a bar listing the
// sheets behind it and opening one in the register, the as-at date picked on the calendar, the
// type chosen, and the printout saved as a PDF file and a chart as a PNG picture.
#include "core/queries/querysheets.h"
#include "pdftools.h"
#include "registerfixture.h"
#include "ui/calendar/calendarscreen.h"
#include "ui/overview/overviewscreen.h"
#include "ui/overview/overviewsheetsscreen.h"
#include "ui/queries/querysheetsscreen.h"
#include "ui/widgets/datefield.h"
#include "uiworkplace.h"
#include "widgetsteps.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace OverviewCharts;

namespace {

// Every overdue, due-soon and ageing figure below follows from this fixed day, so the results
// don't move with the clock. The due dates in Place are chosen around it: 15 and 19 March lie
// before it, 22 March two days after.
const QDate asAt(2024, 3, 20); // a Wednesday

// One small project per test, filled by the constructor. The expected counts in the tests are read
// off these four sheets, so a sheet added or redated here changes the figures, the bars and the
// lists checked below.
struct Place {
    RegisterFixture r{std::make_unique<UiWorkplace>()};
    // The downcast holds because r is built with a UiWorkplace in the line above; another
    // workplace type there would make it undefined behaviour.
    UiWorkplace &w() { return static_cast<UiWorkplace &>(*r.w); }

    Place() {
        r.nameProject(QStringLiteral("P100"), QStringLiteral("Riverside Quay"));
        // A Monday between the due date of 15 March and asAt, so the stretch that sheet is overdue
        // holds a weekend and a holiday.
        r.addHoliday(QDate(2024, 3, 18));
        // "OR-" is the prefix the sheet lists put before a number, as in OR-00001. The bar test
        // cuts these three characters off again.
        r.addCompany(QStringLiteral("ORIG"), QStringLiteral("OR-"));
        r.addCompany(QStringLiteral("ACT1"), {}, 0, QStringLiteral("Steel & Frame Ltd"));
        r.addCompany(QStringLiteral("ACT2"));
        r.addType(QStringLiteral("TQ"));
        r.addType(QStringLiteral("RFI"));
        // Two overdue answers of ACT1 (TQ and RFI), one due soon of ACT2, one closed.
        sheet("TQ", "00001", QDate(2024, 3, 1), QDate(2024, 3, 15), {}, {}, "ACT1");
        // The same number as the TQ above: numbers run per type, so two different sheets both read
        // OR-00001 in a list.
        sheet("RFI", "00001", QDate(2024, 3, 1), QDate(2024, 3, 19), {}, {}, "ACT1");
        sheet("TQ", "00002", QDate(2024, 3, 4), QDate(2024, 3, 22), {}, {}, "ACT2");
        // Answered on 9 February and returned on the 13th, so it counts among the four raised but
        // not the three open. Issued on 5 February, it is also the earliest sheet of the project.
        sheet("TQ", "00003", QDate(2024, 2, 5), QDate(2024, 2, 12), QDate(2024, 2, 9),
              QDate(2024, 2, 13), "ACT2");
    }
    // Adds a sheet raised by ORIG and then its recipient; the actionee is not a field of the sheet
    // but hangs on it through the key. A null date passed as {} for back and home leaves the sheet
    // open. The issue date also serves as the date received.
    void sheet(const char *type, const char *number, const QDate &issued, const QDate &due,
               const QDate &back, const QDate &home, const char *actionee) {
        const QString madeby = QStringLiteral("ORIG");
        r.addSheet(madeby, QString::fromLatin1(type), QString::fromLatin1(number),
                   {{QStringLiteral("DATERECD"), issued},
                    {QStringLiteral("ISSUDATE"), issued},
                    {QStringLiteral("RETNDATE"), due},
                    {QStringLiteral("RETEDATE"), back},
                    {QStringLiteral("RETURNDATE"), home}});
        r.addRecipient(
            RegisterFixture::key(madeby, QString::fromLatin1(type), QString::fromLatin1(number)),
            QStringLiteral("A"), QString::fromLatin1(actionee));
    }
};

// Finds the table by its object name, "actionees" giving "actioneesTable"; a renamed widget makes
// this return null.
QTableWidget *tableOf(OverviewScreen &screen, const char *view) {
    return screen.findChild<QTableWidget *>(QString::fromLatin1(view) + QStringLiteral("Table"));
}

// A cell without an item reads as empty text, so a comparison fails with a message instead of
// crashing on a null pointer.
QString cell(QTableWidget *table, int row, int column) {
    return table->item(row, column) ? table->item(row, column)->text() : QString();
}

// Clicks the middle of a bar of a chart the way the mouse does.
bool clickBar(QChartView *view, int set, int category) {
    // Works out the point from the chart's own data rather than fixed pixels, so the click still
    // lands when the layout or the figures change. The chart must be laid out and its first series
    // must be a bar series, as the cast does not check it.
    QChart *chart = view->chart();
    auto *series = static_cast<QAbstractBarSeries *>(chart->series().first());
    const QList<QBarSet *> sets = series->barSets();
    const bool horizontal = series->type() == QAbstractSeries::SeriesTypeHorizontalStackedBar;
    // Bars along the value axis list the first category at the top.
    const int bar = horizontal ? int(sets.at(set)->count()) - 1 - category : category;
    // Stacked bars start where the sets before them end, so those heights at the same bar are
    // added up first.
    double below = 0;
    for (int s = 0; s < set; ++s)
        below += sets.at(s)->at(bar);
    // at() gives a floating-point number, so half of a bar of 1 is 0.5 and not 0. A bar of 2 with
    // nothing below it is hit at 0 + 2/2 = 1, in its middle and away from the edge to the next
    // set.
    const double value = below + sets.at(set)->at(bar) / 2;
    const QPointF at =
        chart->mapToPosition(horizontal ? QPointF(value, bar) : QPointF(bar, value), series);
    // mapToPosition answers in the chart's coordinates, while the mouse needs those of the
    // viewport, hence the way through the scene.
    const QPoint onView = view->mapFromScene(chart->mapToScene(at));
    // The viewport is the widget that receives the mouse in a graphics view; the event would not
    // be handled the same way on the view itself.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onView);
    return true;
}

} // namespace

// Each test builds its own Place and screen, so no choice or date carries over. Whatever the user
// would answer (a dialog, a message, a file name) is set up before the press or click that asks
// for it.
class TestOverviewScreen : public QObject {
    Q_OBJECT

private slots:
    void showsTheFiguresAndFollowsTheTypeAndDate() {
        Place p;
        OverviewScreen screen(*p.w().context, {asAt});
        QVERIFY(activate(screen));
        QTableWidget *actionees = tableOf(screen, "actionees");
        // Most open first: ACT1 with its two overdue sheets, then ACT2 with one due soon.
        QCOMPARE(actionees->rowCount(), 2);
        QCOMPARE(actionees->verticalHeaderItem(0)->text(), QStringLiteral("ACT1"));
        QCOMPARE(actionees->horizontalHeaderItem(1)->text(),
                 QStringLiteral("Due within 5 working days"));
        QCOMPARE(cell(actionees, 0, 2), QStringLiteral("2"));
        QCOMPARE(cell(actionees, 0, 4), QStringLiteral("2"));
        QCOMPARE(cell(actionees, 1, 1), QStringLiteral("1"));
        // Only the start of the line is pinned; the four include the closed sheet.
        QVERIFY(screen.findChild<QLabel *>(QStringLiteral("summaryLabel"))
                    ->text()
                    .startsWith(QStringLiteral("4 sheets raised by 20/03/2024, 3 open")));

        auto *type = screen.findChild<QComboBox *>(QStringLiteral("typeChoice"));
        // Chosen by the code stored with the entry, not by its shown text. RFI leaves the one
        // overdue sheet of ACT1; ACT2 has only TQ sheets and drops out of the table.
        type->setCurrentIndex(type->findData(QStringLiteral("RFI")));
        QCOMPARE(screen.figures().type, QStringLiteral("RFI"));
        QCOMPARE(actionees->rowCount(), 1);
        QCOMPARE(cell(actionees, 0, 2), QStringLiteral("1"));

        // A date that is not one keeps the figures and says so.
        auto *date = screen.findChild<DateField *>(QStringLiteral("asAtField"));
        date->setFocus();
        // The old date is selected so that the digits replace it; 31022024 is 31 February, and
        // Return makes the field take it.
        date->selectAll();
        QTest::keyClicks(date, QStringLiteral("31022024"));
        QTest::keyClick(date, Qt::Key_Return);
        QVERIFY(screen.messageLine()->text().contains(QStringLiteral("not a date")));
        QCOMPARE(screen.figures().asAt, asAt);

        // The as-at date from the calendar: a day before the first sheet, nothing is raised.
        p.w().screenUi().onScreen(QStringLiteral("CALENDAR"), [](QDialog &dialog) {
            auto &calendar = static_cast<CalendarScreen &>(dialog);
            calendar.setSelectedDate(QDate(2024, 2, 2));
            QTest::mouseClick(calendar.okButton(), Qt::LeftButton);
            return 0;
        });
        QVERIFY(press(screen.findChild<QPushButton *>(QStringLiteral("asAtCalendarButton"))));
        QCOMPARE(screen.figures().asAt, QDate(2024, 2, 2));
        // RFI is still chosen here, but the figure would be 0 for all types too, as 2 February
        // lies before the first issue on the 5th.
        QCOMPARE(screen.figures().sheets, 0);
        QCOMPARE(actionees->rowCount(), 0);
    }

    void printingWithoutAPrinterSaysSo() {
        Place p;
        OverviewScreen screen(*p.w().context, {asAt});
        QVERIFY(activate(screen));
        p.w().ui.expect(QStringLiteral("Tollivant is unable to print"), Ui::Answer::Ok,
                        QStringLiteral("Problem"));
        QVERIFY(press(screen.findChild<QPushButton *>(QStringLiteral("printButton"))));
        QVERIFY(p.w().ui.allMessagesShown());
        // The failed printing must not close the overview.
        QVERIFY(screen.isVisible());
    }

    // A click on a bar lists its sheets; one of them opens in the register.
    void barClickListsItsSheetsAndOpensTheRegister_data() {
        // page is the tab, set the part of the stacked bar and category the bar counted from the
        // first one shown; references are the first column of the list in its order.
        QTest::addColumn<QString>("view");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("category");
        QTest::addColumn<QStringList>("references");
        QTest::newRow("overdue of an actionee") << "actionees" << 0 << int(Overview::Due::Overdue)
                                                << 0 << QStringList{"OR-00001", "OR-00001"};
        // ORIG raised all the sheets, so it is category 0. Only the sheet due on 22 March is still
        // ahead.
        QTest::newRow("due soon of an originator")
            << "originators" << 1 << int(Overview::Due::DueSoon) << 0 << QStringList{"OR-00002"};
        // Due on 15 and 19 March, the two sheets are five and one calendar days late, so both fall
        // in the first range.
        QTest::newRow("ageing 1-5 days from the actionee")
            << "ageing" << 2 << 0 << 0 << QStringList{"OR-00001", "OR-00001"};
    }
    void barClickListsItsSheetsAndOpensTheRegister() {
        QFETCH(QString, view);
        QFETCH(int, page);
        QFETCH(int, set);
        QFETCH(int, category);
        QFETCH(QStringList, references);
        Place p;
        OverviewScreen screen(*p.w().context, {asAt});
        QVERIFY(activate(screen));
        // The tab goes to the front first: a chart on a hidden page is not visible, and the click
        // needs its real geometry.
        screen.findChild<QTabWidget *>(QStringLiteral("overviewPages"))->setCurrentIndex(page);
        auto *chart = screen.findChild<QChartView *>(view + QStringLiteral("Chart"));
        QTRY_VERIFY(chart->isVisible());

        QStringList listed;
        QuerySheets::SheetKey opened;
        // Both handlers are in place before the click, since the list opens the register from
        // within its own handler. They write to locals of this function, which therefore waits for
        // the result below before it returns.
        p.w().screenUi().onScreen(QStringLiteral("OVERSHTS"), [&](QDialog &dialog) {
            auto &sheets = static_cast<OverviewSheetsScreen &>(dialog);
            for (int row = 0; row < sheets.list()->rowCount(); ++row)
                listed << sheets.list()->item(row, 0)->text();
            // The last row is the one opened, which is why the end compares with
            // references.last().
            sheets.list()->setCurrentCell(sheets.list()->rowCount() - 1, 0);
            press(sheets.findChild<QPushButton *>(QStringLiteral("showButton")));
            return 0;
        });
        p.w().screenUi().onScreen(QStringLiteral("TQSHEETS"), [&](QDialog &dialog) {
            auto &reg = static_cast<QuerySheetsScreen &>(dialog);
            // Lets waiting events run before the current sheet is read.
            QTest::qWait(0);
            opened = reg.currentSheet();
            return 0;
        });
        QVERIFY(clickBar(chart, set, category));
        QTRY_VERIFY(!opened.isNull());
        QCOMPARE(listed, references);
        // "OR-00002" without its first three characters is "00002", the bare number the register's
        // key holds; trimmed() takes off any padding.
        QCOMPARE(opened.queryno.trimmed(), references.last().mid(3));
    }

    // Enter on a figure of the table lists the same sheets as the bar.
    void enterOnAFigureListsItsSheets() {
        Place p;
        OverviewScreen screen(*p.w().context, {asAt});
        QVERIFY(activate(screen));
        QTableWidget *table = tableOf(screen, "actionees");
        table->setFocus();
        // Row 1 is ACT2. The value of the enum serves as the table column here and as the bar set
        // in the click test, so the two orders must stay in step.
        table->setCurrentCell(1, int(Overview::Due::DueSoon));
        // No row count can be -1, so an unopened list cannot pass for an empty one.
        int rows = -1;
        p.w().screenUi().onScreen(QStringLiteral("OVERSHTS"), [&](QDialog &dialog) {
            rows = static_cast<OverviewSheetsScreen &>(dialog).list()->rowCount();
            return 0;
        });
        QTest::keyClick(table, Qt::Key_Return);
        QTRY_COMPARE(rows, 1);
    }

    void savesThePrintoutAsPdfAndAChartAsPng() {
        if (popplerTool(QStringLiteral("pdfinfo")).isEmpty())
            QSKIP("pdfinfo (poppler-utils) is not installed");
        Place p;
        OverviewScreen screen(*p.w().context, {asAt});
        QVERIFY(activate(screen));
        // Given without a suffix on purpose: the file is looked for below with .pdf added by the
        // screen.
        const QString pdf = p.w().root() + QStringLiteral("out/overview");
        // The folder has to exist beforehand, as saving does not create it; the last part of this
        // test relies on that.
        QDir().mkpath(p.w().root() + QStringLiteral("out"));
        p.w().ui.chooseNext(pdf);
        QVERIFY(press(screen.findChild<QPushButton *>(QStringLiteral("pdfButton"))));
        QCOMPARE(pdfInfoPages(pdf + QStringLiteral(".pdf")), 3);
        // Put on one line, so that a line break in the printout cannot split the phrases searched
        // for.
        const QString text = pdfTextOnOneLine(pdf + QStringLiteral(".pdf"));
        QVERIFY2(text.contains(QStringLiteral("Register Overview: P100 Riverside Quay")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Open Sheets by Actionee")));
        QVERIFY(text.contains(QStringLiteral("ACT1")));
        QVERIFY(text.contains(QStringLiteral("Page 3 of 3")));

        const QString png = p.w().root() + QStringLiteral("out/ageing.png");
        screen.findChild<QTabWidget *>(QStringLiteral("overviewPages"))->setCurrentIndex(2);
        p.w().ui.chooseNext(png);
        QVERIFY(press(screen.findChild<QPushButton *>(QStringLiteral("pngButton"))));
        QImage image(png);
        QCOMPARE(image.size(), QSize(1600, 1000));
        // The red of the overdue answers is painted.
        bool red = false;
        // Looks at every fourth pixel each way, 400 by 250 points instead of 1.6 million, and
        // stops at the first hit. The colour must match exactly, so it takes the solid inside of a
        // bar and not a blended edge.
        for (int y = 0; y < image.height() && !red; y += 4)
            for (int x = 0; x < image.width() && !red; x += 4)
                red = image.pixelColor(x, y) == QColor(200, 40, 40);
        QVERIFY(red);

        // A folder that cannot be written: a message, and no file.
        p.w().ui.chooseNext(p.w().root() + QStringLiteral("missing/folder/overview.pdf"));
        p.w().ui.expect(QStringLiteral("The overview could not be written to"));
        QVERIFY(press(screen.findChild<QPushButton *>(QStringLiteral("pdfButton"))));
        QVERIFY(p.w().ui.allMessagesShown());
        QVERIFY(!QFile::exists(p.w().root() + QStringLiteral("missing/folder/overview.pdf")));
    }
};

// Starts a full application, which the widgets need. The moc file is included after it because the
// Q_OBJECT class stands in this source file.
QTEST_MAIN(TestOverviewScreen)
#include "tst_overviewscreen.moc"
