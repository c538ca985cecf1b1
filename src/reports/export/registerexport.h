#pragma once

#include "reports/registerselection.h"

#include <QList>
#include <QString>
#include <functional>

class Database;
struct SharedValues;

// The register as a spreadsheet: the sheets of the register report's selection, one row each,
// written to an Excel workbook (.xlsx) or a CSV file. The columns are those of the full
// register report for the type (the reference, the originator and every field the type
// labels), the status and days late as at the date, the texts in full, and the amounts of the
// financial layouts. The file is written beside the target and renamed over it, so that a
// failed or stopped export leaves the earlier file, or none, never a half-written one.
//
//     RegisterExport::Request request;
//     request.criteria = ...; // as the report screen or SelectionOptions make them
//     const RegisterExport::Outcome done = RegisterExport::writeXlsx(db, sv, request, path);
//     if (!done.written) ... done.problem ...
namespace RegisterExport {

enum class Format { Xlsx, Csv };

// The amounts that go out: the external layouts send only their own figures.
enum class Figures { CostAndValue, CostOnly, ValueOnly, None };
// The figures of a "Report Columns" choice: cost only or value only for the external layouts,
// all of them otherwise.
Figures figuresOf(RegisterSelection::ReportColumns columns);

struct Request {
    RegisterSelection::Criteria criteria;
    // The predefined status criterion the criteria came from (None: set by hand); only named
    // on the selection sheet.
    RegisterSelection::Criterion criterion = RegisterSelection::Criterion::AllRecords;
    Figures figures = Figures::CostAndValue;
};

enum class Kind {
    Text,   // plain text, may hold line breaks ("\n")
    Date,   // a date: a real date in .xlsx, yyyy-MM-dd in CSV, empty for the empty date
    Amount, // a sum of money with two decimals: a number in .xlsx, "1234.50" in CSV
    Count,  // a whole number (days late): empty when there is none
};

// One column of the export. `field` says what it holds, whatever the type calls it:
// - a POPTQ field: QUERYNO (the displayed reference, prefix + number, "ABC00012"), MADEBY,
//   MCINO, DATERECD, ISSUDATE, RETNDATE, RETEDATE, RETURNDATE, DETAILS and FURTHER (the texts
//   in full, plain), VALUEEST, VALUERPT, VALUECLI, VALUEAGR, COSTEST, COSTRPT, COSTSUB,
//   COSTAGR (amounts), VALUESTATU and COSTSTATUS (the status texts, "Agreed");
// - ACTION and ACTIONBY: the recipients of level "A" and " ", one line each, "REF" or
//   "REF (Dealt With)";
// - RESPONSE and REMARKS: the comments of the actionees (level "A") and of the recipients for
//   further action (level " "), per recipient a line "REF :" or "REF (Dealt With) :" and then
//   the comments, entries separated by an empty line;
// - STATUS (TQ_STATUS as at the date; empty once both returns are made) and DAYSLATE.
// `header` is the type's label for the field, or the column's own caption where the type has
// none ("Status", "Days Late", "Response", "Remarks", "Value Status", "Cost Status").
struct Column {
    QString field;
    QString header;
    Kind kind = Kind::Text;
};

// The columns for a request, in the order written. A date, reference, recipient or text
// column is there when the type gives it a label, an amount when the type labels it and the
// request's figures include it. The same for both formats.
QList<Column> columns(Database &db, const Request &request);

// Called for each sheet of the type as the walk reaches it; returning false stops the export
// (nothing is written and the target is left as it was).
using Progress = RegisterSelection::Progress;

struct Outcome {
    bool written = false; // the file is in place
    bool stopped = false; // stopped through the progress callback
    qint64 sheets = 0;    // rows written
    // Cells longer than a spreadsheet cell holds (32,767 characters), cut to that length.
    qint64 cutCells = 0;
    QString problem; // why it was not written, for the user
};

// The workbook: sheet "Register" with a bold frozen header row and an autofilter, texts
// wrapped, dates in the project's date format, amounts as numbers with two decimals; sheet
// "Selection" with the criteria used and the "as at" date; the project's number and title
// (`sv.project`, `sv.projtitle`) in the document properties.
Outcome writeXlsx(Database &db, const SharedValues &sv, const Request &request, const QString &path,
                  const Progress &progress = {});
// The CSV file: UTF-8 with a byte-order mark, ',' between cells, CR LF after each row, cells
// quoted as RFC 4180 asks (those holding a quote, a comma or a line break), ISO dates
// (yyyy-MM-dd), amounts as "-1234.50". One header row, then one row per sheet; the selection
// is not written. A text cell that begins with '=', '+', '-', '@', a tab or a carriage return
// gets an apostrophe before it, so that a spreadsheet program that opens the file shows the
// text instead of running it as a formula; an importer drops that one apostrophe.
Outcome writeCsv(Database &db, const SharedValues &sv, const Request &request, const QString &path,
                 const Progress &progress = {});
// Either, by format.
Outcome write(Database &db, const SharedValues &sv, const Request &request, const QString &path,
              Format format, const Progress &progress = {});

// The format a file name asks for: .csv (any letter case) is CSV, everything else .xlsx.
Format formatOf(const QString &path);

} // namespace RegisterExport
