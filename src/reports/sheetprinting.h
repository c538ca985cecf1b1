#pragma once

#include "core/queries/querysheets.h"
#include "storage/record.h"

#include <QList>
#include <QString>

class Database;

// Printing one query sheet: as a report of the report writer (previewed, printed from the
// preview) or as a word-processor document made from the type's template.
namespace SheetPrinting {

// The layout chosen on the layout screen; None when nothing is to be printed. The values are
// the screen's result codes.
enum class Choice {
    None = 0,
    ReportQuery = 1,
    ReportInstruction = 2,
    DocumentQuery = 3,
    DocumentInstruction = 4,
};

bool isDocument(Choice choice);
bool isQueryLayout(Choice choice);

// The layout proposed for a sheet: the "Query" document when its type labels the further
// action (the sheet's second page is in use), else the "Instruction" document.
Choice proposal(Database &db, const QuerySheets::SheetKey &sheet);

// PRNQSHEET or PRNINSTR for a report choice; empty otherwise.
QString layoutName(Choice choice);

// What the report runs over: the sheet's POPTQ record, or nothing when it is not stored.
QList<Record> reportRecords(Database &db, const QuerySheets::SheetKey &sheet);

} // namespace SheetPrinting
