#pragma once

#include <QDate>
#include <QString>

#include <optional>

// Dates as the user types them and the program writes them: day/month/year, or month/day/year
// where the project uses the US format, with a four-digit year.
namespace Dates {

// Reads a date text. No value: not a date. A null QDate: an empty text (blanks and separators
// only). Separators may be '/', '.' or '-'; day and month take one or two digits, the year one,
// two or four. A one- or two-digit year is 1960-1999 from 60 to 99 and 2000-2059 from 0 to 59.
// Six or eight digits without separators read as ddmmyy[yy] (mmddyy[yy] in US format). Blanks
// around the day, the month and the year are passed over.
std::optional<QDate> parse(const QString &text, bool us);

// '/', '.' or '-'.
bool isSeparator(QChar c);

// The text of a date: dd/MM/yyyy, or MM/dd/yyyy in US format; the empty text for a null date.
QString text(const QDate &date, bool us);

} // namespace Dates
