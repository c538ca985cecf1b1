/*
 * Works out the settings in force for a project from its record and its POPPM parameters, with a
 * default where nothing usable is stored, and puts them into the shared values. reloadProject
 * finds the record and hands it to apply, which calls the small readers one after another; these
 * can also be called alone, with just a database.
 */
#include "core/projects/projectloader.h"

#include "base/text.h"
#include "core/app/appcontext.h"
#include "core/backup/backupwarning.h"
#include "core/projects/projectdetails.h"
#include "storage/systemparameters.h"
#include "storage/tables.h"

namespace ProjectLoader {
namespace {
const QString system = QStringLiteral("0");
} // namespace

QString inhibitDays(const SharedValues &sv, Database &db, const QString &fallback) {
    // A non-empty `fixdays` wins over the project, whose parameter is then not read at all.
    if (!sv.fixdays.isEmpty())
        return sv.fixdays;
    const QString stored =
        withoutTrailingBlanks(SystemParameters::getDescByRef(db, system, QStringLiteral("-2")));
    return stored.isEmpty() ? fallback : stored;
}

int turnaroundDays(Database &db) {
    const int days =
        SystemParameters::getMapByRef(db, system, QStringLiteral("TQ")).trimmed().toInt();
    return days > 0 ? days : 5;
}

bool usesUsDates(Database &db) {
    return SystemParameters::getDescByRef(db, system, QStringLiteral("DT")).trimmed() == u"US";
}

void apply(AppContext &context, const Record &project, Mode mode) {
    SharedValues &sv = context.sv;
    Database &db = context.project();
    sv.project = project.trimmed(QStringLiteral("PROJECTNO"));
    sv.projtitle = project.trimmed(QStringLiteral("PROJTITLE"));
    sv.inhibitdays = inhibitDays(sv, db);
    sv.backupwarning = SystemParameters::getFlagByRef(db, system, QStringLiteral("BK"));
    // Must be set before the check below, which passes the format on with the recorded backup
    // date.
    sv.usDateFormat = usesUsDates(db);
    const bool due =
        sv.backupwarning && BackupWarning::isDue(BackupWarning::recordedDate(db), sv.usDateFormat,
                                                 QDate::currentDate());
    sv.tqndays = turnaroundDays(db);
    if (mode == Mode::Full)
        sv.usetqtemplates = SystemParameters::getFlagByRef(db, system, QStringLiteral("UT"));
    // Comes last, so the screen opens with all the shared values already set.
    if (mode == Mode::Full && due)
        context.ui.openScreen(QStringLiteral("WARNBACK"));
}

bool reloadProject(AppContext &context, const QString &projectNo) {
    Database &db = context.project();
    const std::optional<Record> project = projectNo.trimmed().isEmpty()
                                              ? ProjectDetails::firstProject(db)
                                              : ProjectDetails::findProject(db, projectNo);
    // Returns before apply, the one place here that writes shared values.
    if (!project)
        return false;
    apply(context, *project);
    return true;
}

} // namespace ProjectLoader
