/*
 * Runs a report layout over its context and turns the resulting document into pages or a PDF file.
 * Both routes copy the context, fill in the page setup and build the document inside a read
 * transaction, giving it the job's title when the layout set none. paginate keeps its last result
 * for repeated requests, while writePdf builds afresh and leaves that result alone.
 */
#include "reports/reportjob.h"

#include "base/errors.h"
#include "base/sharedvalues.h"
#include "reportwriter/reportpaginator.h"
#include "reportwriter/reportpainter.h"
#include "storage/database.h"

ReportJob::ReportJob(std::shared_ptr<const ReportLayout> layout, ReportContext context)
    : m_layout(std::move(layout))
    , m_context(std::move(context)) {
    Q_ASSERT(m_layout);
}

ReportJob ReportJob::named(const QString &name, ReportContext context,
                           const ReportLayoutRegistry &registry) {
    std::shared_ptr<const ReportLayout> layout = registry.create(name);
    // create also gives null for a name registered with an empty factory.
    if (!layout)
        throw TollivantError(1, QStringLiteral("Report layout %1 does not exist").arg(name));
    return ReportJob(std::move(layout), std::move(context));
}

QString ReportJob::title() const {
    return m_layout->title(m_context);
}

QString ReportJob::systemname() const {
    return m_context.values ? m_context.values->systemname : QStringLiteral("Tollivant");
}

PaginatedReport ReportJob::paginate(const QPageSize &printerPaper) const {
    return paginate(printerPaper, m_layout->orientation());
}

PaginatedReport ReportJob::paginate(const QPageSize &printerPaper,
                                    QPageLayout::Orientation orientation) const {
    const QPageSize paper = ReportPageSetup::paperFor(printerPaper);
    // One result is kept, matched on paper and orientation alone; that suffices because the layout
    // and the context do not change after construction. Asking for portrait, landscape and
    // portrait again builds three times.
    if (m_cache && m_cache->paper == paper.id() && m_cache->orientation == orientation)
        return m_cache->report;

    ReportContext context = m_context;
    context.pageSetup.paper = paper;
    context.pageSetup.orientation = orientation;
    // However long the layout reads, it sees one state of the register.
    ReportDocument document = [&] {
        const ReadTransaction transaction(context.database);
        return m_layout->build(context);
    }();
    if (document.title().isEmpty())
        document.setTitle(title());
    // The transaction has ended with the lambda, so it is not held while the pages are broken.
    PaginatedReport report = ReportPaginator::paginate(std::move(document));
    m_cache = std::make_shared<Cached>(Cached{paper.id(), orientation, report});
    return report;
}

bool ReportJob::writePdf(const QString &path, QString *errorMessage, int *pageCount) const {
    ReportContext context = m_context;
    context.pageSetup.paper = QPageSize(QPageSize::A4);
    context.pageSetup.orientation = m_layout->orientation();
    // However long the layout reads, it sees one state of the register, in both passes.
    const ReadTransaction transaction(context.database);
    ReportDocument document = m_layout->build(context);
    if (document.title().isEmpty())
        document.setTitle(title());
    return ReportPainter::writePdf(document, path, errorMessage, pageCount);
}
