#pragma once

#include "core/calendar/workingcalendar.h"
#include "reports/reportlayout.h"
#include "reports/sheetrows.h"
#include "reportwriter/reportband.h"
#include "storage/record.h"

#include <QDate>
#include <QHash>
#include <QString>

class Database;

// What the query-sheet layouts (the register reports and the single-sheet forms) share: the
// texts they print for a sheet and the frame of their pages.
namespace SheetReportParts {

// A date as the project writes it (dd/MM/yyyy, or MM/dd/yyyy in US format); empty for the
// empty date.
QString dateText(const QDate &date, const ReportContext &context);
// A stored memo text as plain text, without the line breaks at its end.
QString plainText(const QString &stored);
// The first paragraph of a plain text, cut at a word to at most `length` characters with
// "..." after the cut.
QString summary(const QString &plain, int length);

// The As-at date of a register run (the shared value `date`), today without shared values.
QDate asAt(const ReportContext &context);
// The context's printing date (parameters.printed), or today.
QDate printedOn(const ReportContext &context);

// The working calendar of the project (`inhibitdays` and the holidays).
WorkingCalendar calendar(const ReportContext &context);

// The type the layout is run for: the context's parameters.type, else the first record's TYPE.
QString typeCode(const ReportContext &context);
// The type's row (empty labels when there is no such type or no database).
Record typeRow(const ReportContext &context, const QString &code);
// A label of a type row without trailing blanks, or `fallback` when it is empty.
QString label(const Record &type, const QString &field, const QString &fallback = {});
// A label of a type row without trailing blanks, or the field's caption in the screen design
// when it is empty.
QString caption(const Record &type, const QString &field);

// The displayed query reference, prefix + number, without trailing blanks; prefixes are looked
// up once per originator.
class References {
public:
    explicit References(Database *db)
        : m_db(db) {}
    QString of(const Record &sheet);
    QString of(const QString &madeby, const QString &queryno);

private:
    Database *m_db;
    QHash<QString, QString> m_prefixes;
};

// The sheet's dates as they stood on the As-at date: a return made after it had not been made
// yet. With an empty As-at date the stored dates stand.
QDate returnedByActionee(const Record &sheet, const QDate &asAt);
QDate returnedToOriginator(const Record &sheet, const QDate &asAt);
// TQ_STATUS of the sheet as at the date.
QString status(const Record &sheet, const QDate &asAt);
QString status(const QDate &dueBack, const QDate &returnedByActionee,
               const QDate &returnedToOriginator, const QDate &asAt);
// How late the actionee's return is or was (LATEDAYS from the due-back date to the return, or
// to the As-at date while it is outstanding), "3 Days"; empty when it is not late or no
// due-back date is set.
QString daysLate(const WorkingCalendar &calendar, const Record &sheet, const QDate &asAt);
QString daysLate(const WorkingCalendar &calendar, const QDate &dueBack,
                 const QDate &returnedByActionee, const QDate &asAt);

// The work table of a register run: the context's compact rows, or its records made into them.
std::shared_ptr<const SheetRows> sheetRows(const ReportContext &context);
// The word a status has in summaries: the status, or "Completed" once both returns are made.
QString statusWord(const QString &status);
// Every status word in the order the summaries list them.
const QStringList &statusWords();

// The footer of every sheet layout: the program, the project and "Page x of y".
ReportBand pageFooter(const ReportContext &context, qreal width);

} // namespace SheetReportParts
