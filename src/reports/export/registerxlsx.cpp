#include "base/besidefile.h"
#include "base/sharedvalues.h"
#include "reports/export/exportrows.h"
#include "storage/database.h"

#include <QDir>
#include <QFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace RegisterExport {

namespace {

// What one cell of a worksheet holds at most (Excel's limit), in UTF-16 units.
constexpr qsizetype cellLimit = 32767;

// A text cut to what a cell holds, never between the halves of a surrogate pair.
QByteArray cellBytes(const QString &text, bool *cut) {
    if (text.size() <= cellLimit) {
        *cut = false;
        return text.toUtf8();
    }
    *cut = true;
    qsizetype end = cellLimit;
    if (text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end).toUtf8();
}

lxw_datetime excelDate(const QDate &date) {
    return {date.year(), date.month(), date.day(), 0, 0, 0};
}

// The width a column starts with, in characters: enough for what the field holds, texts
// wide and wrapped, and never narrower than its header with the filter's button beside it.
double columnWidth(const Column &column) {
    double width = 12;
    const QString &f = column.field;
    switch (column.kind) {
    case Kind::Date:
        width = 11;
        break;
    case Kind::Amount:
        width = 15;
        break;
    case Kind::Count:
        width = 9;
        break;
    case Kind::Text:
        if (f == u"QUERYNO" || f == u"MADEBY")
            width = 11;
        else if (f == u"MCINO")
            width = 16;
        else if (f == u"STATUS")
            width = 27;
        else if (f == u"ACTION" || f == u"ACTIONBY")
            width = 21;
        else if (f == u"VALUESTATU" || f == u"COSTSTATUS")
            width = 19;
        else
            width = 60;
        break;
    }
    const double header = std::min<double>(column.header.size(), 40) + 4;
    return std::max(width, column.kind == Kind::Text && width >= 60 ? width : header);
}

// The lines a wrapped text takes in a column of that width (in characters of the default
// font, whose average character is narrower than the '0' the width is measured in).
int linesIn(const QString &text, double width) {
    const qsizetype perLine = std::max<qsizetype>(1, qsizetype(width * 1.1));
    int lines = 0;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        lines += int(std::max<qsizetype>(1, (end - start + perLine - 1) / perLine));
        start = end + 1;
    }
    return lines;
}

// The height of a row whose tallest cell takes that many lines: what a spreadsheet program
// would give it, set here because not every program fits the rows of a file it opens.
constexpr double lineHeight = 15;
constexpr double highestRow = 409; // the most a worksheet row may be

// One row of the register on its way to the worksheet.
struct Row {
    QList<Cell> cells;
    double height = 0; // 0: the default height
};

// The rows handed from the walk, which reads the database, to a thread of their own that
// writes them into the worksheet, so that reading and the library's writing and compressing
// overlap. While it runs, only its thread touches the worksheet.
class RowWriter {
public:
    // Writes a row (numbered from 1, below the header); false when the library failed.
    using Write = std::function<bool(lxw_row_t row, const Row &)>;

    explicit RowWriter(Write write)
        : m_write(std::move(write))
        , m_thread([this] { run(); }) {}
    // A writer not finished is given up: the rows not yet written are dropped.
    ~RowWriter() { stop(true); }
    RowWriter(const RowWriter &) = delete;
    RowWriter &operator=(const RowWriter &) = delete;

    // False once a row could not be written: the walk stops.
    bool add(Row row) {
        m_batch.push_back(std::move(row));
        if (m_batch.size() >= batchSize)
            handOver();
        return !m_failed;
    }
    // Writes what is left and waits for the thread; false when a row could not be written.
    bool finish() {
        handOver();
        stop(false);
        return !m_failed;
    }
    // Drops the rows not yet written and waits for the thread.
    void abandon() { stop(true); }

private:
    static constexpr size_t batchSize = 256;
    static constexpr size_t mostWaiting = 8;

    void handOver() {
        if (m_batch.empty())
            return;
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_queue.size() < mostWaiting || m_failed; });
        m_queue.push_back(std::move(m_batch));
        m_batch = {};
        m_changed.notify_all();
    }

    void stop(bool dropRows) {
        {
            std::lock_guard lock(m_mutex);
            m_ending = true;
            if (dropRows)
                m_queue.clear();
            m_changed.notify_all();
        }
        if (m_thread.joinable())
            m_thread.join();
    }

    void run() {
        lxw_row_t next = 1;
        for (;;) {
            std::vector<Row> batch;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return !m_queue.empty() || m_ending; });
                if (m_queue.empty())
                    return;
                batch = std::move(m_queue.front());
                m_queue.pop_front();
                m_changed.notify_all();
            }
            for (const Row &row : batch) {
                if (!m_failed && !m_write(next++, row)) {
                    std::lock_guard lock(m_mutex);
                    m_failed = true;
                    m_changed.notify_all();
                }
            }
        }
    }

    Write m_write;
    std::vector<Row> m_batch; // filled by the walk
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<Row>> m_queue;
    bool m_ending = false;
    std::atomic<bool> m_failed{false};
    std::thread m_thread; // last: it starts once the rest is in place
};

