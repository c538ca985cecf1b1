/*
 * Finds the heading row of an opened log and hands on the rows below it. readHeadings buffers the
 * first filled rows, scores each by the fields its cells name and gives back those it read past
 * the best one. A reader only goes forward, so callers use these rows before calling next() again,
 * as preview() does.
 */
#include "core/logimport/logtable.h"

#include "core/logimport/logmapping.h"

namespace LogTable {

namespace {

QStringList headingsOf(const LogRow &row, const QList<MergedRange> &merges,
                       const QList<LogRow> &above);

// A field goes to the first heading that names it, so a repeated heading scores once.
int fieldsNamed(const QStringList &headings, const QHash<QString, LogField> &aliases) {
    int named = 0;
    for (LogField f : LogMappings::guess(headings, aliases)) {
        if (f != LogField::Ignore)
            ++named;
    }
    return named;
}

QStringList headingsOf(const LogRow &row, const QList<MergedRange> &merges,
                       const QList<LogRow> &above) {
    QStringList headings;
    for (const LogCell &c : row.cells)
        headings << c.text.simplified();
    for (const MergedRange &m : merges) {
        if (row.number < m.firstRow || row.number > m.lastRow)
            continue;
        // The range's text is in its top left cell, in this row or one above it.
        QString text;
        if (m.firstRow == row.number) {
            text = row.cell(m.firstColumn).text.simplified();
        } else {
            for (const LogRow &r : above) {
                if (r.number == m.firstRow)
                    text = r.cell(m.firstColumn).text.simplified();
            }
        }
        // Fills only empty cells, so a cell's own text stays. The bound of 1024 columns keeps a
        // range merged across a whole sheet from swelling the list.
        for (int c = m.firstColumn; c <= m.lastColumn && c < 1024; ++c) {
            while (headings.size() <= c)
                headings << QString();
            if (headings.at(c).isEmpty())
                headings[c] = text;
        }
    }
    while (!headings.isEmpty() && headings.last().isEmpty())
        headings.removeLast();
    return headings;
}

} // namespace

QStringList readHeadings(LogFile::Opened &log, const QHash<QString, LogField> &aliases,
                         qint64 *headingRow, QList<LogRow> *after) {
    QList<LogRow> first;
    LogRow row;
    // The count is tested before next() is called; the other way round, a row would be read and
    // lost.
    while (first.size() < headingSearchRows && log.reader->next(row)) {
        if (!row.isBlank())
            first << row;
    }
    *headingRow = 0;
    after->clear();
    if (first.isEmpty())
        return {};
    int best = 0;
    int bestNamed = 0;
    for (int i = 0; i < first.size(); ++i) {
        const int named =
            fieldsNamed(headingsOf(first.at(i), log.merges, first.mid(0, i)), aliases);
        // Only a higher score replaces the best, so the earlier row wins a tie and the first
        // filled row stands when none names a field.
        if (named > bestNamed) {
            best = i;
            bestNamed = named;
        }
    }
    *headingRow = first.at(best).number;
    *after = first.mid(best + 1);
    return headingsOf(first.at(best), log.merges, first.mid(0, best));
}

Preview preview(const QString &path, const QString &sheet, int rows,
                const QHash<QString, LogField> &aliases) {
    Preview p;
    LogFile::Opened log = LogFile::open(path, sheet);
    p.sheets = log.sheets;
    p.sheet = log.sheet;
    if (!log.reader) {
        p.problem = log.problem;
        return p;
    }
    QList<LogRow> after;
    p.headings = readHeadings(log, aliases, &p.headingRow, &after);
    // Rows buffered by the heading search come first, then the reader's, which keeps the file's
    // order.
    for (const LogRow &r : after) {
        if (p.rows.size() < rows)
            p.rows << r;
    }
    LogRow row;
    while (p.rows.size() < rows && log.reader->next(row)) {
        if (!row.isBlank())
            p.rows << row;
    }
    // next() gives false both at the end and on a failure, so the reader's problem is asked for
    // before the file is called empty.
    if (!log.reader->problem().isEmpty())
        p.problem = log.reader->problem();
    else if (p.headingRow == 0)
        p.problem = QStringLiteral("The file holds no rows: there is nothing to import");
    return p;
}

} // namespace LogTable
