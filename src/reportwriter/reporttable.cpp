/*
 * Collects the rows of a table as entries, adds their amounts up as they arrive, and turns the
 * entries into bands when the table is put into a document. Columns are fixed at construction, so
 * widths have to be fitted before that. Adding a row feeds two sets of sums indexed by column: one
 * for the whole table, one restarted at group boundaries. Appending reads the entries in the order
 * they were added and leaves them and the sums as they are, so groups and rows must be added in
 * printing order.
 */
#include "reportwriter/reporttable.h"

#include "reportwriter/reportmetrics.h"

ReportColumn keyColumn(const QString &title, qreal width, qreal minimumWidth) {
    // The remaining fields keep their defaults: left-aligned and not totalled.
    ReportColumn column{title, width};
    column.key = true;
    column.minimumWidth = minimumWidth;
    return column;
}

// Repeats the sharing until no further column falls below its minimum, since fixing one column
// leaves less for the rest. Widths 20, 60, 20 with minimums 30, 0, 18 in 100: factor 1 fixes the
// first at 30; 70/80 would make the third 17.5, so it is fixed at 18; 52/60 then gives the second
// 52. A fixed column is never released, which bounds the number of passes.
void fitColumns(QList<ReportColumn> &columns, qreal width) {
    QList<bool> atMinimum(columns.size(), false);
    qreal factor = 0;
    for (bool changed = true; changed;) {
        changed = false;
        qreal scaled = 0;
        qreal room = width;
        for (int c = 0; c < columns.size(); ++c) {
            if (atMinimum.at(c))
                room -= columns.at(c).minimumWidth;
            else
                scaled += columns.at(c).width;
        }
        // Nothing is left to scale, and the division below would be by zero.
        if (scaled <= 0)
            break;
        // Minimums wider than the table leave negative room; the factor stops at 0 so that no
        // width turns negative, and the columns then add up to more than `width`.
        factor = qMax<qreal>(0, room / scaled);
        for (int c = 0; c < columns.size(); ++c) {
            if (!atMinimum.at(c) && columns.at(c).width * factor < columns.at(c).minimumWidth) {
                atMinimum[c] = true;
                changed = true;
            }
        }
    }
    for (int c = 0; c < columns.size(); ++c) {
        ReportColumn &column = columns[c];
        column.width = atMinimum.at(c) ? column.minimumWidth : column.width * factor;
    }
}

ReportTable::ReportTable(const QList<ReportColumn> &columns, AmountFormat formatTotal)
    : m_columns(columns)
    , m_formatTotal(std::move(formatTotal))
    , m_totals(columns.size(), 0)
    , m_groupSums(columns.size(), 0) {
    // Tests the member, as the parameter has already been moved from.
    Q_ASSERT_X(m_formatTotal || !hasTotals(), "ReportTable", "totals without a format");
}

void ReportTable::beginGroup(const QString &heading) {
    m_groupSums.fill(0);
    Entry e;
    e.kind = Entry::Kind::GroupHeading;
    e.text = heading;
    m_entries.append(e);
}

void ReportTable::endGroup(const QString &label) {
    if (hasTotals()) {
        Entry e;
        e.kind = Entry::Kind::GroupTotal;
        e.text = label;
        // A copy, so clearing the sums below does not change the stored subtotal.
        e.sums = m_groupSums;
        m_entries.append(e);
    }
    m_groupSums.fill(0);
}

void ReportTable::addRow(const QStringList &cells, const QList<qint64> &amounts) {
    qsizetype given = 0;
    for (int c = 0; c < m_columns.size(); ++c) {
        if (!m_columns.at(c).totalled)
            continue;
        // `given` counts totalled columns, not all columns: if only columns 1 and 3 are totalled,
        // amounts {1250, 250} go to those two. Past the end of the list, value() gives 0.
        const qint64 units = amounts.value(given++);
        m_totals[c] += units;
        m_groupSums[c] += units;
    }
    Q_ASSERT_X(amounts.size() <= given, "ReportTable::addRow", "more amounts than totals");
    Entry e;
    e.kind = Entry::Kind::Row;
    e.cells = cells;
    m_entries.append(e);
    ++m_rowCount;
}

qint64 ReportTable::total(int column) const {
    return m_totals.value(column);
}

qreal ReportTable::width() const {
    qreal w = 0;
    for (const ReportColumn &c : m_columns)
        w += c.width;
    return w;
}

bool ReportTable::hasTotals() const {
    for (const ReportColumn &c : m_columns) {
        if (c.totalled)
            return true;
    }
    return false;
}

