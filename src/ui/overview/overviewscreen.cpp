/*
 * Shows computed figures as charts and tables under tabs, and prints them or saves them as PDF or
 * PNG. refresh is the hub: it computes m_figures from the date and type fields and rebuilds the
 * chart and table of every page. Printing, saving and the lists of sheets read the same m_figures,
 * so they agree with what is on the screen. A click on a bar or Enter on a cell yields a series
 * and a category index, which openSelectionLater queues and openSelection turns into a child
 * screen. The pages and the summary label must exist before the first refresh, which fills them.
 */
#include "ui/overview/overviewscreen.h"

#include "base/errorreport.h"
#include "base/errors.h"
#include "base/text.h"
#include "core/app/appcontext.h"
#include "core/querytypes/querytypes.h"
#include "ui/calendar/calendarscreen.h"
#include "ui/framework/buttons.h"
#include "ui/overview/overviewsheetsscreen.h"
#include "ui/printing/reportpreviewscreen.h"
#include "ui/widgets/datefield.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

using namespace OverviewCharts;

namespace {

// The stem of the object names that buildPage gives to a page's widgets: "ageing" becomes
// ageingPage, ageingChart and ageingTable. Code that finds widgets by object name depends on these
// spellings, so they are not translated.
QString viewName(View view) {
    switch (view) {
    case View::Actionees:
        return QStringLiteral("actionees");
    case View::Originators:
        return QStringLiteral("originators");
    case View::Ageing:
        return QStringLiteral("ageing");
    case View::ActioneeTurnaround:
        return QStringLiteral("actioneeTurnaround");
    case View::OriginatorTurnaround:
        return QStringLiteral("originatorTurnaround");
    case View::RaisedClosed:
        break;
    }
    return QStringLiteral("raisedClosed");
}

// A chart asks for a moderate room, whatever its scene holds: the screen opens at a size that
// fits the display, and the charts take what the window is given.
class ChartView : public QChartView {
public:
    using QChartView::QChartView;
    QSize sizeHint() const override { return {600, 260}; }
};

// NaN gives an empty cell, which keeps "no figure" apart from 0. Other values are cut to an
// integer or shown with up to six significant digits, so 2.5 stays 2.5 and 3.0 reads 3.
QString figureText(double value, bool wholeNumbers) {
    if (std::isnan(value))
        return {};
    return wholeNumbers ? QString::number(qint64(value)) : QString::number(value, 'g', 6);
}

} // namespace

