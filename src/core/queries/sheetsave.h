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

// The edits as the editor shows a stored sheet: the texts unescaped, every line break a line
// feed.
Edits editsOf(const Record &sheet);

struct Outcome {
    enum class Result { Saved, Refused, SheetGone, Changed };
    Result result = Result::Saved;
    // What the user is told when nothing was stored.
    QString problem;
    // Changed: the sheet as the other user stored it.
    std::optional<Record> theirs;
    bool saved() const { return result == Result::Saved; }
};

// Stores the edits on the sheet and, when `companyDays` is given, those days as the
// originator's response time, in one transaction: when either write fails, neither is stored.
// `asRead` is the sheet as it was read when editing began (or the other user's version that the
// user chose to store the edits over), `original` the edits as the editor showed the sheet when
// editing began. Only the fields whose edits differ from `original` are written, and only while
// the sheet still holds in its edited fields what `asRead` holds: otherwise the result is
// Changed, with their version, and nothing is stored. Refused (the problem of validate()) and
// SheetGone (deleted elsewhere) store nothing either.
Outcome save(Database &db, const QuerySheets::SheetKey &key, const Record &asRead,
             const Edits &original, const Edits &edits,
             std::optional<int> companyDays = std::nullopt);

} // namespace SheetSave
