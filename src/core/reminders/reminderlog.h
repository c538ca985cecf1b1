#pragma once

#include "core/queries/querysheets.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QTime>

class Database;

// The record of the reminders sent (table POPTQREM, since structure 1.03): one row per sheet
// listed in a reminder, with the day, the company and the address it went to. A database of an
// older structure has no such table: it reads as holding no reminders, and nothing can be
// recorded in it.
namespace ReminderLog {

// Whether the project database can record reminders.
bool available(Database &db);
// The company references (8 characters) reminded on a day.
QSet<QString> remindedOn(Database &db, const QDate &day);

// Records one reminder sent to a company, listing its sheets, in one transaction.
void record(Database &db, const QString &nameref, const QString &address,
            const QList<QuerySheets::SheetKey> &sheets, const QDate &day, const QTime &time);

struct Entry {
    QDate day;
    QString nameref; // trimmed
};
// The reminders that listed a sheet, newest first.
QList<Entry> forSheet(Database &db, const QuerySheets::SheetKey &sheet);
// The line the query sheet screen shows: "Reminded: 12/03/2025 ABC, 10/03/2025 ABC" (the
// newest few), or the empty text when no reminder listed the sheet.
QString sheetLine(Database &db, const QuerySheets::SheetKey &sheet, bool usDateFormat);

} // namespace ReminderLog
