/*
 * Routes an export to the CSV or the workbook writer and answers the questions a caller has
 * beforehand: which figures a report layout sends, which columns result and which format a file
 * name means.
 */
#include "reports/export/registerexport.h"

#include "base/sharedvalues.h"
#include "reports/export/exportrows.h"

#include <QFileInfo>

namespace RegisterExport {

Figures figuresOf(RegisterSelection::ReportColumns columns) {
    switch (columns) {
    case RegisterSelection::ReportColumns::ExternalCost:
        return Figures::CostOnly;
    case RegisterSelection::ReportColumns::ExternalValue:
        return Figures::ValueOnly;
    default:
        return Figures::CostAndValue;
    }
}

// The temporary shared values last until the return statement ends, by which time the column list
// has been copied out.
QList<Column> columns(Database &db, const Request &request) {
    // The same rule as the rows; the recipients are read only when rows are asked for.
    return ExportRows(db, SharedValues(), request, false).columns();
}

Outcome write(Database &db, const SharedValues &sv, const Request &request, const QString &path,
              Format format, const Progress &progress) {
    return format == Format::Csv ? writeCsv(db, sv, request, path, progress)
                                 : writeXlsx(db, sv, request, path, progress);
}

// Only the last suffix counts: "list.csv.xlsx" and a name without a suffix both give Xlsx.
Format formatOf(const QString &path) {
    return QFileInfo(path).suffix().compare(QStringLiteral("csv"), Qt::CaseInsensitive) == 0
               ? Format::Csv
               : Format::Xlsx;
}

} // namespace RegisterExport
