#pragma once

#include "reports/reportlayout.h"

// One query sheet as a form, run over that sheet's POPTQ record (the first record of the
// context): the originator with its name, the reference and the other reference, the five
// dates and the status under the type's labels, the query text, the actionees with their
// names, dealt-with marks and comments, and boxes to sign. A field whose label is empty is left
// out, as the sheet editor hides it. The status is given as at the context's printing date
// (parameters.printed), or today. Portrait.
class SheetFormLayout : public ReportLayout {
public:
    enum class Stages { QueryAndResponse, Instruction };

    explicit SheetFormLayout(Stages stages = Stages::QueryAndResponse)
        : m_stages(stages) {}
    QString name() const override;
    QString title(const ReportContext &context) const override;
    ReportDocument build(const ReportContext &context) const override;

private:
    Stages m_stages;
};

// PRNQSHEET: the form with the further-action stage (its text, its recipients and its own
// signature boxes).
class QueryResponseFormLayout : public SheetFormLayout {
public:
    QueryResponseFormLayout()
        : SheetFormLayout(Stages::QueryAndResponse) {}
};

// PRNINSTR: the form without the further-action stage.
class InstructionFormLayout : public SheetFormLayout {
public:
    InstructionFormLayout()
        : SheetFormLayout(Stages::Instruction) {}
};
