/*
 * Turns computed figures into charts in two steps: chartData reduces a view to plain titles,
 * categories and series, and makeChart builds the Qt Charts object from them, which renderChart
 * lays out and paints into a rectangle. selectionAt goes the other way, from a series and category
 * index back to the sheets behind a bar, so it relies on the order in which chartData lists both.
 * In horizontal charts the bars run in reverse of the categories, and categoryOfBar converts
 * between the two. Nothing is kept between calls.
 */
#include "ui/overview/overviewcharts.h"

#include "base/text.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsScene>
#include <QHorizontalStackedBarSeries>
#include <QLegend>
#include <QLocale>
#include <QPainter>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Overview;

namespace OverviewCharts {

namespace {

// NoReturnDate leaves the switch and shares the grey with any value outside the enumeration, so a
// colour is returned on every path.
QColor dueColour(Due due) {
    switch (due) {
    case Due::NotYetDue:
        return QColor(76, 153, 76);
    case Due::DueSoon:
        return QColor(230, 160, 30);
    case Due::Overdue:
        return QColor(200, 40, 40);
    case Due::NoReturnDate:
        break;
    }
    return QColor(140, 140, 140);
}

// The C locale gives English month names whatever the language of the system.
QString monthCaption(const QDate &month) {
    return QLocale::c().toString(month, QStringLiteral("MMM yyyy"));
}

QString companyCaption(const CompanyCounts &c) {
    return withoutTrailingBlanks(c.ref);
}

// The limit is cut to the length of the list: 10 with four companies shows four, and a negative
// one shows them all. The title is left to the caller, since actionees and originators share this
// code.
ChartData companyData(const QList<CompanyCounts> &companies, int limit) {
    ChartData d;
    d.stacked = true;
    d.horizontal = true;
    d.valueTitle = QStringLiteral("Open sheets");
    const qsizetype shown =
        limit < 0 ? companies.size() : std::min<qsizetype>(limit, companies.size());
    // One series for each Due number, in rising order, so that the index of a series is its Due.
    // selectionAt casts it back on that ground.
    for (int due = 0; due < dueCount; ++due)
        d.series.append({dueCaption(Due(due)), dueColour(Due(due)), {}});
    for (qsizetype i = 0; i < shown; ++i) {
        d.categories << companyCaption(companies.at(i));
        // Each company adds one value to every series, a zero count included. The value lists so
        // stay as long as the categories, which makeChart needs.
        for (int due = 0; due < dueCount; ++due)
            d.series[due].values << companies.at(i).due.count[size_t(due)];
    }
    return d;
}

ChartData turnaroundData(const QList<MonthFigures> &months, bool toActionee) {
    ChartData d;
    d.valueTitle = QStringLiteral("Working days");
    // A median can fall between two whole days, such as 2.5, and must not be cut to an integer in
    // the table.
    d.wholeNumbers = false;
    d.series = {{QStringLiteral("Median"), QColor(60, 110, 180), {}},
                {QStringLiteral("90th percentile"), QColor(150, 180, 220), {}}};
    for (const MonthFigures &m : months) {
        const Turnaround &t = toActionee ? m.toActionee : m.toOriginator;
        d.categories << monthCaption(m.month);
        // A month without answers has no figures (nothing, not 0, in the table).
        const double none = std::numeric_limits<double>::quiet_NaN();
        // The NaN keeps the month's place in the series: makeChart draws it as a bar of no length,
        // and later months stay under their own captions.
        d.series[0].values << (t.answers ? t.median : none);
        d.series[1].values << (t.answers ? t.percentile90 : none);
    }
    return d;
}

} // namespace

ChartData chartData(const Figures &f, View view, int chartCategories) {
    ChartData d;
    switch (view) {
    case View::Actionees:
        d = companyData(f.byActionee, chartCategories);
        d.title = QStringLiteral("Open Sheets by Actionee");
        break;
    case View::Originators:
        d = companyData(f.byOriginator, chartCategories);
        d.title = QStringLiteral("Open Sheets by Originator");
        break;
    case View::Ageing:
        d.stacked = true;
        d.title = QStringLiteral("Overdue Answers by Working Days Late");
        d.valueTitle = QStringLiteral("Overdue sheets");
        // The loop below indexes these by the number of the stage, and selectionAt casts a series
        // index back to a Stage, so their order has to be that of the enumeration.
        d.series = {{stageCaption(Stage::FromActionee), QColor(200, 40, 40), {}},
                    {stageCaption(Stage::ToOriginator), QColor(235, 130, 110), {}}};
        for (int band = 0; band < ageBandCount; ++band) {
            d.categories << ageBandCaption(AgeBand(band));
            for (int stage = 0; stage < stageCount; ++stage)
                d.series[stage].values << f.ageing[size_t(band)][size_t(stage)];
        }
        break;
    case View::ActioneeTurnaround:
        d = turnaroundData(f.months, true);
        d.title = QStringLiteral("Turnaround: Issue to Return by Actionee");
        break;
    case View::OriginatorTurnaround:
        d = turnaroundData(f.months, false);
        d.title = QStringLiteral("Turnaround: Issue to Return to Originator");
        break;
    case View::RaisedClosed:
        d.title = QStringLiteral("Sheets Raised and Closed per Month");
        d.valueTitle = QStringLiteral("Sheets");
        // Raised has to come first: selectionAt takes series 0 for the raised sheets and any other
        // for the closed ones.
        d.series = {{QStringLiteral("Raised"), QColor(60, 110, 180), {}},
                    {QStringLiteral("Closed"), QColor(76, 153, 76), {}}};
        for (const MonthFigures &m : f.months) {
            d.categories << monthCaption(m.month);
            d.series[0].values << m.raised;
            d.series[1].values << m.closed;
        }
        break;
    }
    // Set last, because the results of the helpers replace d as a whole and carry the default
    // view.
    d.view = view;
    return d;
}

// Maps the indices without checking them against the chart. A month out of range becomes an
// invalid date, while band, stage and due are clamped to the nearest valid one, so a caller that
// must not open the wrong list checks the indices first, as openSelection does.
Selection selectionAt(const Figures &f, View view, int series, int category) {
    Selection s;
    const auto month = [&f, category] {
        return category >= 0 && category < f.months.size() ? f.months.at(category).month : QDate();
    };
    switch (view) {
    case View::Actionees:
    case View::Originators: {
        const QList<CompanyCounts> &list = view == View::Actionees ? f.byActionee : f.byOriginator;
        s.kind = view == View::Actionees ? Selection::Kind::Actionee : Selection::Kind::Originator;
        // The index counts in the full list. A chart cut to its first companies keeps the same
        // indices, so it and the full table both work here. value() gives a default entry when the
        // index is out of range.
        s.company = list.value(category).ref;
        s.due = Due(std::clamp(series, 0, dueCount - 1));
        break;
    }
    case View::Ageing:
        s.kind = Selection::Kind::Ageing;
        s.band = AgeBand(std::clamp(category, 0, ageBandCount - 1));
        s.stage = Stage(std::clamp(series, 0, stageCount - 1));
        break;
    case View::ActioneeTurnaround:
        // The series plays no part: the median and the 90th percentile of a month lead to the same
        // selection.
        s.kind = Selection::Kind::ActioneeTurnaround;
        s.month = month();
        break;
    case View::OriginatorTurnaround:
        s.kind = Selection::Kind::OriginatorTurnaround;
        s.month = month();
        break;
    case View::RaisedClosed:
        s.kind = series == 0 ? Selection::Kind::Raised : Selection::Kind::Closed;
        s.month = month();
        break;
    }
    return s;
}

QString selectionTitle(const Selection &s, const QString &companyName) {
    const QString company =
        withoutTrailingBlanks(s.company) +
        (companyName.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(companyName));
    const QString month = s.month.isValid() ? monthCaption(s.month) : QString();
    switch (s.kind) {
    case Selection::Kind::Actionee:
        // Both texts go into one arg call, so that a percent sign and digit within a company's
        // name is not taken for a place marker.
        return QStringLiteral("Open sheets of %1 as actionee: %2").arg(company, dueCaption(s.due));
    case Selection::Kind::Originator:
        return QStringLiteral("Open sheets of %1 as originator: %2")
            .arg(company, dueCaption(s.due));
    case Selection::Kind::Ageing:
        return QStringLiteral("Overdue %1, %2 late")
            .arg(stageCaption(s.stage).toLower(), ageBandCaption(s.band));
    case Selection::Kind::Raised:
        return QStringLiteral("Sheets raised in %1").arg(month);
    case Selection::Kind::Closed:
        return QStringLiteral("Sheets closed in %1").arg(month);
    case Selection::Kind::ActioneeTurnaround:
        return QStringLiteral("Sheets returned by their actionee in %1").arg(month);
    case Selection::Kind::OriginatorTurnaround:
        break;
    }
    return QStringLiteral("Sheets returned to their originator in %1").arg(month);
}

// The mapping is its own inverse, so it serves from bar to category and back: with five horizontal
// categories, 0 gives 4 and 4 gives 0.
int categoryOfBar(const ChartData &data, int bar) {
    // Bars along the value axis are drawn from the bottom up: the first category goes last, so
    // that the chart reads from the top as the table does.
    return data.horizontal ? int(data.categories.size()) - 1 - bar : bar;
}

// Every series must hold one value per category, as the values are read by category index without
// a check.
QChart *makeChart(const ChartData &data) {
    auto *chart = new QChart;
    chart->setTitle(data.title);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);

