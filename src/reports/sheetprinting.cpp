/*
 * Maps the print choice of one query sheet to a kind of output, a report layout name and the
 * record to run over, keeping no state between calls.
 */
#include "reports/sheetprinting.h"

#include "core/querytypes/querytypes.h"

namespace SheetPrinting {

bool isDocument(Choice choice) {
    return choice == Choice::DocumentQuery || choice == Choice::DocumentInstruction;
}

bool isQueryLayout(Choice choice) {
    return choice == Choice::ReportQuery || choice == Choice::DocumentQuery;
}

Choice proposal(Database &db, const QuerySheets::SheetKey &sheet) {
    const QString further = QueryTypes::label(db, sheet.type, QStringLiteral("FURTHER"));
    // Only the two document choices are ever proposed, and a label made of blanks counts as none,
    // so it leads to the Instruction document.
    return further.trimmed().isEmpty() ? Choice::DocumentInstruction : Choice::DocumentQuery;
}

QString layoutName(Choice choice) {
    switch (choice) {
    case Choice::ReportQuery:
        return QStringLiteral("PRNQSHEET");
    case Choice::ReportInstruction:
        return QStringLiteral("PRNINSTR");
    default:
        return {};
    }
}

QList<Record> reportRecords(Database &db, const QuerySheets::SheetKey &sheet) {
    QList<Record> records;
    if (std::optional<Record> record = QuerySheets::read(db, sheet))
        records << *record;
    return records;
}

} // namespace SheetPrinting
