/*
 * Maps layout names to factories and makes a layout from them on request.
 */
#include "reports/reportlayoutregistry.h"

namespace {
// Every access by name goes through this, so " prnqsht " and "PRNQSHT" are one entry.
QString key(const QString &name) {
    return name.trimmed().toUpper();
}
} // namespace

ReportLayoutRegistry &ReportLayoutRegistry::standard() {
    // Filled on the first call; a function's static is initialised once, even with several threads
    // calling.
    static ReportLayoutRegistry registry = [] {
        ReportLayoutRegistry r;
        registerReportLayouts(r);
        return r;
    }();
    return registry;
}

void ReportLayoutRegistry::add(const QString &name, Factory factory) {
    m_factories[key(name)] = std::move(factory);
}

bool ReportLayoutRegistry::contains(const QString &name) const {
    return m_factories.count(key(name)) > 0;
}

QStringList ReportLayoutRegistry::names() const {
    QStringList list;
    for (const auto &[name, factory] : m_factories)
        list << name;
    return list;
}

std::unique_ptr<ReportLayout> ReportLayoutRegistry::create(const QString &name) const {
    const auto it = m_factories.find(key(name));
    if (it == m_factories.end() || !it->second)
        return nullptr;
    return it->second();
}
