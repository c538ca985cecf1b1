#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Which cell styles of a workbook show their number as a date: the styles of the cells (the
// cellXfs of styles.xml) with a built-in date format or a format code of their own that holds
// day, month or year.
namespace XlsxStyles {

// True for a format code that shows a date ("dd/mm/yyyy", "d-mmm-yy", "[$-809]dd mmmm yyyy"),
// false for numbers, text, times alone and elapsed times ("0.00", "@", "h:mm", "[h]:mm").
bool isDateFormat(const QString &formatCode);
// True for the built-in number formats that are dates.
bool isBuiltInDate(int numFmtId);
// For each cell style in order, whether it is a date style; empty for a missing styles part.
QList<bool> dateStyles(const QByteArray &stylesXml);

} // namespace XlsxStyles
