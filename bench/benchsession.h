#pragma once

#include "base/sharedvalues.h"
#include "core/app/appcontext.h"
#include "ui/framework/qtui.h"

#include <QString>

#include <memory>

// What a screen of the program needs to open on a register made for a benchmark: the shared
// values pointing at its folder, the widgets' Ui service and the program's context.
struct BenchSession {
    explicit BenchSession(const QString &folder) {
        sv.datalocation = folder;
        sv.inhibitdays = QStringLiteral("SAT,SUN,");
        context = std::make_unique<AppContext>(sv, ui);
        ui.setContext(context.get());
    }
    SharedValues sv;
    QtUi ui;
    std::unique_ptr<AppContext> context;
};
