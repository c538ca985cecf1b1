#pragma once

#include "reports/reportlayout.h"
#include "reports/reportlayoutregistry.h"
#include "reportwriter/paginatedreport.h"

#include <memory>
#include <optional>

// A layout with its input, ready to be printed, previewed or saved: builds the document for
// the paper of the output and breaks it into pages.
class ReportJob {
public:
    ReportJob(std::shared_ptr<const ReportLayout> layout, ReportContext context);

    // The job of a registered layout; throws TollivantError when no layout has that name.
    static ReportJob named(const QString &name, ReportContext context,
                           const ReportLayoutRegistry &registry = ReportLayoutRegistry::standard());

    const ReportLayout &layout() const { return *m_layout; }
    const ReportContext &context() const { return m_context; }
    QString title() const;
    // The program's name for messages ("Tollivant" without shared values).
    QString systemname() const;
    QPageLayout::Orientation orientation() const { return m_layout->orientation(); }

    // The pages for a printer's paper (A4, or US Letter when that is the printer's paper) in
    // the layout's orientation, or the one given. The last pagination is kept and reused.
    PaginatedReport paginate(const QPageSize &printerPaper = QPageSize(QPageSize::A4)) const;
    PaginatedReport paginate(const QPageSize &printerPaper,
                             QPageLayout::Orientation orientation) const;

    // Writes the report on A4 in the layout's orientation to a PDF file as its pages are laid
    // out, holding one page at a time; false, with the reason in `errorMessage`, when the file
    // cannot be written. `pageCount`, when given, is told the number of pages.
    bool writePdf(const QString &path, QString *errorMessage = nullptr,
                  int *pageCount = nullptr) const;

private:
    std::shared_ptr<const ReportLayout> m_layout;
    ReportContext m_context;
    struct Cached {
        QPageSize::PageSizeId paper;
        QPageLayout::Orientation orientation;
        PaginatedReport report;
    };
    mutable std::shared_ptr<Cached> m_cache;
};
