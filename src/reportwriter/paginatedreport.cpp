/*
 * Answers questions about finished pages: which text they hold, which bands reached them, and how
 * large the paper lies. The page queries scan the elements in stored order, so results keep that
 * order.
 */
#include "reportwriter/paginatedreport.h"

#include <QMarginsF>

QList<ReportElement> ReportPage::textRuns() const {
    QList<ReportElement> runs;
    for (const ReportElement &e : elements) {
        if (e.isText())
            runs.append(e);
    }
    return runs;
}

QStringList ReportPage::texts() const {
    QStringList list;
    for (const ReportElement &e : elements) {
        if (e.isText())
            list.append(e.text);
    }
    return list;
}

// Matching is case-sensitive and within one element, so a phrase wrapped over two lines is not
// found. The pointer goes into `elements` and is valid until that list changes.
const ReportElement *ReportPage::findText(const QString &text) const {
    for (const ReportElement &e : elements) {
        if (e.isText() && e.text.contains(text))
            return &e;
    }
    return nullptr;
}

QList<int> ReportPage::bandIndexes() const {
    QList<int> indexes;
    for (const ReportElement &e : elements) {
        if ((e.origin == ReportElement::Origin::Body || e.origin == ReportElement::Origin::Label) &&
            !indexes.contains(e.bandIndex)) {
            indexes.append(e.bandIndex);
        }
    }
    return indexes;
}

QSizeF PaginatedReport::paperSize() const {
    const QSizeF size = paper.size(QPageSize::Millimeter);
    return orientation == QPageLayout::Landscape ? size.transposed() : size;
}

QPageLayout PaginatedReport::pageLayout() const {
    // Margins are zero because element positions already count from the paper's corner.
    return QPageLayout(paper, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}
