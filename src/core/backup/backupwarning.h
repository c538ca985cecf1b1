#pragma once

#include <QDate>
#include <QString>

class Database;
struct SharedValues;

// The reminder that a project has not been backed up for more than a week. The date of the last
// backup is kept as text in the date format that was in force when it was written, and it is
// read back in the format in force when it is read.
namespace BackupWarning {
// The text of a date in the project's date format: dd/mm/yyyy, or mm/dd/yyyy in US format. The
// empty date gives the empty text.
QString dateText(const QDate &date, bool usFormat);
// Reads a date text in the given order as a date field does (Dates::parse); the null date when
// the text is blank or names no date.
QDate readDate(const QString &text, bool usFormat);

// True when a backup is due: the recorded date is earlier than today minus 7 days, or is blank
// or no date. A backup made exactly 7 days ago is not due; one made 8 days ago is.
bool isDue(const QString &recordedDate, bool usFormat, const QDate &today);

// The recorded date of the last backup (DESCRIP of "0" / "BK") without trailing blanks.
QString recordedDate(Database &db);

// The reminder's text; without a recorded date the first sentence has no date.
QString warningText(const QString &recordedDate);

// Switches the reminder off for the project (on every workstation): FLAG of "0" / "BK" becomes
// false, and so does `backupwarning`.
void switchOff(Database &db, SharedValues &sv);
} // namespace BackupWarning
