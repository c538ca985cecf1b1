#pragma once

#include "reports/reportjob.h"

#include <QPrintPreviewDialog>
#include <memory>
#include <utility>

class QPrinter;
class QPrintPreviewWidget;
class QTimer;
class Ui;

// Output of reports to printers and to the preview window. Printer failures are PrinterError
// (base/errors.h); screens put reports out through ReportOutput, which shows the printer
// message and goes on.
namespace ReportPrinting {

// The printer of a printer setting: "DEFAULT" is the system's default printer, any other name
// that printer. Throws PrinterError for an empty setting (no printer) and for a printer that is
// not installed or not usable.
std::unique_ptr<QPrinter> printerFor(const QString &printerName);
// Prints the job on the printer of the setting without showing it, in the layout's
// orientation or the one given.
void print(const ReportJob &job, const QString &printerName);
void print(const ReportJob &job, const QString &printerName, QPageLayout::Orientation orientation);
// Prints the job on a printer already set up (a named printer, or a PDF-file printer): the
// report is paginated for the printer's paper. Throws PrinterError when printing cannot begin.
void printOn(QPrinter &printer, const ReportJob &job, QPageLayout::Orientation orientation);
// Shows the job in the preview window through the Ui service; returns its result code.
int preview(Ui &ui, const ReportJob &job, const QString &printerName, QWidget *parent = nullptr);

} // namespace ReportPrinting

// The preview window of a report (object name REPORTPREVIEW). Its toolbar prints on the
// printer of the user's settings, with no printer choice; a printer failure shows the printer
// message and the preview stays open. "Save as PDF" writes the pages shown to a PDF file.
//
// The preview window asks for every page at once. A long report gets the contents only of the
// pages around the one shown; when another part of the report comes into view, the preview is
// painted again around it.
class ReportPreviewScreen : public QPrintPreviewDialog {
    Q_OBJECT
public:
    ReportPreviewScreen(Ui &ui, const ReportJob &job, const QString &printerName,
                        QWidget *parent = nullptr);

    const ReportJob &job() const { return m_job; }
    QAction *saveAsPdfAction() const { return m_saveAsPdf; }
    QAction *printAction() const { return m_print; }
    // The pages as shown (paper and orientation of the preview).
    PaginatedReport currentReport();
    // Writes the pages to a PDF file; false, after a message, when it cannot be written.
    bool saveAsPdf(const QString &path);
    // The pages (0-based, first and last) that the preview holds the contents of.
    std::pair<int, int> paintedPages() const { return {m_paintedFirst, m_paintedLast}; }

private:
    void paintPages(QPrinter *printer);
    void followShownPage();
    void chooseAndSavePdf();
    void printPages();

    Ui &m_ui;
    ReportJob m_job;
    QString m_printerName;
    QAction *m_saveAsPdf = nullptr;
    QAction *m_print = nullptr;
    QPrintPreviewWidget *m_view = nullptr;
    QTimer *m_follow = nullptr;
    int m_pageCount = 0;
    int m_paintedFirst = 0;
    int m_paintedLast = -1;
};
