#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

// The dates of a query log: texts in the log's own date format, and the day numbers ("serial
// numbers") that spreadsheets hold dates as.
namespace LogDates {

enum class Format { DayMonthYear, MonthDayYear, Iso };

// "dd/mm/yyyy", "mm/dd/yyyy", "iso": the names the command line and saved mappings use.
QString name(Format format);
std::optional<Format> fromName(const QString &name);
// The captions the import screen offers.
QString caption(Format format);

// The date of a spreadsheet's day number: day 1 is 1900-01-01 (the 1900 system, which counts a
// 29 February 1900 that never was, so days from 61 on are one less) or, in the 1904 system, day
// 0 is 1904-01-01. A time of day (the fraction) is dropped. No value outside 1900-9999.
std::optional<QDate> fromSerial(double serial, bool date1904 = false);

// A date text of the log. No value: not a date. A null QDate: an empty text. A text of up to
// five digits (with or without a fraction) is a day number; yyyy-mm-dd reads in every format;
// otherwise day and month stand in the format's order (separators '/', '.', '-' or blanks; a
// month may be written as a name, "15-Mar-2023"); a time after the date is passed over.
std::optional<QDate> parse(const QString &text, Format format);

// The format that fits the date texts of a sample: day first when a first part above 12 is
// seen, month first when a second part above 12 is, else `fallback`.
Format guess(const QStringList &texts, Format fallback);

} // namespace LogDates
