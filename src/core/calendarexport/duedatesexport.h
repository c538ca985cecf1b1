#pragma once

#include "core/queries/querysheets.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class Database;
struct SharedValues;

// The due-back dates of the open sheets as an iCalendar file that desktop and phone calendars
// read: one all-day event per sheet on its due-back date (RETNDATE). A sheet is open when, as
// the register judges it as at the export date, an answer is still owed (any status but none
// and "No Return Date Specified") and the sheet is not marked dealt with. Each event's UID is
// made from the project and the sheet's key alone, so that a calendar that reads a later export
// updates the events it has instead of adding them again.
namespace DueDatesExport {

struct Sheet {
    QuerySheets::SheetKey key;
    QString reference; // the displayed reference: prefix and number
    QString title;     // the first line of the details that holds anything
    QString details;   // the whole details text, line breaks as line feeds
    QDate issued;      // to the actionee, or by the originator when that is empty
    QDate dueBack;
    QString status;
    QStringList actionees; // "REF - Name"
};

// The open sheets as at a date, in key order.
QList<Sheet> openSheets(Database &db, const QDate &asAt);

// The event's UID: the project and the key, each kept to letters and digits (anything else
// written %XX), "tq-{project}-{originator}-{type}-{number}@tollivant".
QString uidOf(const QString &project, const QuerySheets::SheetKey &key);

// The calendar text: CRLF line endings, lines folded at 75 octets.
QByteArray calendarText(const QString &project, const QString &projectTitle,
                        const QList<Sheet> &sheets, const QDate &asAt, const QDateTime &stamp);

struct Written {
    QString problem; // nothing was written
    int events = 0;
    bool ok() const { return problem.isEmpty(); }
};

// Writes the file beside `path` and renames it into place, so that a failed export leaves an
// earlier file as it was. Refused, writing nothing, when no sheet is open.
Written write(Database &db, const SharedValues &sv, const QString &path,
              const QDate &asAt = QDate::currentDate(),
              const QDateTime &stamp = QDateTime::currentDateTimeUtc());

} // namespace DueDatesExport