    QAbstractBarSeries *series = nullptr;
    if (data.horizontal)
        series = new QHorizontalStackedBarSeries;
    else if (data.stacked)
        series = new QStackedBarSeries;
    else
        series = new QBarSeries;
    double largest = 0;
    QList<double> sums(data.categories.size(), 0.0);
    for (const Series &s : data.series) {
        auto *set = new QBarSet(s.name);
        set->setColor(s.colour);
        set->setBorderColor(s.colour.darker(130));
        for (qsizetype bar = 0; bar < s.values.size(); ++bar) {
            const qsizetype i = categoryOfBar(data, int(bar));
            // A bar set is filled by position, so a missing figure goes in as 0; skipping it would
            // shift the bars after it.
            const double value = std::isnan(s.values.at(i)) ? 0 : s.values.at(i);
            *set << value;
            sums[i] += value;
            largest = std::max(largest, value);
        }
        series->append(set);
    }
    // A stacked bar is as long as its parts together: 3, 4 and 5 need an axis up to 12, not 5.
    // With no categories there is no maximum to dereference.
    if (data.stacked)
        largest = sums.isEmpty() ? 0 : *std::max_element(sums.begin(), sums.end());
    chart->addSeries(series);

    auto *categories = new QBarCategoryAxis;
    // The labels follow the order of the bars. The axis does not take a label twice, so captions
    // have to differ or the labels fall out of line with the bars.
    for (qsizetype bar = 0; bar < data.categories.size(); ++bar)
        categories->append(data.categories.at(categoryOfBar(data, int(bar))));
    QFont labels = categories->labelsFont();
    labels.setPointSizeF(labels.pointSizeF() * 0.85);
    categories->setLabelsFont(labels);
    auto *values = new QValueAxis;
    values->setTitleText(data.valueTitle);
    // Ticks at 1, 2 or 5 times a power of ten, at most six of them.
    const double power = std::pow(10.0, std::floor(std::log10(std::max(1.0, largest / 5))));
    // Holds when none of the three fits. For a largest value of 37 the power is 1, and even 5
    // times 5 falls short, so the step is 10 and the axis ends at 40. For 60 the power is 10, and
    // 20 is the first step that fits, so the axis ends at 60.
    double step = 10 * power;
    for (const double times : {1.0, 2.0, 5.0}) {
        if (times * power * 5 >= largest) {
            step = times * power;
            break;
        }
    }
    // At least one interval, so that a chart without figures still gets a range, 0 to 1, instead
    // of an empty one.
    const int ticks = std::max(1, int(std::ceil(largest / step)));
    values->setRange(0, ticks * step);
    // The count includes the ticks at both ends, hence one more than the intervals. The step is a
    // whole number of at least 1, so the integer label format loses nothing.
    values->setTickCount(ticks + 1);
    values->setLabelFormat(QStringLiteral("%d"));
    if (data.horizontal) {
        chart->addAxis(categories, Qt::AlignLeft);
        chart->addAxis(values, Qt::AlignBottom);
    } else {
        chart->addAxis(categories, Qt::AlignBottom);
        chart->addAxis(values, Qt::AlignLeft);
        if (data.categories.size() > 12)
            categories->setLabelsAngle(-90);
    }
    // Attaching needs the series and both axes to belong to the chart already, so this comes after
    // addSeries and addAxis.
    series->attachAxis(categories);
    series->attachAxis(values);
    return chart;
}

void renderChart(const ChartData &data, QPainter &painter, const QRectF &target) {
    QGraphicsScene scene;
    QChart *chart = makeChart(data);
    // The scene takes ownership of the chart and deletes it on return.
    scene.addItem(chart);
    // Laid out at a size of its own (at least 800 pixels of a 96-dpi display wide), then scaled
    // into the target, so that its texts have room and a page and a picture look alike.
    const double toScreen = 96.0 / std::max(1, painter.device()->logicalDpiX());
    // A target 3000 pixels wide at 300 dpi is laid out 960 wide; one of 1500 would come to 480 and
    // is raised to 800. The height follows the target's proportions, so scaling with the aspect
    // ratio kept fills the rectangle.
    const double width = std::max(800.0, target.width() * toScreen);
    const QSizeF size(width, width * target.height() / std::max(1.0, target.width()));
    chart->resize(size);
    chart->setBackgroundBrush(Qt::white);
    scene.setSceneRect(QRectF(QPointF(0, 0), size));
    scene.render(&painter, target, scene.sceneRect(), Qt::KeepAspectRatio);
}

} // namespace OverviewCharts
