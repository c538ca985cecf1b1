/*
 * Writes the selected sheets as CSV text into a working file and puts it in place of the target
 * only after every write has succeeded. Each row passes from ExportRows::cellsOf through
 * appendCell into one line, and the lines collect in a byte buffer that is written out in blocks.
 * A failed write, a stop by the user and a failed commit each return early with no sheets counted.
 */
#include "base/besidefile.h"
#include "base/sharedvalues.h"
#include "reports/export/exportrows.h"
#include "storage/database.h"

#include <QFile>

namespace RegisterExport {

namespace {

// What a spreadsheet program would take for the start of a formula.
bool startsLikeFormula(const QString &text) {
    if (text.isEmpty())
        return false;
    switch (text.front().unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

// Inner quotes are doubled, so the text 5" pipe, red is written as "5"" pipe, red".
void appendQuoted(QString &line, const QString &text) {
    const bool quoted =
        text.contains(u'"') || text.contains(u',') || text.contains(u'\n') || text.contains(u'\r');
    if (!quoted) {
        line += text;
        return;
    }
    line += u'"';
    for (const QChar c : text) {
        if (c == u'"')
            line += u'"';
        line += c;
    }
    line += u'"';
}

// The sign is written separately because whole / 100 loses it for small sums: -5 gives "-", "0",
// "." and the digits 0 and 5, so "-0.05".
void appendAmount(QString &line, qint64 hundredths) {
    const qint64 whole = hundredths < 0 ? -hundredths : hundredths;
    if (hundredths < 0)
        line += u'-';
    line += QString::number(whole / 100);
    line += u'.';
    line += QChar(u'0' + int(whole % 100 / 10));
    line += QChar(u'0' + int(whole % 10));
}

void appendCell(QString &line, const Cell &cell, Kind kind) {
    switch (cell.is) {
    case Cell::Is::Empty:
        return;
    case Cell::Is::Text:
        // The apostrophe goes in before quoting, so it ends up inside the quotes. Only texts are
        // tested; a negative amount keeps its plain minus sign.
        if (startsLikeFormula(cell.text))
            appendQuoted(line, QLatin1Char('\'') + cell.text);
        else
            appendQuoted(line, cell.text);
        return;
    case Cell::Is::Date:
        line += cell.date.toString(Qt::ISODate);
        return;
    case Cell::Is::Number:
        if (kind == Kind::Amount)
            appendAmount(line, cell.number);
        else
            line += QString::number(cell.number);
        return;
    }
}

} // namespace

Outcome writeCsv(Database &db, const SharedValues &sv, const Request &request, const QString &path,
                 const Progress &progress) {
    Outcome outcome;
    BesideFile file(path);
    if (!file.isReady()) {
        outcome.problem = file.problem();
        return outcome;
    }
    QFile out(file.workingPath());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        outcome.problem = file.cannotWrite(out.errorString());
        return outcome;
    }
    // Opened before ExportRows reads the recipients, so that they and the sheets walked later are
    // read within one transaction.
    ReadTransaction reading(&db);
    ExportRows rows(db, sv, request);
    const QList<Column> &columns = rows.columns();

    QByteArray buffer("\xEF\xBB\xBF");
    bool failed = false;
    // Waits for 65,536 bytes unless told otherwise. A short write counts as a failure, after which
    // nothing more is written.
    const auto flush = [&](bool always) {
        if (failed || (!always && buffer.size() < (1 << 16)))
            return;
        failed = out.write(buffer) != buffer.size();
        buffer.clear();
    };
    QString line;
    for (qsizetype c = 0; c < columns.size(); ++c) {
        if (c > 0)
            line += u',';
        appendQuoted(line, columns.at(c).header);
    }
    line += QStringLiteral("\r\n");
    buffer += line.toUtf8();

    QList<Cell> cells;
    const bool walked = RegisterSelection::forEachSelected(
        db, request.criteria,
        [&](const Record &record) {
            rows.cellsOf(record, cells);
            line.clear();
            for (qsizetype c = 0; c < cells.size(); ++c) {
                if (c > 0)
                    line += u',';
                appendCell(line, cells.at(c), columns.at(c).kind);
            }
            line += QStringLiteral("\r\n");
            buffer += line.toUtf8();
            ++outcome.sheets;
            flush(false);
            // A write failure ends the walk the same way a user's stop does, so the code below
            // needs `failed` to tell them apart.
            return !failed;
        },
        progress);
    flush(true);
    if (!walked && !failed) {
        outcome.stopped = true;
        outcome.sheets = 0;
        return outcome;
    }
    // QFile buffers as well, so a full disk may show up only at this flush.
    if (failed || !out.flush() || out.error() != QFileDevice::NoError) {
        outcome.problem = file.cannotWrite(out.errorString());
        outcome.sheets = 0;
        return outcome;
    }
    // The file must be closed before commit renames it, as Windows can refuse to rename an open
    // file.
    out.close();
    if (!file.commit()) {
        outcome.problem = file.problem();
        outcome.sheets = 0;
        return outcome;
    }
    outcome.written = true;
    return outcome;
}

} // namespace RegisterExport
