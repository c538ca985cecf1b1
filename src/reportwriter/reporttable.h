#pragma once

#include "reportwriter/reportdocument.h"

#include <QList>
#include <QStringList>
#include <functional>

// One column of a report table. A totalled column adds up the amounts that the rows give for
// it, in units of its last decimal (`decimals` decimals), so its group and grand totals are
// exact.
struct ReportColumn {
    QString title;
    qreal width = 20; // mm
    Qt::Alignment alignment = Qt::AlignLeft;
    bool totalled = false;
    int decimals = 2;
    // A column of keys (references, codes, numbers): its cells are kept whole, never broken
    // inside a key (ReportTextStyle::keepWhole). Its heading wraps as any heading.
    bool key = false;
    // fitColumns() never makes the column narrower (mm).
    qreal minimumWidth = 0;
};

// A column of keys at least `minimumWidth` wide.
ReportColumn keyColumn(const QString &title, qreal width, qreal minimumWidth);

// Widths that fill `width`: each column in proportion to the width it has, but none narrower
// than its minimum; the others share what the minimums leave.
void fitColumns(QList<ReportColumn> &columns, qreal width);

// A table of columns with a heading row, detail rows whose cells wrap, optional groups with a
// heading and a subtotal row, and a closing totals row when a column is totalled. The heading
// row is repeated on every page that the table continues on, and is kept with the first row.
class ReportTable {
public:
    // Writes a total of a totalled column: units of its last decimal, and its decimals.
    using AmountFormat = std::function<QString(qint64 units, int decimals)>;

    // A table with a totalled column needs formatTotal to print its totals.
    explicit ReportTable(const QList<ReportColumn> &columns, AmountFormat formatTotal = {});

    // Distance of the table from the left of the body (mm).
    void setLeft(qreal x) { m_left = x; }
    void setTextStyle(const ReportTextStyle &style) { m_textStyle = style; }
    void setHeadingStyle(const ReportTextStyle &style) { m_headingStyle = style; }
    void setTotalStyle(const ReportTextStyle &style) { m_totalStyle = style; }
    void setCellPadding(qreal mm) { m_padding = mm; }
    // Ruled cells (default) or none.
    void setGrid(bool on) { m_grid = on; }
    void setHeadingFill(const QColor &fill) { m_headingFill = fill; }
    // The caption of the closing totals row.
    void setTotalLabel(const QString &label) { m_totalLabel = label; }

    // Starts a group: a heading row across the table; subtotals count from here.
    void beginGroup(const QString &heading);
    // Ends the current group with a subtotal row captioned `label` (when a column is totalled).
    void endGroup(const QString &label);
    // Adds a row: the cells as printed, and the amounts of its totalled columns in the order of
    // those columns (units of each column's last decimal); a missing amount counts as nothing.
    void addRow(const QStringList &cells, const QList<qint64> &amounts = {});

    // Grand total of a totalled column in units of its last decimal.
    qint64 total(int column) const;
    qreal width() const;
    int rowCount() const { return m_rowCount; }
    bool hasTotals() const;

    // Adds the table's bands to the document's body.
    void appendTo(ReportDocument &document) const;

private:
    struct Entry {
        enum class Kind { Row, GroupHeading, GroupTotal };
        Kind kind = Kind::Row;
        QStringList cells;
        QString text;
        QList<qint64> sums;
    };

    ReportBand headingBand() const;
    ReportBand rowBand(const QStringList &cells, const ReportTextStyle &style,
                       const QColor &fill = {}, bool heading = false) const;
    ReportBand groupHeadingBand(const QString &text) const;
    ReportBand totalBand(const QString &label, const QList<qint64> &sums) const;
    qreal columnLeft(int column) const;

    QList<ReportColumn> m_columns;
    AmountFormat m_formatTotal;
    QList<Entry> m_entries;
    QList<qint64> m_totals;
    QList<qint64> m_groupSums;
    int m_rowCount = 0;
    qreal m_left = 0;
    ReportTextStyle m_textStyle;
    ReportTextStyle m_headingStyle = ReportTextStyle().withBold();
    ReportTextStyle m_totalStyle = ReportTextStyle().withBold();
    qreal m_padding = 1;
    bool m_grid = true;
    QColor m_headingFill = QColor(220, 220, 220);
    QString m_totalLabel = QStringLiteral("Totals");
};
