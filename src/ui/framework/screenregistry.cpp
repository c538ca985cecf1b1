/*
 * Keeps a map from screen names to the factories that build them, shared through one instance made
 * on first use; create() throws for a name that add() has not stored.
 */
#include "ui/framework/screenregistry.h"

#include "base/errors.h"

ScreenRegistry &ScreenRegistry::instance() {
    static ScreenRegistry registry;
    return registry;
}

void ScreenRegistry::add(const QString &name, Factory factory) {
    // A second factory under the same name replaces the first.
    m_factories[name] = std::move(factory);
}

bool ScreenRegistry::has(const QString &name) const {
    return m_factories.count(name) > 0;
}

QStringList ScreenRegistry::names() const {
    QStringList names;
    for (const auto &entry : m_factories)
        names << entry.first;
    return names;
}

std::unique_ptr<QDialog> ScreenRegistry::create(const QString &name, AppContext &context,
                                                const QVariantList &args) const {
    auto it = m_factories.find(name);
    if (it == m_factories.end())
        throw TollivantError(5, QStringLiteral("Screen %1 is not available").arg(name));
    auto screen = it->second(context, args);
    // Replaces any object name that the screen's constructor set.
    screen->setObjectName(name);
    return screen;
}
