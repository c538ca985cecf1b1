/*
 * Checks the database before and after it is opened: refuseUnusable() only inspects the folder,
 * while updateStru() opens the project through the context.
 */
#include "core/app/structureflow.h"

#include "core/app/appcontext.h"
#include "storage/structurecheck.h"

namespace StructureFlow {
using namespace StructureCheck;

bool refuseUnusable(AppContext &context) {
    const Inspection i = inspect(context.sv.datalocation);
    // A missing database is no refusal, since the main loop offers to create it.
    if (i.usable() || i.problem == Inspection::Problem::Missing)
        return false;
    context.ui.error(refusalText(context.sv.systemname, context.sv.datalocation, i));
    return true;
}

bool updateStru(AppContext &context) {
    if (needsUpgrade(context.project(), context.sv.version))
        context.ui.openScreen(QStringLiteral("STRUCTUR"));
    return true;
}

} // namespace StructureFlow
