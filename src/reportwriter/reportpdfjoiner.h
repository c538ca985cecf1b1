#pragma once

#include <QByteArray>
#include <QList>

// Joins PDF files that QPdfWriter wrote for consecutive parts of one document into one file, so
// that the parts of a long report can be written at the same time: the pages of all parts in
// order under one page tree, the fonts and other objects of each part renumbered (font subsets
// get names of their own), and the catalog and document information of the first part.
namespace ReportPdfJoiner {

// The joined file; empty when a part is not a PDF file of the plain form QPdfWriter writes (a
// cross-reference table, no object streams).
QByteArray join(const QList<QByteArray> &parts);

} // namespace ReportPdfJoiner
