/*
 * Prints report jobs, previews them and writes them to PDF, paginating the job anew for the paper
 * in use each time. The printing functions throw PrinterError, while the preview window catches it
 * and shows a message. In the window, paintPages fills a range of pages and records it, and
 * followShownPage compares the page in view with that range and asks for another painting when the
 * view nears its edge. The toolbar's paper and orientation live in the dialog's printer, from
 * which painting and PDF output read them.
 */
#include "ui/printing/reportpreviewscreen.h"

#include "base/errorreport.h"
#include "base/errors.h"
#include "base/ui.h"
#include "reportwriter/reportpainter.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsView>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

namespace {

// The error number of a printer that cannot be reached ("Printer not ready").
constexpr int printerErrorNumber = 125;
// Pages painted before and after the one the preview shows ...
constexpr int pagesAround = 20;
// ... and how near the shown page may come to the last one painted before the preview is
// painted again around it.
constexpr int followMargin = 5;

// Gives a null info for an empty setting as well as for an unknown printer, so callers test
// isNull. "DEFAULT" matches in upper or lower case.
QPrinterInfo printerInfoFor(const QString &printerName) {
    const QString name = printerName.trimmed();
    if (name.isEmpty())
        return {};
    if (name.compare(QLatin1String("DEFAULT"), Qt::CaseInsensitive) == 0)
        return QPrinterInfo::defaultPrinter();
    return QPrinterInfo::printerInfo(name);
}

// Sets the printer to the report's paper and orientation, drawing from the paper's corner.
void fitPrinter(QPrinter &printer, const PaginatedReport &report) {
    printer.setFullPage(true);
    // Paper and orientation are set only where they differ, which leaves a printer that already
    // fits untouched.
    if (printer.pageLayout().pageSize().id() != report.paper.id())
        printer.setPageSize(report.paper);
    if (printer.pageLayout().orientation() != report.orientation)
        printer.setPageOrientation(report.orientation);
}

// Makes a file name from the title by replacing everything but letters, digits, blanks and hyphens
// with an underscore: "Sheets 12/A: open" becomes "Sheets 12_A_ open.pdf". A blank title gives
// "Report.pdf".
QString pdfFileName(const QString &title) {
    QString name;
    for (QChar ch : title.trimmed())
        name += ch.isLetterOrNumber() || ch == u' ' || ch == u'-' ? ch : QChar(u'_');
    if (name.isEmpty())
        name = QStringLiteral("Report");
    return name + QStringLiteral(".pdf");
}

} // namespace

namespace ReportPrinting {

std::unique_ptr<QPrinter> printerFor(const QString &printerName) {
    // Checked ahead of the lookup because printerInfoFor returns null for an empty setting too,
    // and the two cases have different messages.
    if (printerName.trimmed().isEmpty())
        throw PrinterError(printerErrorNumber, QStringLiteral("No printer is set up"));
    const QPrinterInfo info = printerInfoFor(printerName);
    if (info.isNull()) {
        throw PrinterError(printerErrorNumber,
                           QStringLiteral("Printer %1 is not available").arg(printerName));
    }
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    if (!printer->isValid()) {
        throw PrinterError(printerErrorNumber,
                           QStringLiteral("Printer %1 cannot be used").arg(info.printerName()));
    }
    return printer;
}

void print(const ReportJob &job, const QString &printerName) {
    print(job, printerName, job.orientation());
}

void print(const ReportJob &job, const QString &printerName, QPageLayout::Orientation orientation) {
    std::unique_ptr<QPrinter> printer = printerFor(printerName);
    printOn(*printer, job, orientation);
}

void printOn(QPrinter &printer, const ReportJob &job, QPageLayout::Orientation orientation) {
    // The printer's present paper decides the pagination, and the printer is then fitted to the
    // result. Both come before the painter begins, so that the first page already has the right
    // size and orientation.
    const PaginatedReport report = job.paginate(printer.pageLayout().pageSize(), orientation);
    fitPrinter(printer, report);
    printer.setDocName(report.title);
    QPainter painter;
    if (!painter.begin(&printer)) {
        throw PrinterError(
            printerErrorNumber,
            QStringLiteral("Printer %1 cannot start printing").arg(printer.printerName()));
    }
    ReportPainter::paint(painter, printer, report);
    // A failure can also show up only when the job is closed, so the result of end() counts as
    // much as that of begin().
    if (!painter.end()) {
        throw PrinterError(
            printerErrorNumber,
            QStringLiteral("Printer %1 did not take the report").arg(printer.printerName()));
    }
}

int preview(Ui &ui, const ReportJob &job, const QString &printerName, QWidget *parent) {
    ReportPreviewScreen screen(ui, job, printerName, parent);
    return ui.runScreen(&screen);
}

} // namespace ReportPrinting