// Also valid for `column` equal to the number of columns, where it gives the table's right edge.
qreal ReportTable::columnLeft(int column) const {
    qreal x = m_left;
    for (int c = 0; c < column; ++c)
        x += m_columns.at(c).width;
    return x;
}

ReportBand ReportTable::rowBand(const QStringList &cells, const ReportTextStyle &style,
                                const QColor &fill, bool heading) const {
    ReportBand band;
    // The default colour is invalid, so detail rows get no fill.
    if (fill.isValid())
        band.addStretchBox(m_left, 0, width(), ReportBoxStyle::filled(fill));
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_grid)
            band.addStretchBox(columnLeft(c), 0, m_columns.at(c).width);
    }
    for (int c = 0; c < m_columns.size(); ++c) {
        const ReportColumn &column = m_columns.at(c);
        // A row with too few cells prints blanks in the last columns; surplus cells are ignored.
        band.addText(columnLeft(c) + m_padding, m_padding, column.width - 2 * m_padding,
                     cells.value(c),
                     style.withAlignment(column.alignment).withKeepWhole(column.key && !heading));
    }
    band.setMinimumHeight(ReportMetrics::lineHeight(style) + 2 * m_padding);
    band.setBottomSpacing(m_padding);
    return band;
}

ReportBand ReportTable::headingBand() const {
    QStringList titles;
    for (const ReportColumn &c : m_columns)
        titles << c.title;
    ReportBand band = rowBand(titles, m_headingStyle, m_headingFill, true);
    band.setKeepWithNext(true);
    return band;
}

ReportBand ReportTable::groupHeadingBand(const QString &text) const {
    ReportBand band;
    if (m_grid)
        band.addStretchBox(m_left, 0, width());
    band.addText(m_left + m_padding, m_padding, width() - 2 * m_padding, text, m_headingStyle);
    band.setMinimumHeight(ReportMetrics::lineHeight(m_headingStyle) + 2 * m_padding);
    band.setBottomSpacing(m_padding);
    band.setKeepWithNext(true);
    return band;
}

ReportBand ReportTable::totalBand(const QString &label, const QList<qint64> &sums) const {
    // The caption spans the columns before the first totalled one.
    int first = 0;
    while (first < m_columns.size() && !m_columns.at(first).totalled)
        ++first;
    ReportBand band;
    if (m_grid) {
        if (first > 0)
            band.addStretchBox(m_left, 0, columnLeft(first) - m_left);
        for (int c = first; c < m_columns.size(); ++c)
            band.addStretchBox(columnLeft(c), 0, m_columns.at(c).width);
    }
    // When the first column is itself totalled there is no room for a caption, and the label is
    // left out.
    const qreal labelWidth = first > 0 ? columnLeft(first) - m_left : m_columns.value(0).width;
    band.addText(m_left + m_padding, m_padding, labelWidth - 2 * m_padding,
                 first > 0 ? label : QString(), m_totalStyle);
    for (int c = first; c < m_columns.size(); ++c) {
        const ReportColumn &column = m_columns.at(c);
        if (!column.totalled)
            continue;
        band.addText(columnLeft(c) + m_padding, m_padding, column.width - 2 * m_padding,
                     m_formatTotal ? m_formatTotal(sums.value(c), column.decimals) : QString(),
                     m_totalStyle.withAlignment(column.alignment));
    }
    band.setMinimumHeight(ReportMetrics::lineHeight(m_totalStyle) + 2 * m_padding);
    band.setBottomSpacing(m_padding);
    return band;
}

void ReportTable::appendTo(ReportDocument &document) const {
    // One heading band is shared by all the bands that follow as their continuation header.
    auto heading = std::make_shared<ReportBand>(headingBand());
    document.addBand(*heading);
    auto add = [&](ReportBand band) {
        band.setContinuationHeader(heading);
        document.addBand(band);
    };
    for (const Entry &e : m_entries) {
        switch (e.kind) {
        case Entry::Kind::Row:
            add(rowBand(e.cells, m_textStyle));
            break;
        case Entry::Kind::GroupHeading:
            add(groupHeadingBand(e.text));
            break;
        case Entry::Kind::GroupTotal:
            add(totalBand(e.text, e.sums));
            break;
        }
    }
    // Comes from the table-wide sums, so rows outside groups count too, and it is printed even for
    // a table without rows.
    if (hasTotals())
        add(totalBand(m_totalLabel, m_totals));
}
