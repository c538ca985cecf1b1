#include "reports/reportjob.h"

#include "storage/sqlitedb.h"
#include "reportwriter/reportpaginator.h"
#include "base/errors.h"
#include "base/sharedvalues.h"

namespace {

// A layout reads the project database inside one read transaction: the report shows one state
// of the register, and SQLite takes its shared lock once instead of for every lookup. A caller's
// own transaction is left as it is.
class ReadTransaction {
public:
    explicit ReadTransaction(Database *db)
        : m_db(db && !db->inTransaction() ? db : nullptr) {
        if (m_db)
            m_db->exec(QStringLiteral("BEGIN DEFERRED"));
    }
    ~ReadTransaction() {
        if (!m_db || !m_db->inTransaction())
            return;
        try {
            m_db->exec(QStringLiteral("COMMIT"));
        } catch (const TollivantError &) {
            try {
                m_db->exec(QStringLiteral("ROLLBACK"));
            } catch (const TollivantError &) {
            }
        }
    }
    ReadTransaction(const ReadTransaction &) = delete;
    ReadTransaction &operator=(const ReadTransaction &) = delete;

private:
    Database *m_db;
};

} // namespace

ReportJob::ReportJob(std::shared_ptr<const ReportLayout> layout, ReportContext context)
    : m_layout(std::move(layout))
    , m_context(std::move(context)) {
    Q_ASSERT(m_layout);
}

ReportJob ReportJob::named(const QString &name, ReportContext context,
                           const ReportLayoutRegistry &registry) {
    std::shared_ptr<const ReportLayout> layout = registry.create(name);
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
    if (m_cache && m_cache->paper == paper.id() && m_cache->orientation == orientation)
        return m_cache->report;

    ReportContext context = m_context;
    context.pageSetup.paper = paper;
    context.pageSetup.orientation = orientation;
    ReportDocument document = [&] {
        const ReadTransaction transaction(context.database);
        return m_layout->build(context);
    }();
    if (document.title().isEmpty())
        document.setTitle(title());
    PaginatedReport report = ReportPaginator::paginate(std::move(document));
    m_cache = std::make_shared<Cached>(Cached{paper.id(), orientation, report});
    return report;
}