OverviewScreen::OverviewScreen(AppContext &context, const QVariantList &args)
    : ScreenBase(context, QStringLiteral("OVERVIEW"), tr("Register Overview")) {
    Database &db = context.project();

    auto *top = new QGridLayout;
    m_asAt = new DateField(this);
    m_asAt->setObjectName(QStringLiteral("asAtField"));
    m_asAt->setUsFormat(sv().usDateFormat);
    // The first argument is an optional date. If it is absent or no date, the conversion gives an
    // invalid date and today is used.
    const QDate given = args.value(0).toDate();
    m_asAt->setDate(given.isValid() ? given : QDate::currentDate());
    m_asAtCalendar = makeButton(this, tr("Calendar"), QStringLiteral("asAtCalendarButton"));
    CalendarPicker::attach(*this, m_asAt, false);
    auto *asAtLabel = new QLabel(tr("&As at Date"), this);
    asAtLabel->setBuddy(m_asAt);
    top->addWidget(asAtLabel, 0, 0);
    auto *asAtRow = new QHBoxLayout;
    asAtRow->addWidget(m_asAt);
    asAtRow->addWidget(m_asAtCalendar);
    top->addLayout(asAtRow, 0, 1);

    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("typeChoice"));
    // request() reads the data of the chosen item, not its text. An empty code stands for all
    // types, and suggestedFile and paintPages test for it in the same way.
    m_type->addItem(tr("All Types"), QString());
    for (const QueryTypes::ListEntry &t : QueryTypes::list(db)) {
        const QString code = withoutTrailingBlanks(t.code);
        m_type->addItem(code + QStringLiteral(" - ") + t.desc, code);
    }
    auto *typeLabel = new QLabel(tr("&Type"), this);
    typeLabel->setBuddy(m_type);
    top->addWidget(typeLabel, 0, 2);
    top->addWidget(m_type, 0, 3);
    top->setColumnStretch(4, 1);
    body()->addLayout(top);

    // currentView tells the pages apart by tab position, so the order of the addTab calls and its
    // cases must change together.
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("overviewPages"));
    m_pages->addTab(buildPage(View::Actionees, viewName(View::Actionees)), tr("Open by A&ctionee"));
    m_pages->addTab(buildPage(View::Originators, viewName(View::Originators)),
                    tr("Open by O&riginator"));
    m_pages->addTab(buildPage(View::Ageing, viewName(View::Ageing)), tr("Overdue A&geing"));

    auto *turnaround = new QWidget(this);
    auto *turnaroundLayout = new QVBoxLayout(turnaround);
    auto *turnaroundRow = new QHBoxLayout;
    m_turnaround = new QComboBox(turnaround);
    m_turnaround->setObjectName(QStringLiteral("turnaroundChoice"));
    // The order of the choices must be that of the pages put into m_turnaroundStack below, because
    // the index of the choice is passed straight on as the page number.
    m_turnaround->addItems({tr("Issue to Actionee to Return by Actionee"),
                            tr("Issue to Actionee to Return to Originator")});
    auto *turnaroundLabel = new QLabel(tr("Turnaround &from"), turnaround);
    turnaroundLabel->setBuddy(m_turnaround);
    turnaroundRow->addWidget(turnaroundLabel);
    turnaroundRow->addWidget(m_turnaround);
    turnaroundRow->addStretch(1);
    turnaroundLayout->addLayout(turnaroundRow);
    m_turnaroundStack = new QStackedWidget(turnaround);
    m_turnaroundStack->setObjectName(QStringLiteral("turnaroundPages"));
    m_turnaroundStack->addWidget(
        buildPage(View::ActioneeTurnaround, viewName(View::ActioneeTurnaround)));
    m_turnaroundStack->addWidget(
        buildPage(View::OriginatorTurnaround, viewName(View::OriginatorTurnaround)));
    turnaroundLayout->addWidget(m_turnaroundStack, 1);
    m_pages->addTab(turnaround, tr("T&urnaround"));
    m_pages->addTab(buildPage(View::RaisedClosed, viewName(View::RaisedClosed)),
                    tr("Raised && C&losed"));
    body()->addWidget(m_pages, 1);

    // Below the pages, so that no field is read under it.
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("summaryLabel"));
    m_summary->setWordWrap(true);
    body()->addWidget(m_summary);

    auto *commands = new QHBoxLayout;
    m_print = makeButton(this, tr("&Print"), QStringLiteral("printButton"));
    m_pdf = makeButton(this, tr("Save as P&DF..."), QStringLiteral("pdfButton"));
    m_png = makeButton(this, tr("Save Chart as P&NG..."), QStringLiteral("pngButton"));
    commands->addWidget(m_print);
    commands->addWidget(m_pdf);
    commands->addWidget(m_png);
    commands->addStretch(1);
    body()->addLayout(commands);

    // The signals are connected after the fields have their first values. Otherwise filling the
    // type list would set off a refresh before the pages and the summary are there.
    connect(m_asAtCalendar, &QPushButton::clicked, this,
            [this] { CalendarPicker::pickDate(*this, m_asAt, false); });
    connect(m_asAt, &DateField::dateChanged, this, [this] { refresh(); });
    // A bad entry leaves the figures alone, so the message names the date they were computed for,
    // not what the field holds.
    connect(m_asAt, &DateField::invalidDate, this, [this] {
        setMessage(tr("The As at Date is not a date: the figures are as at %1")
                       .arg(DateField::formatDate(m_figures.asAt, sv().usDateFormat)));
    });
    connect(m_type, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    // Switching needs no new figures, as refresh fills both turnaround pages whichever one is in
    // front.
    connect(m_turnaround, &QComboBox::currentIndexChanged, m_turnaroundStack,
            &QStackedWidget::setCurrentIndex);
    connect(m_print, &QPushButton::clicked, this, &OverviewScreen::printOverview);
    connect(m_pdf, &QPushButton::clicked, this, &OverviewScreen::saveAsPdf);
    connect(m_png, &QPushButton::clicked, this, &OverviewScreen::saveChartAsPng);

    // The figures before the screen first shows, so that it opens at the size they take.
    refresh();
    // 900 by 640 is a lower limit; a larger size hint wins in each direction.
    resize(sizeHint().expandedTo(QSize(900, 640)));
}

