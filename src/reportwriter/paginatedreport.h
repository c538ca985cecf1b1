#pragma once

#include "reportwriter/reportelement.h"

#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QStringList>

// One printed page: everything on it at its final place, page fields filled in.
struct ReportPage {
    int number = 0; // from 1
    QList<ReportElement> elements;
    // The body's area between header and footer (mm from the paper's top-left corner).
    QRectF bodyRect;
    // Label sheets: the cells of the sheet's positions (not printed).
    QList<QRectF> labelRects;

    QList<ReportElement> textRuns() const;
    // The texts of the page's text runs, in print order.
    QStringList texts() const;
    // The first text run whose text contains `text`, or nullptr.
    const ReportElement *findText(const QString &text) const;
    // The band indexes of body elements on this page.
    QList<int> bandIndexes() const;
};

// A report broken into pages, ready to paint on any paged device.
struct PaginatedReport {
    QString title;
    QPageSize paper = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QList<ReportPage> pages;

    int pageCount() const { return int(pages.size()); }
    QSizeF paperSize() const;
    QPageLayout pageLayout() const;
};
