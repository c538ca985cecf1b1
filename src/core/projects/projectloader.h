#pragma once

#include <QString>

class AppContext;
class Database;
class Record;
struct SharedValues;

// Loading the project of a database into the shared values that the rest of the program uses:
// number, title, non-working weekdays, backup warning, date format, turnaround and the use of
// document templates.
namespace ProjectLoader {
// The non-working weekdays in force: `fixdays` when given, else the project's "-2" parameter,
// else `fallback` (Saturday and Sunday).
QString inhibitDays(const SharedValues &sv, Database &db,
                    const QString &fallback = QStringLiteral("SAT,SUN,"));
// The project's default response days ("TQ" MAPPEDTO); 5 when none or 0 is stored.
int turnaroundDays(Database &db);
// Whether the project shows dates month/day/year ("DT" is "US").
bool usesUsDates(Database &db);

enum class Mode {
    // Everything, and the backup reminder when one is due.
    Full,
    // Everything except `usetqtemplates`, and no backup reminder.
    Quiet,
};
// Sets the shared values from a project record and the project's parameters. In Full mode a due
// backup opens the reminder screen WARNBACK.
void apply(AppContext &context, const Record &project, Mode mode = Mode::Full);

// RELOAD_PROJECT: loads the project with the given number, or the first project record when no
// number is given. False when there is no such record (the shared values are left alone).
bool reloadProject(AppContext &context, const QString &projectNo = {});
} // namespace ProjectLoader
