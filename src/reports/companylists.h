#pragma once

#include "reports/reportlayout.h"
#include "storage/record.h"

#include <QList>
#include <QString>
#include <array>

class AppContext;
class Database;

// The input of the company lists and of the address labels.
namespace CompanyLists {
constexpr int labelColumns = 2;
constexpr int labelRows = 7;
constexpr int labelPositions = labelColumns * labelRows;

// The layouts the company screens print with.
inline const QString summaryLayout = QStringLiteral("COMPANY");
inline const QString detailLayout = QStringLiteral("COMPDETL");
inline const QString labelLayout = QStringLiteral("LABELS");

// Every company of the register in NAMEREF order, the project's own record included.
QList<Record> allCompanies(Database &db);

// The record a label run prints: the company with that reference, or a blank POPNM record when
// there is none (nothing selected, or the company is gone).
Record labelCompany(Database &db, const QString &ref);

// The position of a label in the order the sheet is filled: the left column from the top
// (0 to 6), then the right column (7 to 13). column 0 is the left, row 0 the top.
constexpr int labelPosition(int column, int row) {
    return column * labelRows + row;
}

// The label table TMPLBL: 14 records in sheet order. With `wholeSheet` every one is a copy of
// the company; otherwise the ticked positions get a copy and the others a blank record.
QList<Record> labelRecords(const Record &company, bool wholeSheet,
                           const std::array<bool, labelPositions> &ticked);

// The input of a company report over the given records: the shared values, the project
// database and its logo.
ReportContext reportContext(AppContext &context, QList<Record> records);
} // namespace CompanyLists
