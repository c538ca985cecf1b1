#pragma once

#include "reports/reportlayout.h"

// The company lists, run over the records of POPNM in NAMEREF order (the project's own record
// "________" included), and the address labels, run over the 14 records of the label table.
// The date printed in the heading is the context's printing date (parameters.printed), or today.

// COMPANY: one row per company with reference, name, description, contact and telephone.
class CompanySummaryLayout : public ReportLayout {
public:
    QString name() const override { return QStringLiteral("COMPANY"); }
    QString title(const ReportContext &context) const override;
    ReportDocument build(const ReportContext &context) const override;
};

// COMPDETL: one block per company with its full address and every contact detail it holds.
class CompanyDetailLayout : public ReportLayout {
public:
    QString name() const override { return QStringLiteral("COMPDETL"); }
    QString title(const ReportContext &context) const override;
    ReportDocument build(const ReportContext &context) const override;
};

// LABELS: one address label per record on an Avery L7163 sheet (A4, two columns of seven
// labels of 99.1 mm x 38.1 mm), the first seven records down the left column from the top and
// the next seven down the right. A label shows the contact, the name, the address lines and the
// post code that its record holds, in the largest of a few type sizes that fits the label; a
// blank record leaves its label empty.
class CompanyLabelLayout : public ReportLayout {
public:
    QString name() const override { return QStringLiteral("LABELS"); }
    QString title(const ReportContext &context) const override;
    ReportDocument build(const ReportContext &context) const override;
};
