/*
 * Reads the structure version from the POPPM row with DESIGNATOR '0' and CODE '-1', either to show
 * it or to compare it with the program's version. Both functions order by rowid, so they agree on
 * the same row should there be several.
 */
#include "database/structurecheck.h"

#include "database/tables.h"

namespace StructureCheck {

QString databaseVersion(Database &db) {
    const TableDef &poppm = Schema::table(QStringLiteral("POPPM"));
    const auto row = Tables::selectOne(db, poppm,
                                       QStringLiteral("WHERE DESIGNATOR = '0' AND CODE = '-1' "
                                                      "ORDER BY rowid"));
    return row ? row->trimmed(QStringLiteral("DESCRIP")) : QString();
}

bool needsUpgrade(Database &db, const QString &programVersion) {
    const TableDef &poppm = Schema::table(QStringLiteral("POPPM"));
    const auto row = Tables::selectOne(db, poppm,
                                       QStringLiteral("WHERE DESIGNATOR = '0' AND CODE = '-1' "
                                                      "ORDER BY rowid"));
    // Without a version row there is nothing to compare, and the project counts as needing an
    // upgrade.
    if (!row)
        return true;
    // Compared over the length of the program's version.
    return padded(row->text(QStringLiteral("DESCRIP")), int(programVersion.size())) !=
           programVersion;
}

} // namespace StructureCheck
