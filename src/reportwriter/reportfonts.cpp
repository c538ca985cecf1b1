/*
 * Resolves the family a layout names to the one printed, from a shared table of overrides or else
 * the metric-compatible family. The table is guarded by a read-write lock, and an atomic count of
 * changes doubles as the generation number.
 */
#include "reportwriter/reportfonts.h"

#include "fonts/metricfonts.h"

#include <QHash>
#include <QReadWriteLock>

#include <atomic>

namespace {

struct Overrides {
    QReadWriteLock lock;
    QHash<QString, QString> printed; // by the lower-case named family
};

Overrides &overrides() {
    static Overrides o;
    return o;
}

std::atomic<int> changes{0};

} // namespace

namespace ReportFonts {

QString metricCompatibleFamily(const QString &family) {
    return MetricFonts::compatibleFamily(family);
}

QString printedFamily(const QString &family) {
    // Until the first override is set, lookups skip the lock. The count never goes down, so
    // removing an override does not bring this shortcut back.
    if (changes.load(std::memory_order_acquire) > 0) {
        Overrides &o = overrides();
        QReadLocker locker(&o.lock);
        const QString printed = o.printed.value(family.trimmed().toLower());
        if (!printed.isEmpty())
            return printed;
    }
    return metricCompatibleFamily(family);
}

QFont font(const QString &family) {
    const QString printed = printedFamily(family);
    QFont f;
    if (printed.compare(family, Qt::CaseInsensitive) == 0)
        f.setFamilies({family});
    else
        f.setFamilies({printed, family});
    return f;
}

void setPrintedFamily(const QString &family, const QString &printed) {
    Overrides &o = overrides();
    {
        QWriteLocker locker(&o.lock);
        if (printed.isEmpty())
            o.printed.remove(family.trimmed().toLower());
        else
            o.printed.insert(family.trimmed().toLower(), printed);
    }
    // Counted after the table is changed, so a reader that sees the new generation also finds the
    // new entry. Counting first could let old measurements be kept under the new number.
    changes.fetch_add(1, std::memory_order_acq_rel);
}

int generation() {
    return changes.load(std::memory_order_acquire);
}

} // namespace ReportFonts
