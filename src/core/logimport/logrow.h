#pragma once

#include <QDate>
#include <QList>
#include <QString>

// One cell of a query log as a spreadsheet holds it: a text, a number, a date (a number that
// the sheet formats as a date), a true/false value or an error value such as #N/A. A formula's
// cell holds the value the spreadsheet last worked out for it.
struct LogCell {
    enum class Kind { Empty, Text, Number, Date, Boolean, Error };
    Kind kind = Kind::Empty;
    // The value as text: the text itself, a number written out ("12", "1250.5"), a date as
    // yyyy-MM-dd, "TRUE"/"FALSE", or the error's text.
    QString text;
    double number = 0;
    QDate date;
    // A formula whose value the spreadsheet never worked out (no value is stored with it).
    bool formulaWithoutValue = false;

    static LogCell ofText(const QString &text);
    bool isBlank() const;
};

// One row of a query log with its row number as the spreadsheet shows it (the record's number
// in a CSV file, where a record may run over several lines).
struct LogRow {
    qint64 number = 0;
    QList<LogCell> cells;

    // The cell of a column (counted from 0); an empty cell beyond the row's end.
    LogCell cell(int column) const;
    bool isBlank() const;
};

// A source of rows read one by one, so that a large file is never held whole.
class RowReader {
public:
    virtual ~RowReader() = default;
    // The next row (blank rows included); false at the end or when the file turned out to be
    // unreadable part of the way through (problem() then says why).
    virtual bool next(LogRow &row) = 0;
    QString problem() const { return m_problem; }

protected:
    QString m_problem;
};
