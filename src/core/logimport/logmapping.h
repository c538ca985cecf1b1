#pragma once

#include "core/logimport/logdates.h"
#include "core/logimport/logfields.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Database;

// Which register field each column of a query log fills, and how the log is read: its date
// format, and the type and originator of the rows that name none.
struct LogMapping {
    QList<LogField> columns;
    LogDates::Format dateFormat = LogDates::Format::DayMonthYear;
    QString defaultType;
    QString defaultOriginator;

    LogField fieldOf(int column) const {
        return column < columns.size() ? columns.at(column) : LogField::Ignore;
    }
    int columnOf(LogField field) const { return int(columns.indexOf(field)); }
};

namespace LogMappings {

// The field of each heading as guessed (LogFields::guess, or `aliases` first: headings in their
// normal form), each field taken by the first heading that names it.
QList<LogField> guess(const QStringList &headings, const QHash<QString, LogField> &aliases = {});
// The labels a query type gives the fields (its "Issued by Originator", "Action By", ...), as
// headings in their normal form, for guess(); the register's export heads its columns with them.
QHash<QString, LogField> typeLabels(Database &db, const QString &type);

// A mapping written as text: "column=field" entries separated by ';' or line breaks, a column
// named by its heading, its number (1 for the first) or its letter (A), a field by its name
// (LogFields::name). Columns not named are not imported. No value, with the reason, when a
// column or field is unknown.
std::optional<QList<LogField>> parse(const QString &text, const QStringList &headings,
                                     QString *problem);
// The text form of a mapping, by headings (by letter where a heading is empty or repeated).
QString text(const QList<LogField> &columns, const QStringList &headings);
// The column letter of a column (0 = A).
QString columnLetter(int column);

} // namespace LogMappings
