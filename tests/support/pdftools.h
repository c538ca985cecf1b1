#pragma once

#include <QString>

// Reading PDF files with the poppler tools (pdftotext, pdfinfo), as a user's viewer would.

// The path of a poppler tool, empty when it is not installed.
QString popplerTool(const QString &name);
// The text of a PDF file as pdftotext lays it out, pages separated by form feeds; empty when the
// tool is missing or cannot read the file.
QString pdfText(const QString &path);
// The text of a PDF file with every run of blanks and line ends made one blank.
QString pdfTextOnOneLine(const QString &path);
// The number of pages pdfinfo finds in a PDF file; -1 when it cannot read it.
int pdfInfoPages(const QString &path);
