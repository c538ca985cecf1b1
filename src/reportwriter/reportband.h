#pragma once

#include "reportwriter/reportelement.h"

#include <QList>
#include <memory>
#include <utility>

// A horizontal strip of a report: a page header or footer, a column heading, one detail row, a
// group heading or footer, a summary, or the contents of one label. Its items sit at fixed
// positions in millimetres from the band's top-left corner; text wraps inside its width and
// the band is as tall as its lowest item (at least its minimum height) plus its bottom
// spacing. Content of varying height is stacked with the bottoms that addText() returns, or
// put into bands of its own.
//
// The page breaker keeps a band on one page. Only a band taller than a page is split, between
// lines of text, and each part of a box it holds is closed on its own page.
class ReportBand {
public:
    ReportBand() = default;

    // Adds text at (x, y), wrapped to `width`; returns the bottom of the text (y when empty).
    qreal addText(qreal x, qreal y, qreal width, const QString &text,
                  const ReportTextStyle &style = {});
    // Adds one line holding {page} and {pages}, filled in on each page ("Page {page} of
    // {pages}"); returns its bottom. Only page fields are filled in, never other text.
    qreal addPageField(qreal x, qreal y, qreal width,
                       const QString &format = QStringLiteral("Page {page} of {pages}"),
                       const ReportTextStyle &style = {});
    // Draws the picture as large as fits in `frame`, keeping its proportions, aligned in the
    // frame; returns the rectangle drawn (empty, and nothing added, for a null picture).
    QRectF addImage(const QRectF &frame, const QImage &image,
                    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop);
    void addLine(const QLineF &line, const ReportBoxStyle &style = {});
    void addHorizontalLine(qreal y, qreal x1, qreal x2, const ReportBoxStyle &style = {});
    void addBox(const QRectF &rect, const ReportBoxStyle &style = {});
    // A box from (x, y) down to the bottom of the band, however tall the band grows (a table
    // cell, a frame round wrapped text).
    void addStretchBox(qreal x, qreal y, qreal width, const ReportBoxStyle &style = {});
    // A vertical line from y down to the bottom of the band.
    void addStretchLine(qreal x, qreal y, const ReportBoxStyle &style = {});

    void setMinimumHeight(qreal mm) { m_minimumHeight = mm; }
    qreal minimumHeight() const { return m_minimumHeight; }
    // Space below the lowest item.
    void setBottomSpacing(qreal mm) { m_bottomSpacing = mm; }
    qreal bottomSpacing() const { return m_bottomSpacing; }

    // Keeps this band on the same page as the start of the next one (headings).
    void setKeepWithNext(bool keep) { m_keepWithNext = keep; }
    bool keepWithNext() const { return m_keepWithNext; }

    // A band printed first on a page that this band starts or continues on after a page break
    // (the column headings of a table).
    void setContinuationHeader(std::shared_ptr<const ReportBand> header) {
        m_continuationHeader = std::move(header);
    }
    const std::shared_ptr<const ReportBand> &continuationHeader() const {
        return m_continuationHeader;
    }

    qreal height() const;
    bool isEmpty() const { return m_items.isEmpty(); }
    const QList<ReportElement> &items() const { return m_items; }
    // Moves the items out of the band, which is left empty (a band that is placed once).
    QList<ReportElement> takeItems() { return std::exchange(m_items, {}); }
    // Items with stretching boxes and lines drawn to the band's height.
    QList<ReportElement> resolvedItems() const;

private:
    QList<ReportElement> m_items;
    qreal m_minimumHeight = 0;
    qreal m_bottomSpacing = 0;
    bool m_keepWithNext = false;
    std::shared_ptr<const ReportBand> m_continuationHeader;
};
