#pragma once

class AppContext;

// The structure checks the main loop makes each time it opens the database of `datalocation`.
namespace StructureFlow {
// Inspects the database of `datalocation` before it is opened; when it is not usable, shows the
// refusal (title "Error") and returns true: the caller goes back to the project list.
bool refuseUnusable(AppContext &context);

// UPDATE_STRU: opens STRUCTUR when the database of `datalocation` needs it; returns true.
bool updateStru(AppContext &context);
} // namespace StructureFlow
