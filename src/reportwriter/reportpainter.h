#pragma once

#include "reportwriter/paginatedreport.h"
#include "reportwriter/reportdocument.h"

#include <QString>

class QPainter;
class QPagedPaintDevice;

// The second pass of printing: paints the pages of a paginated report on any paint device
// whose origin is the paper's top-left corner (full-page printers, PDF writers without
// margins, images).
namespace ReportPainter {

// Paints one page; the device has `dotsPerMm` device units to the millimetre.
void paintPage(QPainter &painter, const ReportPage &page, qreal dotsPerMm);
// Paints every page on the paged device the painter is active on, a new page between pages.
// The device's page layout is the report's (paper, orientation, no margins).
void paint(QPainter &painter, QPagedPaintDevice &device, const PaginatedReport &report);
// As paint(), but only the pages from `first` to `last` (0-based) get their contents; the others
// are left blank.
void paint(QPainter &painter, QPagedPaintDevice &device, const PaginatedReport &report, int first,
           int last);
// Writes the report to a PDF file; false, with the reason in `errorMessage`, when the file
// cannot be written.
bool writePdf(const PaginatedReport &report, const QString &path, QString *errorMessage = nullptr);
// Writes a document to a PDF file as its pages are laid out: each page is painted as soon as it
// is finished and then let go, so that a report of any length is written in little memory (a
// long one on several threads, in parts that are joined at the end).
// `pageCount`, when given, is told the number of pages.
bool writePdf(const ReportDocument &document, const QString &path, QString *errorMessage = nullptr,
              int *pageCount = nullptr);

} // namespace ReportPainter
