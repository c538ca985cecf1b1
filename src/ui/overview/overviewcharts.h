#pragma once

#include "core/overview/overviewselection.h"

#include <QColor>
#include <QList>
#include <QStringList>

class QChart;
class QPainter;
class QRectF;

// The charts of the register overview, built from its figures: what each chart shows (its bars,
// in a form that the screen's tables, its printout and its pictures share), which sheets stand
// behind each bar, and the Qt Charts chart itself.
namespace OverviewCharts {

enum class View {
    Actionees,
    Originators,
    Ageing,
    ActioneeTurnaround,
    OriginatorTurnaround,
    RaisedClosed,
};
constexpr int viewCount = 6;

struct Series {
    QString name;
    QColor colour;
    QList<double> values; // one per category; NaN where there is no figure
};

struct ChartData {
    View view = View::Actionees;
    QString title;
    QString valueTitle;     // the axis of the values
    QStringList categories; // as the table lists them
    QList<Series> series;
    bool stacked = false;
    bool horizontal = false; // bars along the value axis, categories down the side
    bool wholeNumbers = true;
};

// The bars of a view. The company views list every company with open sheets, most first; a
// chart keeps to the first `chartCategories` of them (all when negative).
ChartData chartData(const Overview::Figures &figures, View view, int chartCategories = -1);
// The most companies a company chart shows on the screen and on a printed page; the table
// beside it lists every one.
constexpr int chartCompanies = 10;
constexpr int printedCompanies = 20;

// The sheets behind a bar: series `series` of category `category` (as chartData lists them).
Overview::Selection selectionAt(const Overview::Figures &figures, View view, int series,
                                int category);
// What a selection holds, as a heading: "Open sheets of ABC (Company ABC) as actionee: Overdue".
QString selectionTitle(const Overview::Selection &selection, const QString &companyName = {});

// A chart of the bars (the caller owns it). Set i of its series is data.series[i]; the bar that
// a bar set reports clicked is that of category categoryOfBar(data, index).
QChart *makeChart(const ChartData &data);
int categoryOfBar(const ChartData &data, int bar);
// Paints the chart of the bars into a rectangle of a painter (a page, a picture).
void renderChart(const ChartData &data, QPainter &painter, const QRectF &target);

} // namespace OverviewCharts