// The first activation only sets m_shown, as the constructor has computed the figures by then.
// Later ones compute them again.
void OverviewScreen::activated() {
    // Back from a list of sheets, from which the register may have been changed.
    if (m_shown)
        refresh();
    m_shown = true;
}

// Fills the m_page entry of the view and returns the splitter for the caller to place in a tab or
// stack. It has to run once for every view before refresh, which goes through all entries and uses
// their chart and table pointers.
QWidget *OverviewScreen::buildPage(View view, const QString &name) {
    Page &page = m_page[size_t(view)];
    page.view = view;
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(name + QStringLiteral("Page"));
    page.chart = new ChartView(splitter);
    page.chart->setObjectName(name + QStringLiteral("Chart"));
    page.chart->setRenderHint(QPainter::Antialiasing);
    page.chart->setMinimumHeight(150);
    page.chart->setFocusPolicy(Qt::NoFocus);
    page.chart->setAccessibleName(tr("Chart"));
    page.chart->setAccessibleDescription(
        tr("Bar chart of the figures in the table below it; click a bar to list its sheets"));
    page.table = new QTableWidget(splitter);
    page.table->setMinimumHeight(90);
    page.table->setObjectName(name + QStringLiteral("Table"));
    page.table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    page.table->setSelectionMode(QAbstractItemView::SingleSelection);
    page.table->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Tab leaves the table for the next field instead of walking through its cells; the arrow keys
    // still move within it.
    page.table->setTabKeyNavigation(false);
    page.table->setAccessibleDescription(
        tr("The chart's figures; Enter on a figure lists the sheets behind it"));
    // Columns fitted to the first rows' figures: a project of thousands of companies opens at
    // once.
    page.table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    page.table->horizontalHeader()->setResizeContentsPrecision(100);
    page.table->verticalHeader()->setResizeContentsPrecision(100);
    splitter->addWidget(page.chart);
    splitter->addWidget(page.table);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({300, 100});
    // The handler captures the view and not the figures, so it reads those current when the cell
    // is activated. Columns of the table are series and rows are categories, counted in the full
    // list of companies.
    connect(page.table, &QTableWidget::activated, this, [this, view](const QModelIndex &index) {
        const ChartData data = chartData(m_figures, view);
        // The Total column of a stacked view comes after the last series and has no list of its
        // own: with four series, column 4 is ignored.
        if (index.column() < data.series.size())
            openSelectionLater(view, index.column(), index.row());
    });
    return splitter;
}

// Falls back in steps: a valid date in the field, else the date of the figures on show, else
// today, which matters before anything has been computed. An invalid entry therefore does not stop
// a change of type from being applied.
Overview::Request OverviewScreen::request() const {
    Overview::Request r;
    r.asAt = m_asAt->date().isValid() ? m_asAt->date() : m_figures.asAt;
    if (!r.asAt.isValid())
        r.asAt = QDate::currentDate();
    r.type = m_type->currentData().toString();
    return r;
}

void OverviewScreen::refresh() {
    // A call that arrives while a refresh is running returns at once, so the pages are not rebuilt
    // from within their own rebuilding.
    if (m_refreshing)
        return;
    m_refreshing = true;
    // Clears the last message, such as a complaint about the date, since it spoke of the figures
    // now being replaced.
    setMessage({});
    // Comes before showPage and the summary, which both read m_figures.
    m_figures = Overview::compute(context().project(), context().calendar(), request());
    for (Page &page : m_page)
        showPage(page);
    const Overview::DueCounts &open = m_figures.openDue;
    // Each arg call fills the lowest marker still open, so the calls must follow the numbers of
    // the markers. A translation may move the markers about in the text without a change here.
    m_summary->setText(
        tr("%1 sheets raised by %2, %3 open: %4 not yet due, %5 due within %6 working days "
           "(by %7), %8 overdue, %9 without a return date.")
            .arg(m_figures.sheets)
            .arg(DateField::formatDate(m_figures.asAt, sv().usDateFormat))
            .arg(m_figures.open)
            .arg(open.at(Overview::Due::NotYetDue))
            .arg(open.at(Overview::Due::DueSoon))
            .arg(Overview::dueSoonDays)
            .arg(DateField::formatDate(m_figures.dueSoonUntil, sv().usDateFormat))
            .arg(open.at(Overview::Due::Overdue))
            .arg(open.at(Overview::Due::NoReturnDate)));
    m_refreshing = false;
}