ReportPreviewScreen::ReportPreviewScreen(Ui &ui, const ReportJob &job, const QString &printerName,
                                         QWidget *parent)
    : QPrintPreviewDialog(parent)
    , m_ui(ui)
    , m_job(job)
    , m_printerName(printerName) {
    setObjectName(QStringLiteral("REPORTPREVIEW"));

    // The preview shows the pages on the user's printer's paper; without a usable printer it
    // previews on A4 and printing reports the printer problem.
    QPrinter *p = printer();
    const QPrinterInfo info = printerInfoFor(printerName);
    if (info.isNull())
        p->setOutputFormat(QPrinter::PdfFormat);
    else
        p->setPrinterName(info.printerName());
    p->setResolution(600);
    p->setDocName(m_job.title());
    // This pagination serves only to set the paper and orientation the preview opens with; the
    // pages are paginated again whenever they are painted.
    fitPrinter(*p, m_job.paginate(p->pageLayout().pageSize(), m_job.orientation()));
    setWindowTitle(m_job.title());

    connect(this, &QPrintPreviewDialog::paintRequested, this, &ReportPreviewScreen::paintPages);
    // Scrolling, the page buttons and the view modes change the page shown; a moment after, the
    // preview is painted again when it does not hold that page's neighbours.
    m_view = findChild<QPrintPreviewWidget *>();
    // Starting a running timer restarts it, so a burst of scroll steps leads to one check, 30 ms
    // after the last step.
    m_follow = new QTimer(this);
    m_follow->setSingleShot(true);
    m_follow->setInterval(30);
    connect(m_follow, &QTimer::timeout, this, &ReportPreviewScreen::followShownPage);
    // The preview widget is found inside Qt's dialog. Without it no page is followed, and
    // paintPages then paints the whole report.
    if (m_view) {
        const auto later = [this] { m_follow->start(); };
        connect(m_view, &QPrintPreviewWidget::previewChanged, this, later);
        if (auto *view = m_view->findChild<QGraphicsView *>()) {
            connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, later);
            connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, later);
        }
    }

    auto *toolbar = findChild<QToolBar *>();
    // Qt's own Print action is recognised by its text, so the text is translated in Qt's context
    // to match in other languages too.
    const QString printText = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    if (toolbar) {
        for (QAction *action : toolbar->actions()) {
            if (action->text() == printText)
                m_print = action;
        }
    }
    if (m_print) {
        // Cuts the action off from the dialog's own handler, which would otherwise open Qt's
        // printer choice. It must come before the connection to printPages, since it removes every
        // connection from this signal to the window.
        disconnect(m_print, &QAction::triggered, this, nullptr);
    } else {
        m_print = new QAction(style()->standardIcon(QStyle::SP_FileIcon), printText, this);
        if (toolbar)
            toolbar->addAction(m_print);
    }
    m_print->setObjectName(QStringLiteral("printAction"));
    connect(m_print, &QAction::triggered, this, &ReportPreviewScreen::printPages);

    m_saveAsPdf =
        new QAction(style()->standardIcon(QStyle::SP_DialogSaveButton), tr("Save as PDF"), this);
    m_saveAsPdf->setObjectName(QStringLiteral("saveAsPdfAction"));
    m_saveAsPdf->setToolTip(tr("Save as PDF"));
    if (toolbar) {
        toolbar->addSeparator();
        toolbar->addAction(m_saveAsPdf);
    } else {
        addAction(m_saveAsPdf);
    }
    connect(m_saveAsPdf, &QAction::triggered, this, &ReportPreviewScreen::chooseAndSavePdf);
}