// The workbook while it is written; closes (and so writes) nothing unless close() is called.
class Workbook {
public:
    Workbook(const QString &path, const QString &tempFolder) {
        m_path = QFile::encodeName(QDir::toNativeSeparators(path));
        m_tmp = QFile::encodeName(tempFolder);
        lxw_workbook_options options{};
        // Each row goes to a passing file as it is written: a large register stays out of
        // memory. The strings are then written inline in their cells.
        options.constant_memory = LXW_TRUE;
        options.tmpdir = m_tmp.isEmpty() ? nullptr : m_tmp.data();
        m_book = workbook_new_opt(m_path.constData(), &options);
    }
    ~Workbook() {
        // A workbook given up is freed without writing it (its passing files go with it).
        if (m_book)
            lxw_workbook_free(m_book);
    }
    lxw_workbook *book() const { return m_book; }
    lxw_error close() {
        lxw_error error = workbook_close(m_book);
        m_book = nullptr;
        return error;
    }

private:
    QByteArray m_path;
    QByteArray m_tmp;
    lxw_workbook *m_book = nullptr;
};

QString libraryProblem(lxw_error error) {
    return QString::fromUtf8(lxw_strerror(error));
}

} // namespace

Outcome writeXlsx(Database &db, const SharedValues &sv, const Request &request, const QString &path,
                  const Progress &progress) {
    Outcome outcome;
    BesideFile file(path);
    if (!file.isReady()) {
        outcome.problem = file.problem();
        return outcome;
    }
    ReadTransaction reading(&db);
    ExportRows rows(db, sv, request);
    const QList<Column> &columns = rows.columns();

    const QString tempFolder = QDir(sv.tempdir).exists() ? sv.tempdir : QString();
    Workbook workbook(file.workingPath(), tempFolder);
    lxw_workbook *book = workbook.book();
    if (!book) {
        outcome.problem = file.cannotWrite(QStringLiteral("the workbook cannot be started"));
        return outcome;
    }
    const QByteArray dateFormat =
        sv.usDateFormat ? QByteArrayLiteral("mm/dd/yyyy") : QByteArrayLiteral("dd/mm/yyyy");

    lxw_format *heading = workbook_add_format(book);
    format_set_bold(heading);
    format_set_text_wrap(heading);
    format_set_align(heading, LXW_ALIGN_VERTICAL_TOP);
    format_set_bg_color(heading, 0xD9D9D9);
    format_set_bottom(heading, LXW_BORDER_THIN);
    lxw_format *text = workbook_add_format(book);
    format_set_text_wrap(text);
    format_set_align(text, LXW_ALIGN_VERTICAL_TOP);
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, dateFormat.constData());
    format_set_align(date, LXW_ALIGN_VERTICAL_TOP);
    format_set_align(date, LXW_ALIGN_LEFT);
    lxw_format *amount = workbook_add_format(book);
    format_set_num_format(amount, "#,##0.00");
    format_set_align(amount, LXW_ALIGN_VERTICAL_TOP);
    lxw_format *count = workbook_add_format(book);
    format_set_num_format(count, "0");
    format_set_align(count, LXW_ALIGN_VERTICAL_TOP);
    lxw_format *caption = workbook_add_format(book);
    format_set_bold(caption);
    format_set_align(caption, LXW_ALIGN_VERTICAL_TOP);

    lxw_worksheet *sheet = workbook_add_worksheet(book, "Register");
    lxw_error error = LXW_NO_ERROR;
    const auto keep = [&](lxw_error e) {
        if (error == LXW_NO_ERROR)
            error = e;
    };
    QList<double> widths;
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const lxw_col_t col = lxw_col_t(c);
        widths << columnWidth(columns.at(c));
        keep(worksheet_set_column(sheet, col, col, widths.last(), nullptr));
        keep(worksheet_write_string(sheet, 0, col, columns.at(c).header.toUtf8().constData(),
                                    heading));
    }
    worksheet_freeze_panes(sheet, 1, 0);

    const auto writeCell = [&](lxw_worksheet *ws, lxw_row_t row, lxw_col_t col, const Cell &cell,
                               Kind kind) {
        switch (cell.is) {
        case Cell::Is::Empty:
            return;
        case Cell::Is::Text: {
            bool cut = false;
            const QByteArray bytes = cellBytes(cell.text, &cut);
            if (cut)
                ++outcome.cutCells;
            keep(worksheet_write_string(ws, row, col, bytes.constData(), text));
            return;
        }
        case Cell::Is::Date: {
            lxw_datetime value = excelDate(cell.date);
            keep(worksheet_write_datetime(ws, row, col, &value, date));
            return;
        }
        case Cell::Is::Number:
            if (kind == Kind::Amount)
                keep(worksheet_write_number(ws, row, col, double(cell.number) / 100.0, amount));
            else
                keep(worksheet_write_number(ws, row, col, double(cell.number), count));
            return;
        }
    };

    RowWriter writer([&](lxw_row_t row, const Row &r) {
        // The row's height goes before its cells: each row is written out as the next begins.
        if (r.height > 0)
            keep(worksheet_set_row(sheet, row, r.height, nullptr));
        for (qsizetype c = 0; c < r.cells.size(); ++c)
            writeCell(sheet, row, lxw_col_t(c), r.cells.at(c), columns.at(c).kind);
        return error == LXW_NO_ERROR;
    });
    lxw_row_t row = 0;
    bool full = false;
    const bool walked = RegisterSelection::forEachSelected(
        db, request.criteria,
        [&](const Record &record) {
            if (row + 1 >= LXW_ROW_MAX) {
                full = true;
                return false;
            }
            ++row;
            Row out;
            rows.cellsOf(record, out.cells);
            int lines = 1;
            for (qsizetype c = 0; c < out.cells.size(); ++c) {
                if (out.cells.at(c).is == Cell::Is::Text)
                    lines = std::max(lines, linesIn(out.cells.at(c).text, widths.at(c)));
            }
            if (lines > 1)
                out.height = std::min(highestRow, lineHeight * lines);
            return writer.add(std::move(out));
        },
        progress);
    const bool written = walked && !full ? writer.finish() : (writer.abandon(), false);
    if (full) {
        outcome.problem =
            QStringLiteral("The register has more sheets than a worksheet holds (%1); choose "
                           "fewer sheets, or export them to CSV")
                .arg(LXW_ROW_MAX - 1);
        return outcome;
    }
    if (!written) {
        // Stopped by the caller, or a row could not be written (the error tells).
        if (error == LXW_NO_ERROR) {
            outcome.stopped = true;
            return outcome;
        }
        outcome.problem = file.cannotWrite(libraryProblem(error));
        return outcome;
    }
    outcome.sheets = row;
    if (!columns.isEmpty())
        keep(worksheet_autofilter(sheet, 0, 0, row, lxw_col_t(columns.size() - 1)));

    lxw_worksheet *about = workbook_add_worksheet(book, "Selection");
    worksheet_set_column(about, 0, 0, 42, nullptr);
    worksheet_set_column(about, 1, 1, 50, nullptr);
    lxw_row_t line = 0;
    for (const auto &[name, value] : rows.selectionLines(outcome.sheets)) {
        keep(worksheet_write_string(about, line, 0, name.toUtf8().constData(), caption));
        writeCell(about, line, 1, value, Kind::Count);
        ++line;
    }

    const QString title =
        sv.projtitle.trimmed().isEmpty() ? sv.project.trimmed() : sv.projtitle.trimmed();
    const QByteArray titleBytes = title.toUtf8();
    const QByteArray subject =
        (QStringLiteral("Query register, type ") + request.criteria.type.trimmed()).toUtf8();
    const QByteArray keywords = sv.project.trimmed().toUtf8();
    const QByteArray author = sv.systemname.toUtf8();
    const QByteArray comments =
        (QStringLiteral("As at ") +
         request.criteria.asAt.toString(sv.usDateFormat ? QStringLiteral("MM/dd/yyyy")
                                                        : QStringLiteral("dd/MM/yyyy")))
            .toUtf8();
    lxw_doc_properties properties{};
    properties.title = const_cast<char *>(titleBytes.constData());
    properties.subject = const_cast<char *>(subject.constData());
    properties.keywords = const_cast<char *>(keywords.constData());
    properties.author = const_cast<char *>(author.constData());
    properties.comments = const_cast<char *>(comments.constData());
    keep(workbook_set_properties(book, &properties));

    if (error != LXW_NO_ERROR) {
        outcome.problem = file.cannotWrite(libraryProblem(error));
        return outcome;
    }
    error = workbook.close();
    if (error != LXW_NO_ERROR) {
        outcome.problem = file.cannotWrite(libraryProblem(error));
        return outcome;
    }
    if (!file.commit()) {
        outcome.problem = file.problem();
        return outcome;
    }
    outcome.written = true;
    return outcome;
}

} // namespace RegisterExport
