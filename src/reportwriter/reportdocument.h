#pragma once

#include "reportwriter/reportband.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

// Paper, orientation and margins (mm) of a report.
struct ReportPageSetup {
    QPageSize paper = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins = QMarginsF(12, 10, 12, 10);

    // The paper's size as it lies, in millimetres.
    QSizeF paperSize() const;
    // The area inside the margins, from the paper's top-left corner.
    QRectF contentRect() const;
    qreal contentWidth() const { return contentRect().width(); }

    // Reports go on A4, or on US Letter when that is the printer's paper.
    static QPageSize paperFor(const QPageSize &printerPaper);
};

// A sheet of self-adhesive labels: a grid of equal cells at fixed distances from the paper's
// edges. Labels are filled in order down the columns (left column top to bottom, then the
// next) or across the rows.
struct ReportLabelSheet {
    enum class Order { DownColumns, AcrossRows };

    QPageSize paper = QPageSize(QPageSize::A4);
    int columns = 2;
    int rows = 7;
    qreal labelWidth = 99.1;
    qreal labelHeight = 38.1;
    qreal topMargin = 15.1;
    qreal sideMargin = 4.65;
    qreal columnGap = 2.5;
    qreal rowGap = 0;
    // Blank space kept inside each label round its contents.
    qreal padding = 4;
    Order order = Order::DownColumns;

    // Avery L7163: A4, 2 columns by 7 rows of 99.1 mm by 38.1 mm.
    static ReportLabelSheet averyL7163();

    int labelsPerSheet() const { return columns * rows; }
    // The cell of a position on the sheet (0-based, in filling order), in mm from the paper's
    // top-left corner.
    QRectF labelRect(int position) const;
    // The size of the area inside a label's padding, that a label's band is laid out in.
    QSizeF contentSize() const;
};

// What a layout builds: the page setup, the bands printed on every page (header and footer)
// and the bands of the body in print order, or for a label sheet the contents of each label.
// The page breaker turns it into pages (ReportPaginator).
class ReportDocument {
public:
    explicit ReportDocument(const ReportPageSetup &pageSetup = {});

    const ReportPageSetup &pageSetup() const { return m_pageSetup; }
    void setPageSetup(const ReportPageSetup &setup) { m_pageSetup = setup; }
    qreal contentWidth() const { return m_pageSetup.contentWidth(); }

    // The title of the printed document (PDF title, preview caption).
    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }

    void setPageHeader(const ReportBand &band) { m_pageHeader = band; }
    void setPageFooter(const ReportBand &band) { m_pageFooter = band; }
    const ReportBand &pageHeader() const { return m_pageHeader; }
    const ReportBand &pageFooter() const { return m_pageFooter; }

    // Body bands in print order: headings, detail rows, group footers, the closing summary.
    void addBand(const ReportBand &band) { m_bands.append(band); }
    // Vertical space in the body (dropped at the top of a page).
    void addSpace(qreal mm);
    const QList<ReportBand> &bands() const { return m_bands; }
    // Moves the body bands out of the document, which is left without them.
    QList<ReportBand> takeBands() { return std::exchange(m_bands, {}); }

    // A body made band by band while the pages are laid out, for reports too long to hold
    // whole: the source hands each body band to the sink in print order, after the bands added
    // with addBand(). It may be run more than once (the pages are counted before they are
    // printed) and must hand over the same bands each time.
    using BandSink = std::function<void(ReportBand &&band)>;
    using BandSource = std::function<void(const BandSink &sink)>;
    void setBodySource(BandSource source) { m_source = std::move(source); }
    const BandSource &bodySource() const { return m_source; }

    // Makes this a label document on the given sheet; page header, footer and body are then
    // not printed.
    void setLabelSheet(const ReportLabelSheet &sheet) { m_labelSheet = sheet; }
    const std::optional<ReportLabelSheet> &labelSheet() const { return m_labelSheet; }
    // The contents of the next label, laid out inside the label's padding; an empty band
    // leaves its label blank. Contents taller than a label are cut at the last whole line.
    void addLabel(const ReportBand &contents) { m_labels.append(contents); }
    const QList<ReportBand> &labels() const { return m_labels; }

private:
    ReportPageSetup m_pageSetup;
    QString m_title;
    ReportBand m_pageHeader;
    ReportBand m_pageFooter;
    QList<ReportBand> m_bands;
    BandSource m_source;
    std::optional<ReportLabelSheet> m_labelSheet;
    QList<ReportBand> m_labels;
};
