#pragma once

#include "reports/reportlayout.h"

// A small register layout of the tests: the common page header (logo, top and second line,
// As-at text) and footer, a table of the records' REF, DETAILS and AMOUNT (hundredths) grouped
// by GROUP with subtotals and totals, and a closing summary.
class DemoRegisterLayout : public ReportLayout {
public:
    QString name() const override { return QStringLiteral("DEMO"); }
    ReportDocument build(const ReportContext &context) const override;
};

// A label layout of the tests on the L7163 sheet: NAME and ADDRESS of each record; a record
// without a NAME leaves its label blank.
class DemoLabelLayout : public ReportLayout {
public:
    QString name() const override { return QStringLiteral("DEMOLABELS"); }
    ReportDocument build(const ReportContext &context) const override;
};
