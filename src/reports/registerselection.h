#pragma once

#include "reports/sheetrows.h"
#include "storage/record.h"

#include <QChar>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

class Database;

// The selection of the register report: which sheets of one query type meet a set of criteria
// as at a date. The matching sheets are copied whole, memo texts as stored, into the report's
// work table (TMPTQ, held in memory) in the key order MADEBY + TYPE + QUERYNO.
namespace RegisterSelection {

// The five dates of a sheet, in the order the criteria show them.
constexpr int dateCount = 5;
// DATERECD, ISSUDATE, RETNDATE, RETEDATE, RETURNDATE.
const QStringList &dateFields();
// The captions of the date rows before a type gives its labels.
const QStringList &defaultDateCaptions();
constexpr int dueBackDate = 2;
// Only RETEDATE and RETURNDATE offer "O/due".
constexpr bool offersOverdue(int date) {
    return date == 3 || date == 4;
}

enum class DateOption { Any, Yes, No, Overdue };

// The predefined status criteria, lettered A to F in the titles table.
enum class Criterion {
    None = -1,
    AllRecords,
    OverdueOnly,
    OutstandingAndOverdue,
    Returned,
    ReviewedNotReturned,
    AnyNotReturned,
};
constexpr int criterionCount = 6;
const QStringList &criterionCaptions();
// 'A' to 'F'; a null character for None.
QChar criterionLetter(Criterion criterion);
// The options that a criterion sets on the five dates (every one Any for None).
std::array<DateOption, dateCount> criterionOptions(Criterion criterion);

// The "Report Columns" choices and the layout each is printed with.
enum class ReportColumns {
    SimpleNonFinancial,
    FullNonFinancial,
    InternalFinancial,
    ExternalCost,
    ExternalValue,
};
constexpr int reportColumnsCount = 5;
const QStringList &reportColumnsCaptions();
// PRNQSHT, PRNQSHT, PRNFININT, PRNFINEXT, PRNFINVAL.
QString layoutName(ReportColumns columns);
// The full form of the register report (ReportParameters::fullForm): false for the simple
// layout only.
bool detailFlag(ReportColumns columns);

// The test of one date.
struct DateRule {
    DateOption option = DateOption::Any;
    QDate from; // empty: no lower end
    QDate to;   // empty: no upper end
};

struct Criteria {
    QString type;       // the type code as typed (compared over its three characters)
    QString originator; // empty: every originator; else exactly this reference
    QDate asAt;
    std::array<DateRule, dateCount> dates{};
    // Actionee references (empty when not entered); a sheet qualifies through either.
    QString actionee;
    QString orActionee;
    QString details; // the text the DETAILS must contain (empty: no test)
    QString further; // the text the FURTHER must contain (empty: no test)
    bool excludeDealtWith = false;
};

// The date test of a row that is shown. The empty date sorts before every other date, also as
// the As-at date.
// - Any passes; Yes: the date is set and on or before the As-at date; No: the date is empty or
//   after it; Overdue: the date is empty and the As-at date is after the due-back date (an
//   empty due-back date counts as overdue).
// - A range (from and/or to) then applies with Any, and with Yes to a set date: a set date
//   outside it fails, an empty date passes.
bool datePasses(const DateRule &rule, const QDate &value, const QDate &dueBack, const QDate &asAt);

// Which of the five date rows a type shows: those whose label is not empty.
std::array<bool, dateCount> shownDates(Database &db, const QString &type);

// Called for each sheet of the type as the walk reaches it, before it is tested; returning
// false stops the walk.
using Progress = std::function<bool(const QString &madeby, const QString &queryno)>;

struct Result {
    QList<Record> records; // whole POPTQ rows in key order
    bool stopped = false;  // the walk was stopped: no report is made
};

// Walks POPTQ in key order (only the originator's sheets when one is given) and keeps the
// sheets of the type that pass every test: the dates of the rows the type shows, then the
// actionee (a level "A" recipient with one of the references, not dealt with when that is
// excluded), the DETAILS text and the FURTHER text. An empty type selects nothing.
//
// With an actionee the walk goes only through the sheets that have one of the references as an
// actionee (found through the recipients' index on NAMEREF); otherwise through the sheets of the
// type. Each sheet is tested on the columns the tests need; only a sheet that passes is read
// whole. `progress` is called for each sheet the walk reaches.
Result selectSheets(Database &db, const Criteria &criteria, const Progress &progress = {});

// The same selection into compact rows, keeping only the `kept` fields of each sheet (every
// field when empty): the work table of a register report. Null when the walk was stopped.
std::shared_ptr<SheetRows> selectRows(Database &db, const Criteria &criteria,
                                      const QStringList &kept = {}, const Progress &progress = {});
// The fields of a sheet that the layout of a report-columns choice prints.
QStringList printedFields(ReportColumns columns);

// Called with each sheet that passes, as the walk reaches it; returning false stops the walk.
using Keep = std::function<bool(const Record &sheet)>;
// The same walk, handing each sheet that passes to `keep` instead of collecting them, for output
// that goes out as it comes. False when the walk was stopped.
bool forEachSelected(Database &db, const Criteria &criteria, const Keep &keep,
                     const Progress &progress = {});

} // namespace RegisterSelection
