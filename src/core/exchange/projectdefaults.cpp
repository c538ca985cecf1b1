/*
 * Copies six tables of a project database out to free tables in the DEFAULTS folder, which it
 * makes first when needed. The list from tableNames drives the copy, and folder supplies the path,
 * preferring an entry already on disk over a newly built one. One table's failure leaves the
 * others to go on; it shows only in the final count, which save turns into its result.
 */
#include "core/exchange/projectdefaults.h"

#include "base/ignorefailures.h"
#include "base/pathprocs.h"
#include "storage/freetable.h"
#include "storage/schema.h"
#include "storage/tables.h"

#include <QDir>
#include <QFileInfo>

namespace ProjectDefaults {

const QStringList &tableNames() {
    static const QStringList names = {
        QStringLiteral("POPNM"),  QStringLiteral("POPPJ"),    QStringLiteral("POPPM"),
        QStringLiteral("POPHOL"), QStringLiteral("POPTQTYP"), QStringLiteral("POPTQTIT"),
    };
    return names;
}

QString folder(const QString &whereami) {
    const QString found = findEntryNoCase(whereami, QStringLiteral("DEFAULTS"));
    if (!found.isEmpty() && QFileInfo(found).isDir())
        return withSeparator(found);
    return withSeparator(fileSystemPath(withSeparator(whereami) + QStringLiteral("DEFAULTS")));
}

bool save(Database &project, const QString &whereami) {
    // The names of new files are appended straight to this path, so it must end with a separator.
    const QString defaults = folder(whereami);
    // The outcome is not looked at here: success is judged by the tables counted below.
    ignoreFailures([&] { return QDir().mkpath(defaults); });
    int written = 0;
    for (const QString &name : tableNames()) {
        const TableDef &table = Schema::table(name);
        QString path = FreeTable::find(defaults, table);
        if (path.isEmpty())
            path = defaults + FreeTable::fileName(table);
        // Rows keep the order they were added in: the last project record is the one a new
        // project starts from.
        const bool copied = ignoreFailures([&] {
            if (name == u"POPNM")
                FreeTable::copyFrom(project, table, path,
                                    QStringLiteral("WHERE NAMEREF <> ? ORDER BY rowid"),
                                    {Tables::key(table, QStringLiteral("NAMEREF"), projectOwnRef)});
            else
                FreeTable::copyFrom(project, table, path, QStringLiteral("ORDER BY rowid"));
        });
        if (copied)
            ++written;
    }
    return written == tableNames().size();
}

} // namespace ProjectDefaults
