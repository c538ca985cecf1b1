#pragma once

#include <QString>
#include <functional>

class Database;

// The structure upgrade of a project database: fixed steps, one per version, each adding the
// columns of its version to POPTQ and POPTQTYP, filling the new labels of POPTQTYP with their
// standard texts and making the tables of its version (1.03: POPTQREM). Each step is one
// transaction that also writes the step's version into the version row, so an upgrade that stops
// half-way (a crash, a killed copy) leaves either the old or the new step, and the next run resumes
// at the step that was not finished.
namespace StructureUpgrade {

// The text of a structure version with two decimals: 100 -> "1.00".
QString versionText(int version);

// The step that starts at `from` ("1.00" -> "1.01", "1.01" -> "1.02"): adds the missing columns,
// fills the labels and writes the next version, in one transaction. `beforeCommit` is called
// with the new version inside the transaction, after the work and before it is committed.
// Returns false (and changes nothing) when no step starts at `from`.
bool applyStep(Database &db, const QString &from,
               const std::function<void(const QString &to)> &beforeCommit = {});

// The whole upgrade from the database version `existing` (the version row's text without
// trailing blanks; empty when there is no row): an empty version is written as "1.00", then
// every step that applies runs in turn. `report` gets the lines of the upgrade's text box
// ("Updating structure to: 1.01", ..., "Update Completed"). Returns the version reached.
QString run(Database &db, const QString &existing,
            const std::function<void(const QString &)> &report,
            const std::function<void(const QString &to)> &beforeCommit = {});

} // namespace StructureUpgrade
