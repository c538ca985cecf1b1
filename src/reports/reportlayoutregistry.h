#pragma once

#include "reports/reportlayout.h"

#include <QStringList>
#include <functional>
#include <map>
#include <memory>

// Report layouts by name. Names are compared in upper case.
class ReportLayoutRegistry {
public:
    using Factory = std::function<std::unique_ptr<ReportLayout>()>;

    // The program's registry, filled once by registerReportLayouts().
    static ReportLayoutRegistry &standard();

    // Registers a factory under a name, replacing one registered before.
    void add(const QString &name, Factory factory);
    template <class Layout> void add(const QString &name) {
        add(name, [] { return std::make_unique<Layout>(); });
    }
    bool contains(const QString &name) const;
    QStringList names() const;
    // A new layout of that name, or nullptr when none is registered.
    std::unique_ptr<ReportLayout> create(const QString &name) const;

private:
    std::map<QString, Factory> m_factories;
};

// Registers the program's layouts (see reportlayouts.cpp).
void registerReportLayouts(ReportLayoutRegistry &registry);
