#pragma once

#include "core/calendar/workingcalendar.h"
#include "reports/export/registerexport.h"
#include "storage/record.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <utility>

class Database;
struct SharedValues;

// The rule of the export that both file formats share: which columns a request gets and what
// each cell of a sheet holds.
namespace RegisterExport {

// One cell: nothing, a text, a date, or a number (hundredths for an amount, a whole number for
// a count).
struct Cell {
    enum class Is { Empty, Text, Date, Number };
    Is is = Is::Empty;
    QString text;
    QDate date;
    qint64 number = 0;
};

class ExportRows {
public:
    // `forRows` false: only the columns are wanted (nothing is read for the rows).
    ExportRows(Database &db, const SharedValues &sv, const Request &request, bool forRows = true);

    const QList<Column> &columns() const { return m_columns; }
    // The cells of one sheet (a whole POPTQ row), one per column.
    void cellsOf(const Record &sheet, QList<Cell> &cells);

    // The lines of the selection sheet: a caption and a cell each.
    QList<std::pair<QString, Cell>> selectionLines(qint64 sheets) const;

    const Record &type() const { return m_type; }

private:
    struct Recipient {
        bool furtherAction = false; // level " "
        QString reference;          // without trailing blanks
        bool dealtWith = false;
        QString comments; // plain, line breaks as "\n"
    };
    enum class What {
        Reference,
        Originator,
        Mcino,
        Date,
        Status,
        DaysLate,
        Actionees,
        FurtherRecipients,
        Details,
        Further,
        Response,
        Remarks,
        ValueStatus,
        CostStatus,
        Amount,
    };

    void addColumn(What what, const QString &field, const QString &header, Kind kind);
    void loadRecipients(Database &db);
    QString recipientLines(const QList<Recipient> &recipients, bool furtherAction) const;
    static QString commentLines(const QList<Recipient> &recipients, bool furtherAction);

    Database &m_db;
    const SharedValues &m_sv;
    Request m_request;
    Record m_type;
    QString m_typeCode;
    QList<Column> m_columns;
    QList<What> m_what;
    WorkingCalendar m_calendar;
    QHash<QString, QString> m_prefixes;
    QHash<QString, QList<Recipient>> m_recipients; // by MADEBY + QUERYNO as stored
};

// A text as a spreadsheet cell holds it: line breaks as "\n", no trailing white space, and
// no control characters other than tab and line feed (an XML file cannot hold them).
QString cellText(const QString &text);

} // namespace RegisterExport
