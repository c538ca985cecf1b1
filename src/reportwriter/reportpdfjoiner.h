#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QStringList>

#include <utility>

// Joins PDF files that QPdfWriter wrote for consecutive parts of one document into one file, so
// that the parts of a long report can be written at the same time: the pages of all parts in
// order under one page tree, the fonts and other objects of each part renumbered (font subsets
// get names of their own), and the catalog and document information of the first part.
namespace ReportPdfJoiner {

// The joined file; empty when a part is not a PDF file of the plain form QPdfWriter writes (a
// cross-reference table, no object streams).
QByteArray join(const QList<QByteArray> &parts);

// Joins part files into `out`, reading one part at a time. `order` gives, for each page of the
// joined file, the part it is in and its place among that part's pages (empty: the pages of
// the parts one after the other). False when a part cannot be read or is not of that form, or
// when `out` does not take the file.
bool join(const QStringList &partFiles, const QList<std::pair<int, int>> &order, QIODevice &out);

} // namespace ReportPdfJoiner