// Builds a new chart and refills the table from m_figures. A company chart stops at chartCompanies
// while its table lists every company; the chart holds the first rows of the table, so a category
// index means the same company in both.
void OverviewScreen::showPage(Page &page) {
    const View view = page.view;
    const bool companies = view == View::Actionees || view == View::Originators;
    const ChartData data = chartData(m_figures, view, companies ? chartCompanies : -1);
    QChart *chart = makeChart(data);
    // The cast relies on makeChart, which adds a single series to the chart, always a kind of
    // QAbstractBarSeries.
    const auto sets = chart->series().isEmpty()
                          ? QList<QBarSet *>()
                          : static_cast<QAbstractBarSeries *>(chart->series().first())->barSets();
    for (qsizetype s = 0; s < sets.size(); ++s) {
        // The lambda keeps a copy of the data the chart was drawn from, as the bar must be mapped
        // with the number of categories shown. With 10 of 40 companies shown, bar 9 is category 0;
        // mapped with all 40 it would come out as 30. The connections end when the old chart and
        // its bar sets are deleted.
        connect(sets.at(s), &QBarSet::clicked, this, [this, data, view, s](int bar) {
            openSelectionLater(view, int(s), categoryOfBar(data, bar));
        });
    }
    // The view gives up the chart it showed (its own empty one at first): it goes here.
    QChart *old = page.chart->chart();
    page.chart->setChart(chart);
    if (old != chart)
        delete old;
    fillTable(page, companies ? chartData(m_figures, view) : data);
}

void OverviewScreen::fillTable(Page &page, const ChartData &data) {
    QTableWidget *table = page.table;
    // Stacked series are parts of one whole, so their sum means something. The sum of a median and
    // a 90th percentile, or of raised and closed sheets, does not, and those views get no total.
    const bool withTotal = data.stacked;
    // Read before clear(), which drops the items, so that the keyboard position survives a
    // refresh. It is kept by number: if the order of the companies changes, the same row may hold
    // another one.
    const int row = table->currentRow();
    const int column = table->currentColumn();
    table->clear();
    table->setRowCount(int(data.categories.size()));
    table->setColumnCount(int(data.series.size()) + (withTotal ? 1 : 0));
    QStringList headings;
    for (const Series &s : data.series)
        headings << s.name;
    if (withTotal)
        headings << tr("Total");
    table->setHorizontalHeaderLabels(headings);
    table->setVerticalHeaderLabels(data.categories);
    for (int row = 0; row < data.categories.size(); ++row) {
        double total = 0;
        for (int col = 0; col < data.series.size(); ++col) {
            const double value = data.series.at(col).values.value(row);
            // Adding a NaN would turn the whole total into NaN, and the cell would come out empty.
            if (!std::isnan(value))
                total += value;
            auto *item = new QTableWidgetItem(figureText(value, data.wholeNumbers));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table->setItem(row, col, item);
        }
        if (withTotal) {
            auto *item = new QTableWidgetItem(figureText(total, data.wholeNumbers));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Enabled alone: the total can be read but not selected, unlike the figures that lead
            // to a list.
            item->setFlags(Qt::ItemIsEnabled);
            table->setItem(row, int(data.series.size()), item);
        }
    }
    // row is again the one saved at the top, as the loop's own row has ended. It is -1 if no cell
    // was current, and it can lie past the end when the new figures have fewer rows; in both cases
    // no cell is set.
    if (row >= 0 && row < table->rowCount() && column >= 0 && column < table->columnCount())
        table->setCurrentCell(row, column);
}

OverviewScreen::Page &OverviewScreen::pageOf(View view) {
    return m_page[size_t(view)];
}

