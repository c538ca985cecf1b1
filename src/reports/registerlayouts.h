#pragma once

#include "reports/reportlayout.h"

// The register reports, run over the work table of a register run (whole POPTQ rows of one
// type in key order), the shared value `date` (As at) and the context's parameters: the top
// and second lines of the heading, the full form, the actionees without those dealt with, the
// originator the run is limited to, and the type, which names the type when the table is
// empty. The type's labels caption the columns. Landscape.

// PRNQSHT: one row per sheet with the reference (prefix + number), the originator, the type's
// labelled dates, the status as at the date (TQ_STATUS), the days late (LATEDAYS) and the
// actionees (GET_TQACTION; without those dealt with when so asked). The simple form shows the
// reference field, the dates and the two recipient columns only where the type's "Include in
// Simplified Layout" flag is set; the full form shows every labelled one and adds below each
// row the details, the further action and the recipients' remarks. Closing summary: the
// number of sheets of each status.
class RegisterSheetLayout : public ReportLayout {
public:
    QString name() const override { return QStringLiteral("PRNQSHT"); }
    QString title(const ReportContext &context) const override;
    QPageLayout::Orientation orientation() const override { return QPageLayout::Landscape; }
    ReportDocument build(const ReportContext &context) const override;
};

// The financial registers: one row per sheet with the reference, the originator, the status
// as at the date, the value and/or cost status and the amounts under the type's financial
// labels (an amount whose label is empty is left out), with column totals.
class FinancialRegisterLayout : public ReportLayout {
public:
    enum class Figures { CostAndValue, CostOnly, ValueOnly };

    explicit FinancialRegisterLayout(Figures figures)
        : m_figures(figures) {}
    QString name() const override;
    QString title(const ReportContext &context) const override;
    QPageLayout::Orientation orientation() const override { return QPageLayout::Landscape; }
    ReportDocument build(const ReportContext &context) const override;

private:
    Figures m_figures;
};

// PRNFININT: values and costs, both statuses.
class InternalFinancialLayout : public FinancialRegisterLayout {
public:
    InternalFinancialLayout()
        : FinancialRegisterLayout(Figures::CostAndValue) {}
};

// PRNFINEXT: the costs and the cost status, with the start of the details text.
class ExternalCostLayout : public FinancialRegisterLayout {
public:
    ExternalCostLayout()
        : FinancialRegisterLayout(Figures::CostOnly) {}
};

// PRNFINVAL: the values and the value status, with the start of the details text.
class ExternalValueLayout : public FinancialRegisterLayout {
public:
    ExternalValueLayout()
        : FinancialRegisterLayout(Figures::ValueOnly) {}
};
