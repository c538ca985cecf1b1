#include "reports/reportlayoutregistry.h"

#include "reports/companylayouts.h"
#include "reports/registerlayouts.h"
#include "reports/sheetlayouts.h"

// The program's report layouts, each under the name the screens run it by:
// PRNQSHT, PRNFININT, PRNFINEXT, PRNFINVAL (register reports), PRNQSHEET, PRNINSTR (a single
// sheet), COMPANY, COMPDETL (company lists) and LABELS (address labels). A layout is added
// here as `registry.add<ItsLayoutClass>(QStringLiteral("NAME"));`.
void registerReportLayouts(ReportLayoutRegistry &registry) {
    registry.add<RegisterSheetLayout>(QStringLiteral("PRNQSHT"));
    registry.add<InternalFinancialLayout>(QStringLiteral("PRNFININT"));
    registry.add<ExternalCostLayout>(QStringLiteral("PRNFINEXT"));
    registry.add<ExternalValueLayout>(QStringLiteral("PRNFINVAL"));
    registry.add<QueryResponseFormLayout>(QStringLiteral("PRNQSHEET"));
    registry.add<InstructionFormLayout>(QStringLiteral("PRNINSTR"));
    registry.add<CompanySummaryLayout>(QStringLiteral("COMPANY"));
    registry.add<CompanyDetailLayout>(QStringLiteral("COMPDETL"));
    registry.add<CompanyLabelLayout>(QStringLiteral("LABELS"));
}