// The turnaround tab stands for two views, told apart by the page its stack shows. The last tab
// falls under default, which also covers having no current tab.
View OverviewScreen::currentView() const {
    switch (m_pages->currentIndex()) {
    case 0:
        return View::Actionees;
    case 1:
        return View::Originators;
    case 2:
        return View::Ageing;
    case 3:
        return m_turnaroundStack->currentIndex() == 0 ? View::ActioneeTurnaround
                                                      : View::OriginatorTurnaround;
    default:
        return View::RaisedClosed;
    }
}

// Takes plain indices, not a bar set or a table item, since those may be gone when the queued call
// runs. As the call is tied to this screen, it is dropped if the screen is destroyed first.
void OverviewScreen::openSelectionLater(View view, int series, int category) {
    // Once the click or key that asked for it is done with: the figures are made anew when the
    // list closes, and with them the chart or table it came from.
    QMetaObject::invokeMethod(
        this, [this, view, series, category] { openSelection(view, series, category); },
        Qt::QueuedConnection);
}

void OverviewScreen::openSelection(View view, int series, int category) {
    const ChartData data = chartData(m_figures, view);
    // Checked here because the figures may have been replaced since the call was queued.
    // selectionAt would clamp a stale index or return an empty company, and the list would not be
    // the one asked for.
    if (series < 0 || series >= data.series.size() || category < 0 ||
        category >= data.categories.size())
        return;
    const Overview::Selection selection = selectionAt(m_figures, view, series, category);
    // Taken from the figures and not through request(), so that the list uses the same date and
    // type as the count that was clicked, even if the date field now holds an invalid entry.
    Overview::Request r;
    r.asAt = m_figures.asAt;
    r.type = m_figures.type;
    OverviewSheetsScreen screen(context(), r, selection);
    runChild(screen);
}

QString OverviewScreen::suggestedFile(const QString &suffix) const {
    QString folder = sv().export_path.trimmed();
    // The empty path is tested on its own because QDir takes it for the current directory, which
    // exists. The home directory serves when the configured folder is blank or missing.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    const QString type = m_figures.type.isEmpty() ? QStringLiteral("All") : m_figures.type;
    // The ISO form has no slashes, so the date can stand in a file name whatever date format the
    // screen uses.
    return QDir(folder).filePath(QStringLiteral("Overview %1 %2.%3")
                                     .arg(type, m_figures.asAt.toString(Qt::ISODate), suffix));
}

// Paints three pages of two charts each and returns true only if every step succeeded, the final
// end() included. Orientation, page size and resolution must be set on the device beforehand,
// because the page is measured once at the start. On an early return the painter's destructor ends
// the painting.
bool OverviewScreen::paintPages(QPagedPaintDevice &device) {
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const QRectF page(QPointF(0, 0), QSizeF(device.width(), device.height()));
    // The layout is measured in thirtieths of the page height, so it does not depend on the
    // resolution. A page 2400 units high has lines of 80, a header of 240 and, on the first page
    // with its summary, charts from 400 down.
    const double line = page.height() / 30;
    QFont heading = font();
    heading.setPointSizeF(16);
    heading.setBold(true);
    QFont plain = font();
    plain.setPointSizeF(9);

    const QString type = m_figures.type.isEmpty() ? tr("All Types") : m_type->currentText();
    const QString head = tr("Register Overview: %1 %2").arg(sv().project, sv().projtitle);
    const QString facts =
        tr("As at %1, %2").arg(DateField::formatDate(m_figures.asAt, sv().usDateFormat), type);
    // Draws the heading and the line of facts, and returns the height at which the content of the
    // page may begin. It leaves the plain font set.
    const auto header = [&](int number) {
        painter.setFont(heading);
        painter.drawText(QRectF(0, 0, page.width(), 1.5 * line), Qt::AlignLeft | Qt::AlignVCenter,
                         head);
        painter.setFont(plain);
        painter.drawText(QRectF(0, 1.5 * line, page.width(), line), Qt::AlignLeft, facts);
        painter.drawText(QRectF(0, 1.5 * line, page.width(), line), Qt::AlignRight,
                         tr("Page %1 of 3").arg(number));
        return 3 * line;
    };
    const auto twoCharts = [&](View left, View right, double top) {
        // Half a line comes off each chart, which leaves one line between them: on a page 3000
        // wide with lines of 80, each is 1460 wide and the right one starts at 1540.
        const double width = page.width() / 2 - line / 2;
        const double height = page.height() - top;
        // The company views alone heed the limit; chartData ignores it for the others, so one call
        // serves every pair.
        const int limit = printedCompanies;
        renderChart(chartData(m_figures, left, limit), painter, QRectF(0, top, width, height));
        renderChart(chartData(m_figures, right, limit), painter,
                    QRectF(page.width() - width, top, width, height));
    };

    double top = header(1);
    painter.setFont(plain);
    painter.drawText(QRectF(0, top, page.width(), 2 * line), Qt::TextWordWrap, m_summary->text());
    top += 2 * line;
    twoCharts(View::Actionees, View::Originators, top);
    if (!device.newPage())
        return false;
    // The header is drawn while the arguments are evaluated, before the charts. It must follow
    // newPage(), or it would land on the page before.
    twoCharts(View::Ageing, View::RaisedClosed, header(2));
    if (!device.newPage())
        return false;
    twoCharts(View::ActioneeTurnaround, View::OriginatorTurnaround, header(3));
    return painter.end();
}

