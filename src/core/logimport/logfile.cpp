/*
 * Tells what kind of log a file is from its first eight bytes and builds the row reader for it.
 * open() tries the kinds in a fixed order, refuses those it cannot read, and hands a zip archive
 * to openWorkbook(), which opens the package, loads the workbook and picks the sheet. Whatever is
 * left over is taken as CSV text. The reader is set as the last step, so an early return leaves it
 * null, with the reason in `problem`.
 */
#include "core/logimport/logfile.h"

#include "core/logimport/csvreader.h"
#include "core/logimport/xlsxpackage.h"
#include "core/logimport/xlsxworkbook.h"

#include <QFile>
#include <QFileInfo>

namespace LogFile {

namespace {

// The rows of a workbook's sheet, with the workbook kept open while they are read.
class WorkbookRows : public RowReader {
public:
    // The order of these members matters: they are destroyed in reverse, so the sheet reader goes
    // before the workbook it was built on, and the workbook before the package.
    std::unique_ptr<XlsxPackage> package;
    std::unique_ptr<XlsxWorkbook> book;
    std::unique_ptr<XlsxSheetReader> sheet;

    bool next(LogRow &row) override {
        const bool got = sheet->next(row);
        // Copied after each read, the failing one included, because a false return alone does not
        // tell the end of the sheet from damaged data.
        m_problem = sheet->problem();
        return got;
    }
};

bool hasWorkbookExtension(const QString &path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"xlsx" || suffix == u"xlsm";
}

Opened openWorkbook(const QString &path, const QString &sheetName) {
    Opened opened;
    auto rows = std::make_unique<WorkbookRows>();
    rows->package = std::make_unique<XlsxPackage>();
    if (!rows->package->open(path, &opened.problem))
        return opened;
    std::optional<XlsxWorkbook> book = XlsxWorkbook::load(*rows->package, &opened.problem);
    if (!book)
        return opened;
    // The workbook moves to its lasting place before `chosen` and the sheet reader refer to it;
    // moving `rows` into `opened` later moves only a pointer.
    rows->book = std::make_unique<XlsxWorkbook>(std::move(*book));
    opened.sheets = rows->book->sheetNames();
    const XlsxWorkbook::Sheet *chosen = &rows->book->sheets.first();
    if (!sheetName.isEmpty()) {
        chosen = nullptr;
        for (const XlsxWorkbook::Sheet &s : rows->book->sheets) {
            if (s.name.compare(sheetName, Qt::CaseInsensitive) == 0)
                chosen = &s;
        }
        if (!chosen) {
            opened.problem = QStringLiteral("The workbook has no sheet \"%1\"; its sheets are: %2")
                                 .arg(sheetName, opened.sheets.join(QStringLiteral(", ")));
            return opened;
        }
    }
    opened.sheet = chosen->name;
    std::unique_ptr<QIODevice> scan = rows->package->stream(chosen->part, &opened.problem);
    if (!scan)
        return opened;
    // Damaged data is met again, and told, when the cells are read.
    opened.merges = XlsxSheetReader::mergedRanges(*scan);
    // A second stream over the same part, as the search for merged ranges has already read from
    // the first.
    std::unique_ptr<QIODevice> cells = rows->package->stream(chosen->part, &opened.problem);
    if (!cells)
        return opened;
    rows->sheet = std::make_unique<XlsxSheetReader>(*rows->book, std::move(cells));
    opened.reader = std::move(rows);
    return opened;
}

} // namespace

Opened open(const QString &path, const QString &sheet) {
    Opened opened;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        opened.problem = QFileInfo::exists(path)
                             ? QStringLiteral("The file cannot be read: %1").arg(file.errorString())
                             : QStringLiteral("There is no file %1").arg(path);
        return opened;
    }
    const QByteArray start = file.peek(8);
    file.close();
    if (start.isEmpty()) {
        opened.problem = QStringLiteral("The file is empty");
        return opened;
    }
    // Content goes before the extension: a workbook named .csv still opens as a workbook, and the
    // extension test below only meets files that do not start as a zip archive.
    if (start.startsWith("PK\x03\x04") || start.startsWith("PK\x05\x06"))
        return openWorkbook(path, sheet);
    if (start.startsWith("\xD0\xCF\x11\xE0")) {
        opened.problem = QStringLiteral("The file is an Excel 97-2003 workbook (.xls), which "
                                        "cannot be read: save it as .xlsx or .csv");
        return opened;
    }
    if (hasWorkbookExtension(path)) {
        opened.problem = QStringLiteral("The file is not an .xlsx workbook: it is no zip archive");
        return opened;
    }
    if (start.startsWith("%PDF")) {
        opened.problem = QStringLiteral("The file is not a spreadsheet: it is a PDF document");
        return opened;
    }
    std::optional<CsvReader::Layout> layout = CsvReader::inspect(path, &opened.problem);
    if (!layout)
        return opened;
    opened.reader = std::make_unique<CsvReader>(path, *layout);
    return opened;
}

} // namespace LogFile
