#pragma once

#include "core/overview/overviewfigures.h"
#include "ui/framework/screenbase.h"
#include "ui/overview/overviewcharts.h"

#include <array>

class DateField;
class QChartView;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QTabWidget;

// OVERVIEW, "Register Overview": the register at a glance as at a date, for one query type or
// every type. Five pages of bar charts, each with a table of the same figures: the open sheets
// by actionee and by originator (not yet due, due within 5 working days, overdue, no return
// date), the overdue answers by working days late, the monthly turnaround of the answers and
// the sheets raised and closed per month. Clicking a bar, or Enter or a double click on a
// figure of a table, lists the sheets behind it, from where each opens in the register.
// The figures print, save as a PDF file, and each chart saves as a PNG picture.
//
// The argument, when given, is the as-at date to open on (today otherwise).
class OverviewScreen : public ScreenBase {
    Q_OBJECT
public:
    OverviewScreen(AppContext &context, const QVariantList &args = {});

    const Overview::Figures &figures() const { return m_figures; }
    OverviewCharts::View currentView() const;
    // The sheets behind a bar, listed on their own screen.
    void openSelection(OverviewCharts::View view, int series, int category);

    // The commands.
    void printOverview();
    void saveAsPdf();
    void saveChartAsPng();
    // Figures anew for the date and type chosen.
    void refresh();

protected:
    void activated() override;

private:
    void openSelectionLater(OverviewCharts::View view, int series, int category);
    struct Page {
        OverviewCharts::View view;
        QChartView *chart = nullptr;
        QTableWidget *table = nullptr;
    };
    QWidget *buildPage(OverviewCharts::View view, const QString &name);
    void showPage(Page &page);
    void fillTable(Page &page, const OverviewCharts::ChartData &data);
    Page &pageOf(OverviewCharts::View view);
    Overview::Request request() const;
    QString suggestedFile(const QString &suffix) const;
    // The pages of the printout, painted on a printer or a PDF writer.
    bool paintPages(class QPagedPaintDevice &device);

    DateField *m_asAt;
    QPushButton *m_asAtCalendar;
    QComboBox *m_type;
    QLabel *m_summary;
    QTabWidget *m_pages;
    QComboBox *m_turnaround;
    QStackedWidget *m_turnaroundStack;
    std::array<Page, OverviewCharts::viewCount> m_page;
    QPushButton *m_print;
    QPushButton *m_pdf;
    QPushButton *m_png;
    Overview::Figures m_figures;
    bool m_refreshing = false;
    bool m_shown = false;
};
