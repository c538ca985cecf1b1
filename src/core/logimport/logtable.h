#pragma once

#include "core/logimport/logfields.h"
#include "core/logimport/logfile.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The shape of a query log: the row that heads its columns and the rows below it. The heading
// row is the one of the first rows whose cells name the most register fields (so that a title
// row or two above the headings are passed over), or the first row that is not blank when none
// names any. A heading cell that a merged range covers takes the range's text.
namespace LogTable {

struct Preview {
    QStringList headings;
    qint64 headingRow = 0;
    // The first rows below the headings that are not blank.
    QList<LogRow> rows;
    QStringList sheets;
    QString sheet;
    // Why the file cannot be read; empty when it can.
    QString problem;
    bool ok() const { return problem.isEmpty(); }
};

// How many of the first rows are searched for the headings.
constexpr int headingSearchRows = 12;

// Reads the headings and the first `rows` rows below them.
Preview preview(const QString &path, const QString &sheet, int rows,
                const QHash<QString, LogField> &aliases = {});

// Reads up to the heading row of an opened log: its headings, and its row number (0 when the log
// holds no row that is not blank). The rows read past the headings while searching for them
// are handed back in `after`, to be taken before the reader's next rows.
QStringList readHeadings(LogFile::Opened &log, const QHash<QString, LogField> &aliases,
                         qint64 *headingRow, QList<LogRow> *after);

} // namespace LogTable