void OverviewScreen::printOverview() {
    bool printed = false;
    try {
        // The printer outlives the painter, which is local to paintPages and has ended by the time
        // the printer is destroyed.
        std::unique_ptr<QPrinter> printer = ReportPrinting::printerFor(sv().printername);
        printer->setPageOrientation(QPageLayout::Landscape);
        printer->setDocName(tr("Register Overview"));
        printed = paintPages(*printer);
    } catch (const PrinterError &) {
        printed = false;
    }
    // A printer that cannot be had and a page that cannot be painted end in the same report.
    if (!printed)
        ErrorReport::reportPrinterFailure(ui(), sv().systemname);
}

void OverviewScreen::saveAsPdf() {
    QString path = ui().chooseSaveFile(tr("Save the Overview as PDF"), suggestedFile("pdf"),
                                       tr("PDF files (*.pdf)"));
    // An empty path means that no file was chosen, so nothing is written and no message appears.
    if (path.isEmpty())
        return;
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    // The block destroys the writer, and so closes the file, before a failed one is removed or a
    // good one is reported as saved.
    bool written = false;
    {
        QPdfWriter writer(path);
        writer.setTitle(tr("Register Overview"));
        writer.setCreator(sv().systemname);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Landscape);
        // renderChart reads this resolution from the device and lays the charts out at 96/300 of
        // their size in dots, so their texts stay legible on paper.
        writer.setResolution(300);
        written = paintPages(writer);
    }
    if (!written) {
        // A failure can come after the first page, so whatever was written is removed and no
        // incomplete document remains.
        QFile::remove(path);
        ui().error(
            tr("The overview could not be written to\n%1").arg(QDir::toNativeSeparators(path)));
        return;
    }
    setMessage(tr("Saved %1").arg(QDir::toNativeSeparators(path)));
}

void OverviewScreen::saveChartAsPng() {
    const View view = currentView();
    QString path = ui().chooseSaveFile(tr("Save the Chart as PNG"), suggestedFile("png"),
                                       tr("PNG pictures (*.png)"));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        path += QStringLiteral(".png");
    // A fixed size makes the picture independent of the window. The fill is needed because a new
    // QImage holds undefined pixels.
    QImage image(1600, 1000, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The block ends the painter before the image is saved, so that the file gets the finished
        // picture.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool companies = view == View::Actionees || view == View::Originators;
        // The same limit as on the screen, so the picture shows the companies that the chart of
        // the current page shows.
        renderChart(chartData(m_figures, view, companies ? chartCompanies : -1), painter,
                    QRectF(image.rect()));
    }
    // The format is given outright and does not depend on how the file name is spelt.
    if (!image.save(path, "PNG")) {
        ui().error(tr("The chart could not be written to\n%1").arg(QDir::toNativeSeparators(path)));
        return;
    }
    setMessage(tr("Saved %1").arg(QDir::toNativeSeparators(path)));
}
