#pragma once

#include "reportwriter/reportdocument.h"
#include "storage/record.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <memory>

class Database;
class SheetRows;
struct SharedValues;

// What a caller tells its layout beyond the records; a layout reads what concerns it.
struct ReportParameters {
    // The query type the report covers; without one, the type of the first record.
    QString type;
    // The originator a register run is limited to; empty for every originator.
    QString originator;
    // The date the report gives as its printing date; today when empty.
    QDate printed;
    // The register report's heading: its top line ("Query Register" when empty) and its
    // second line.
    QString topLine;
    QString secondLine;
    // The register report's full form: the texts and remarks of each sheet under its row.
    bool fullForm = false;
    // The register report's actionees without those who have dealt with the sheet.
    bool excludeDealtWith = false;
};

// What a layout is run over: the prepared table (TMPTQ, POPNM, TMPLBL, ...) in the order it is
// printed, the shared values, the project database for lookups, the project's logo, the
// caller's parameters, and the page setup that the output (printer, PDF, preview) asks for.
struct ReportContext {
    const SharedValues *values = nullptr;
    Database *database = nullptr;
    QList<Record> records;
    // The register reports' work table held compactly; when it is not given they take the
    // records.
    std::shared_ptr<const SheetRows> sheets;
    QByteArray logo;
    ReportParameters parameters;
    // Filled in by the output before each build; a layout starts its document from it.
    ReportPageSetup pageSetup;
};

// A named report layout: code that builds the report document of its input. A layout builds
// afresh for each paper it is asked for (the preview may change the paper or orientation),
// and builds the same document for the same input.
//
//     class CompanyListLayout : public ReportLayout {
//     public:
//         QString name() const override { return QStringLiteral("COMPANY"); }
//         ReportDocument build(const ReportContext &context) const override
//         {
//             ReportDocument doc(context.pageSetup);
//             ... bands, tables ...
//             return doc;
//         }
//     };
class ReportLayout {
public:
    virtual ~ReportLayout() = default;

    // The registered name (PRNQSHT, LABELS, ...).
    virtual QString name() const = 0;
    // The caption of the preview and the title of a PDF file.
    virtual QString title(const ReportContext &context) const;
    // The orientation the layout is designed for; the output starts with it.
    virtual QPageLayout::Orientation orientation() const { return QPageLayout::Portrait; }
    virtual ReportDocument build(const ReportContext &context) const = 0;
};
