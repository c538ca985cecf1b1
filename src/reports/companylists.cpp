/*
 * Gathers the records that company lists and label sheets print, and bundles them with the
 * project's values and logo for a layout. A label run goes through labelCompany and then
 * labelRecords, while a list run starts at allCompanies; both kinds of record list are made to end
 * in reportContext.
 */
#include "reports/companylists.h"

#include "core/app/appcontext.h"
#include "core/companies/companies.h"
#include "core/projects/projectdetails.h"
#include "storage/tables.h"

namespace CompanyLists {

namespace {
const TableDef &popnm() {
    static const TableDef &table = Schema::table(QStringLiteral("POPNM"));
    return table;
}

} // namespace

QList<Record> allCompanies(Database &db) {
    return Tables::select(db, popnm(), QStringLiteral("ORDER BY NAMEREF"));
}

Record labelCompany(Database &db, const QString &ref) {
    if (!isBlank(ref)) {
        if (std::optional<Record> company = Companies::find(db, ref))
            return *company;
    }
    return Record(popnm());
}

QList<Record> labelRecords(const Record &company, bool wholeSheet,
                           const std::array<bool, labelPositions> &ticked) {
    const Record blank(popnm());
    QList<Record> records;
    records.reserve(labelPositions);
    // The index is that of labelPosition: with only column 1, row 2 ticked, 1 * 7 + 2 = 9 gets the
    // company.
    for (int position = 0; position < labelPositions; ++position)
        records.append(wholeSheet || ticked[position] ? company : blank);
    return records;
}

ReportContext reportContext(AppContext &context, QList<Record> records) {
    ReportContext report;
    report.values = &context.sv;
    report.database = &context.project();
    report.records = std::move(records);
    report.logo = ProjectDetails::logo(context.project(), context.sv.project);
    return report;
}

} // namespace CompanyLists
