#pragma once

#include "core/queries/querysheets.h"

#include <QDate>
#include <QString>
#include <optional>

class Database;
class WorkingCalendar;

// Saving what the sheet editor changed on a sheet, as one user action: the rules the edits
// must meet, the response days that may be offered to the originator's company, and the one
// transaction that stores them.
namespace SheetSave {

// What the sheet editor changes on a sheet. The texts are plain; they are stored escaped.
struct Edits {
    QDate daterecd;
    QDate issudate;
    QDate retndate;
    QDate retedate;
    QDate returndate;
    QString mcino;
    QString details;
    QString further;
};

// A sheet's response time: the working days from its first date (DATERECD) to its due-back
// date (RETNDATE).
int responseDays(const WorkingCalendar &calendar, const QDate &daterecd, const QDate &retndate);

// What is wrong with the edits, as the user is told it; none when they may be stored. A type
// that labels the DETAILS text asks for it: "The '<label>' Must be Completed".
std::optional<QString> validate(Database &db, const QuerySheets::SheetKey &key, const Edits &edits);

// The response days that may be offered to the originator's company as its own: the edits'
// response time when it is one (QuerySheets::isResponseDays) and differs from the company's.
// None when there is no such company or the sheet is no longer there.
std::optional<int> daysToOffer(Database &db, const WorkingCalendar &calendar,
                               const QuerySheets::SheetKey &key, const Edits &edits);

struct Outcome {
    enum class Result { Saved, Refused, SheetGone };
    Result result = Result::Saved;
    // What the user is told when nothing was stored.
    QString problem;
    bool saved() const { return result == Result::Saved; }
};

// Stores the edits on the sheet and, when `companyDays` is given, those days as the
// originator's response time, in one transaction: when either write fails, neither is stored.
// Refused (the problem of validate()) and SheetGone (deleted elsewhere) store nothing.
Outcome save(Database &db, const QuerySheets::SheetKey &key, const Edits &edits,
             std::optional<int> companyDays = std::nullopt);

} // namespace SheetSave
