#pragma once

#include "core/logimport/logrow.h"
#include "core/logimport/xlsxworkbook.h"

#include <QIODevice>
#include <QList>
#include <QXmlStreamReader>
#include <memory>

// The cells ranges that a sheet merges, each showing the value of its top left cell.
struct MergedRange {
    qint64 firstRow = 0; // row numbers as the sheet shows them
    qint64 lastRow = 0;
    int firstColumn = 0; // columns counted from 0
    int lastColumn = 0;
};

// The rows of one sheet of an .xlsx workbook, read as a stream: shared and inline strings,
// numbers, dates (numbers in a date style), true/false, error values, and each formula's cached
// value. Rows the sheet leaves out (blank ones) are not given.
class XlsxSheetReader : public RowReader {
public:
    // `sheet` is the stream of the sheet's part, `merges` its merged ranges (read beforehand:
    // the sheet lists them after its cells).
    XlsxSheetReader(const XlsxWorkbook &book, std::unique_ptr<QIODevice> sheet);
    bool next(LogRow &row) override;

    // The merged ranges of a sheet's part, found without parsing its cells.
    static QList<MergedRange> mergedRanges(QIODevice &sheet);
    // "AB12" -> column 27 (from 0) and row 12; false when it is no cell reference.
    static bool cellPosition(QStringView ref, int *column, qint64 *row);

private:
    LogCell readCell(const QString &type, int style);

    const XlsxWorkbook &m_book;
    std::unique_ptr<QIODevice> m_device;
    QXmlStreamReader m_xml;
    qint64 m_lastRow = 0;
    bool m_done = false;
};