PaginatedReport ReportPreviewScreen::currentReport() {
    const QPrinter *p = printer();
    return m_job.paginate(p->pageLayout().pageSize(), p->pageLayout().orientation());
}

void ReportPreviewScreen::paintPages(QPrinter *printer) {
    // The layout is read from the printer on each painting because the toolbar may have changed
    // the paper or orientation, and with it the number of pages.
    const PaginatedReport report =
        m_job.paginate(printer->pageLayout().pageSize(), printer->pageLayout().orientation());
    fitPrinter(*printer, report);
    m_pageCount = report.pageCount();
    // Starts from the whole report, which the view of all pages needs; a report without pages
    // gives the empty range 0 to -1.
    m_paintedFirst = 0;
    m_paintedLast = m_pageCount - 1;
    if (m_view && m_view->viewMode() != QPrintPreviewWidget::AllPagesView) {
        // The widget counts pages from 1, the range from 0. With page 50 of 100 in view, shown is
        // 49 and pages 29 to 69 are painted. The bound covers a current page beyond the end of a
        // report that has become shorter.
        const int shown = qBound(0, m_view->currentPage() - 1, qMax(0, m_pageCount - 1));
        m_paintedFirst = qMax(0, shown - pagesAround);
        m_paintedLast = qMin(m_pageCount - 1, shown + pagesAround);
    }
    QPainter painter;
    if (!painter.begin(printer))
        return;
    ReportPainter::paint(painter, *printer, report, m_paintedFirst, m_paintedLast);
    painter.end();
}

void ReportPreviewScreen::followShownPage() {
    // While the widget's page count differs from that of the last painting, its current page
    // cannot be compared with the painted range.
    if (!m_view || m_pageCount == 0 || m_view->pageCount() != m_pageCount)
        return;
    const bool allPainted = m_paintedFirst == 0 && m_paintedLast == m_pageCount - 1;
    bool repaint;
    if (m_view->viewMode() == QPrintPreviewWidget::AllPagesView) {
        repaint = !allPainted;
    } else {
        const int shown = m_view->currentPage() - 1;
        // An edge counts only if pages lie beyond it. With 29 to 69 painted out of 100, a repaint
        // comes at shown 33 or below (33 - 5 is less than 29) and at 65 or above (65 + 5 is more
        // than 69). Without the first test of each pair, the first or last page would ask for a
        // repaint again and again, as each repaint starts the timer anew.
        repaint = (m_paintedFirst > 0 && shown - followMargin < m_paintedFirst) ||
                  (m_paintedLast < m_pageCount - 1 && shown + followMargin > m_paintedLast);
    }
    if (repaint)
        m_view->updatePreview();
}

void ReportPreviewScreen::printPages() {
    try {
        // Prints on the printer of the setting, not on the dialog's printer, which is in PDF
        // format when no printer was found. Only the orientation chosen in the preview is carried
        // over.
        ReportPrinting::print(m_job, m_printerName, printer()->pageLayout().orientation());
    } catch (const PrinterError &) {
        ErrorReport::reportPrinterFailure(m_ui, m_job.systemname());
        return;
    }
    accept();
}

void ReportPreviewScreen::chooseAndSavePdf() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString path =
        m_ui.chooseSaveFile(tr("Save as PDF"), QDir(folder).filePath(pdfFileName(m_job.title())),
                            tr("PDF files (*.pdf)"));
    if (path.isEmpty())
        return;
    // Completes a name without a suffix, so "Figures" becomes "Figures.pdf"; a suffix the user
    // typed is kept.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    saveAsPdf(path);
}

bool ReportPreviewScreen::saveAsPdf(const QString &path) {
    QString error;
    if (ReportPainter::writePdf(currentReport(), path, &error))
        return true;
    m_ui.error(error);
    return false;
}
