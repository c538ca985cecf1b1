#pragma once

#include "reportwriter/paginatedreport.h"
#include "reportwriter/reportdocument.h"

#include <functional>

// Breaks a report document into pages: the first of the two passes of printing (the second
// paints the pages, ReportPainter). Page fields get their page number and the page count here.
//
// Rules: the page header and footer go on every page; body bands follow each other down the
// body and a band that does not fit in what is left of a page starts the next page, after the
// band's continuation header when it has one; a heading kept with the next band moves to the
// next page with it; space bands are dropped at the top of a page; only a band taller than a
// page is split, between lines of text, beginning on the current page. Label documents fill
// the sheet's cells in its order, a new sheet each time one is full. There is always at least
// one page.
namespace ReportPaginator {
PaginatedReport paginate(const ReportDocument &document);
// The same pages; the contents of the document's body bands are moved onto them, not copied.
PaginatedReport paginate(ReportDocument &&document);

// The same pages one at a time, for output that takes a page and lets it go: `begin` is told the
// page count, then `take` gets each page as soon as it is finished, page fields filled in. Only
// one page is held at a time; a body from a source is run twice, first to count the pages.
// Returns the page count.
int forEachPage(const ReportDocument &document, const std::function<void(int pages)> &begin,
                const std::function<void(ReportPage &&page)> &take);
} // namespace ReportPaginator
