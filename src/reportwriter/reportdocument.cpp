/*
 * Works out the geometry of paper, margins and label cells that a report is laid out in, and adds
 * blank space to its body. Sizes are in millimetres, and landscape swaps the paper's sides before
 * margins are taken off.
 */
#include "reportwriter/reportdocument.h"

QSizeF ReportPageSetup::paperSize() const {
    const QSizeF size = paper.size(QPageSize::Millimeter);
    return orientation == QPageLayout::Landscape ? size.transposed() : size;
}

QRectF ReportPageSetup::contentRect() const {
    const QSizeF size = paperSize();
    return QRectF(margins.left(), margins.top(), size.width() - margins.left() - margins.right(),
                  size.height() - margins.top() - margins.bottom());
}

QPageSize ReportPageSetup::paperFor(const QPageSize &printerPaper) {
    if (printerPaper.id() == QPageSize::Letter)
        return QPageSize(QPageSize::Letter);
    return QPageSize(QPageSize::A4);
}

ReportLabelSheet ReportLabelSheet::averyL7163() {
    // The sheet is described by the struct's default values, so changing a default changes this
    // sheet too.
    return ReportLabelSheet();
}

QRectF ReportLabelSheet::labelRect(int position) const {
    // Positions start again on the next sheet: with 14 labels, position 14 is cell 0. Position 9
    // down columns of 7 is column 1, row 2, at x 106.25 and y 91.3.
    const int p = position % qMax(1, labelsPerSheet());
    int column;
    int row;
    if (order == Order::DownColumns) {
        column = p / rows;
        row = p % rows;
    } else {
        row = p / columns;
        column = p % columns;
    }
    return QRectF(sideMargin + column * (labelWidth + columnGap),
                  topMargin + row * (labelHeight + rowGap), labelWidth, labelHeight);
}

QSizeF ReportLabelSheet::contentSize() const {
    return QSizeF(qMax<qreal>(0, labelWidth - 2 * padding),
                  qMax<qreal>(0, labelHeight - 2 * padding));
}

ReportDocument::ReportDocument(const ReportPageSetup &pageSetup)
    : m_pageSetup(pageSetup) {}

void ReportDocument::addSpace(qreal mm) {
    ReportBand band;
    // The band holds no items, so its height is this minimum alone.
    band.setMinimumHeight(mm);
    m_bands.append(band);
}
