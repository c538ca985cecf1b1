#pragma once

#include "core/logimport/logrow.h"
#include "core/logimport/xlsxsheetreader.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

// A query log file opened for reading its rows, whatever it is: an .xlsx workbook (told by its
// content, a zip archive) or else a CSV text file. Files that are neither (an old .xls, a PDF,
// a picture, an empty file) are refused with the reason.
namespace LogFile {

struct Opened {
    std::unique_ptr<RowReader> reader;
    // The sheets of a workbook, in order, and the one being read; empty for a CSV file.
    QStringList sheets;
    QString sheet;
    QList<MergedRange> merges;
    // Why the file cannot be read; empty when `reader` is there.
    QString problem;
};

// Opens a log: of a workbook the sheet named `sheet` (compared without regard to case), or the
// first sheet when `sheet` is empty.
Opened open(const QString &path, const QString &sheet = {});

} // namespace LogFile
