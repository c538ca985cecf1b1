#pragma once

#include "core/queries/querysheets.h"
#include "core/reminders/emailaddress.h"

#include <QDate>
#include <QList>
#include <QString>

class Database;
class WorkingCalendar;

// The actionee companies that owe answers as at a date: for each company that is an actionee
// (level "A", not marked dealt with) of a sheet that is not dealt with, whose status as at the
// date is "Overdue from Actionee", or "Outstanding from Actionee" with the due-back date at most
// a number of working days after the as-at date.
namespace DueSheets {

struct Sheet {
    QuerySheets::SheetKey key;
    // The displayed reference (prefix and number) after the type code: "TQ  ABC00012".
    QString reference;
    // The first line of the details that holds anything.
    QString title;
    // Issued to the actionee (or, when that is empty, by the originator).
    QDate issued;
    QDate dueBack;
    // Working days late as at the as-at date (WORKDAYS from the due-back date), or, for a sheet
    // not yet due, minus the working days left (0: due on the as-at date).
    int daysLate = 0;
    QString status;

    bool overdue() const { return daysLate > 0; }
    // "5 working days late", "due today", "due in 2 working days".
    QString lateText() const;
};

struct Company {
    QString nameref; // 8 characters, as stored
    QString name;    // trimmed
    QString emailField;
    EmailAddress::Check address;
    QList<Sheet> sheets;
    // Reminded already on the day the reminders are made.
    bool remindedToday = false;
};

struct Criteria {
    QDate asAt;
    // Sheets due back at most this many working days after asAt count as soon due.
    int dueWithin = 5;
    // The day reminders are sent: a company reminded on it is not reminded again.
    QDate today;
};

// The companies in reference order, each with its sheets by due-back date then key.
QList<Company> find(Database &db, const WorkingCalendar &calendar, const Criteria &criteria);

} // namespace DueSheets
