/*
 * Settles what an exchange consists of and which folders it must stay out of, for export and
 * import alike. Both walk allGroups and then tables, so the order here is the order of their work.
 * The version row is described twice, as a test on a Record and as an SQL tail with its values,
 * and the two must agree.
 */
#include "core/exchange/exchangefiles.h"

#include "base/pathprocs.h"
#include "base/text.h"
#include "core/projects/workstationlist.h"
#include "storage/record.h"
#include "storage/tables.h"

#include <QFileInfo>

namespace ExchangeFiles {

namespace {
// The closing separator keeps siblings apart: "c:\data2" becomes "C:/DATA2/", which does not start
// with "C:/DATA/".
QString comparable(const QString &folder) {
    QString text = withSeparator(withoutTrailingBlanks(folder));
    text.replace(u'\\', u'/');
    return text.toUpper();
}

QString realFolder(const QString &folder) {
    const QString path = QFileInfo(fileSystemPath(folder)).canonicalFilePath();
    // canonicalFilePath is empty for a folder that does not exist; adding a separator would hide
    // that from withinDataFolder.
    return path.isEmpty() ? QString() : withSeparator(path);
}

const TableDef &parameters() {
    return Schema::table(QStringLiteral("POPPM"));
}
} // namespace

const QList<Group> &allGroups() {
    static const QList<Group> groups = {Group::ProjectBase, Group::GeneralDefaults,
                                        Group::Companies, Group::Calendar};
    return groups;
}

QStringList tables(Group group) {
    switch (group) {
    case Group::ProjectBase:
        return {QStringLiteral("POPPJ")};
    case Group::GeneralDefaults:
        return {QStringLiteral("POPPM"), QStringLiteral("POPTQTYP")};
    case Group::Companies:
        return {QStringLiteral("POPNM")};
    case Group::Calendar:
        return {QStringLiteral("POPHOL")};
    }
    return {};
}

bool withinDataFolder(const QString &folder, const QString &dataFolder) {
    // A blank folder is never "within", so callers deal with an empty box themselves.
    if (withoutTrailingBlanks(folder).isEmpty() || withoutTrailingBlanks(dataFolder).isEmpty())
        return false;
    if (comparable(folder).startsWith(comparable(dataFolder)))
        return true;
    const QString real = realFolder(folder);
    const QString realData = realFolder(dataFolder);
    const Qt::CaseSensitivity cs =
        WorkstationList::pathsIgnoreCase() ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // Both must be non-empty: every string starts with an empty one, so an unresolved data folder
    // would otherwise match everything.
    return !real.isEmpty() && !realData.isEmpty() && real.startsWith(realData, cs);
}

QString rememberedFolder(const QString &folder) {
    const QString text = withSeparator(withoutTrailingBlanks(folder));
    return WorkstationList::pathsIgnoreCase() ? text.toUpper() : text;
}

bool isVersionRow(const Record &parameter) {
    return parameter.text(QStringLiteral("DESIGNATOR")) == padded(QStringLiteral("0"), 1) &&
           parameter.text(QStringLiteral("CODE")) == padded(QStringLiteral("-1"), 2);
}

QString exceptVersionRow() {
    // The placeholders take the values of exceptVersionRowBinds in this order, designator first.
    return QStringLiteral("WHERE NOT (DESIGNATOR = ? AND CODE = ?)");
}

QVariantList exceptVersionRowBinds() {
    return {Tables::key(parameters(), QStringLiteral("DESIGNATOR"), QStringLiteral("0")),
            Tables::key(parameters(), QStringLiteral("CODE"), QStringLiteral("-1"))};
}

} // namespace ExchangeFiles
