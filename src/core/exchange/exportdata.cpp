/*
 * Writes the chosen groups of a project's base data as one file per table into a folder, after
 * refusing folders that belong to a project database. run drives it all: check decides on the
 * folder, each table then goes through exportTable, and a table without a file afterwards gets its
 * failure message while the others go on. The folder is remembered once the loop is over, whether
 * or not each table succeeded.
 */
#include "core/exchange/exportdata.h"

#include "base/ignorefailures.h"
#include "base/pathprocs.h"
#include "base/settingsfile.h"
#include "base/text.h"
#include "core/app/appcontext.h"
#include "storage/database.h"
#include "storage/freetable.h"
#include "storage/projectdatabase.h"
#include "storage/schema.h"

#include <QFile>

namespace ExportData {

using ExchangeFiles::Group;

namespace {
// The table as the project stores it: its fields in the stored order, so that a project of an
// older structure writes the older structure.
TableDef storedStructure(Database &db, const TableDef &table) {
    TableDef stored{table.name, {}, {}};
    // The database's column order leads here, not the definition's; a column the definition does
    // not know is left out.
    for (const QString &column : db.columns(table.name))
        if (const FieldDef *field = table.field(column))
            stored.fields.push_back(*field);
    return stored;
}
} // namespace

Refusal check(const QString &folder, const QString &dataFolder) {
    const QString typed = withoutTrailingBlanks(folder);
    if (ExchangeFiles::withinDataFolder(typed, dataFolder))
        return Refusal::SamePaths;
    // An empty box passes the test above, because withinDataFolder is false for blanks, and is
    // caught here by looking in the data folder itself.
    if (ProjectDatabase::exists(typed.isEmpty() ? dataFolder : fileSystemPath(typed)))
        return Refusal::DatabaseInFolder;
    return Refusal::None;
}

bool exportTable(Database &db, const TableDef &table, const QString &folder) {
    const QString target =
        withSeparator(withoutTrailingBlanks(folder)) + FreeTable::fileName(table);
    const bool written = ignoreFailures([&] {
        const TableDef stored = storedStructure(db, table);
        // Without a single known column there is nothing to write; false leads to the removal of
        // an earlier file below.
        if (stored.fields.empty())
            return false;
        // Row order matters to the import, which puts the project number and title into the first
        // POPPJ row, so rows leave in rowid order.
        if (table.name == QStringLiteral("POPPM"))
            FreeTable::copyFrom(db, stored, target,
                                ExchangeFiles::exceptVersionRow() +
                                    QStringLiteral(" ORDER BY rowid"),
                                ExchangeFiles::exceptVersionRowBinds());
        else
            FreeTable::copyFrom(db, stored, target, QStringLiteral("ORDER BY rowid"));
        return true;
    });
    if (!written)
        QFile::remove(fileSystemPath(target));
    return QFile::exists(fileSystemPath(target));
}

QString progressText(Group group) {
    switch (group) {
    case Group::ProjectBase:
        return QStringLiteral("Exporting Project Base Data");
    case Group::GeneralDefaults:
        return QStringLiteral("Exporting General Defaults");
    case Group::Companies:
        return QStringLiteral("Exporting Company Data...");
    case Group::Calendar:
        return QStringLiteral("Exporting Project Calendar...");
    }
    return {};
}

QString failureText(const QString &table) {
    if (table == u"POPPJ")
        return QStringLiteral("Failed to Export Project Base Data");
    if (table == u"POPPM")
        return QStringLiteral("Failed to Export General Defaults");
    if (table == u"POPTQTYP")
        return QStringLiteral("Failed to Export Query & Response Sheet Types");
    if (table == u"POPNM")
        return QStringLiteral("Failed to Export Company Data");
    return QStringLiteral("Failed to Project Calendar");
}

Refusal run(AppContext &context, const QString &folder, const QList<Group> &chosen,
            const std::function<void(const QString &)> &progress) {
    SharedValues &sv = context.sv;
    const Refusal refusal = check(folder, sv.datalocation);
    switch (refusal) {
    case Refusal::SamePaths:
        context.ui.error(QStringLiteral("Current and Export Paths are the same!"));
        return refusal;
    case Refusal::DatabaseInFolder:
        context.ui.error(QStringLiteral("%1 Database Exists in Export Path").arg(sv.systemname));
        return refusal;
    case Refusal::None:
        break;
    }
    const QString target = withoutTrailingBlanks(folder);
    // Walking allGroups instead of the chosen list fixes the order and makes a group listed twice
    // export once.
    for (const Group group : ExchangeFiles::allGroups()) {
        if (!chosen.contains(group))
            continue;
        progress(progressText(group));
        for (const QString &name : ExchangeFiles::tables(group)) {
            bool exported = false;
            // exportTable guards only its own copying; this outer guard also covers getting the
            // project database and looking up the table. A failure there leaves exported false, so
            // the user still sees the message.
            ignoreFailures(
                [&] { exported = exportTable(context.project(), Schema::table(name), target); });
            if (!exported)
                context.ui.error(failureText(name));
        }
    }
    // Import stores its folder in the same setting, so each of the two replaces what the other
    // remembered.
    sv.export_path = ExchangeFiles::rememberedFolder(target);
    updateIniFile(sv);
    progress(QStringLiteral("Export Completed"));
    return Refusal::None;
}

} // namespace ExportData
