/*
 * Leads one sheet from a proposed layout through the user's choice to its output: the two document
 * choices go to QueryDocumentFlow, the two report choices to the preview.
 */
#include "ui/printing/sheetprintflow.h"

#include "core/app/appcontext.h"
#include "core/documents/querydocumentflow.h"
#include "reports/sheetprinting.h"
#include "ui/framework/screenbase.h"
#include "ui/printing/reportoutput.h"

namespace SheetPrintFlow {

using SheetPrinting::Choice;

void printSheet(ScreenBase &from, const QuerySheets::SheetKey &sheet) {
    if (sheet.isNull())
        return;
    AppContext &context = from.context();
    const Choice proposal = SheetPrinting::proposal(context.project(), sheet);
    const int result = from.openChild(QStringLiteral("TQSELE"), {int(proposal)});
    // The result of TQSELE is read as the number of a Choice, so the dialog and the enum must
    // agree on 1 to 4. A result outside that range, such as 0, becomes None and ends the flow
    // without output, and the cast never sees it.
    const Choice choice = result >= 1 && result <= 4 ? Choice(result) : Choice::None;
    switch (choice) {
    case Choice::None:
        return;
    case Choice::DocumentQuery:
    case Choice::DocumentInstruction:
        QueryDocumentFlow::makeSheetDocument(context, sheet,
                                             choice == Choice::DocumentQuery
                                                 ? QueryDocumentFlow::Layout::Query
                                                 : QueryDocumentFlow::Layout::Instruction);
        return;
    case Choice::ReportQuery:
    case Choice::ReportInstruction:
        ReportOutput::preview(from, SheetPrinting::layoutName(choice),
                              SheetPrinting::reportRecords(context.project(), sheet));
        return;
    }
}

} // namespace SheetPrintFlow
