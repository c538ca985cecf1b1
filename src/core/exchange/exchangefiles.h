#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

class Record;

// What export and import carry between project databases: the base data of a project in four
// groups, each travelling as the free-table files (POPPJ.DBF, ...) of its project tables in an
// exchange folder.
namespace ExchangeFiles {

enum class Group { ProjectBase, GeneralDefaults, Companies, Calendar };

// Every group in the order export and import handle them.
const QList<Group> &allGroups();
// The project tables of a group in the order they travel.
QStringList tables(Group group);

// True when `folder` is the data folder or lies below it. The names are compared in upper case
// with either separator; where both folders exist their real locations are compared as well, so
// that another spelling of the same folder counts too.
bool withinDataFolder(const QString &folder, const QString &dataFolder);
// The form `export_path` takes after an export or import: the folder ending with a separator,
// in upper case where the file system ignores letter case (elsewhere upper case would name
// another folder).
QString rememberedFolder(const QString &folder);

// The database version row of POPPM (designator "0", code "-1"), which never travels.
bool isVersionRow(const Record &parameter);
// The SQL tail selecting every POPPM row except the version row, and its values.
QString exceptVersionRow();
QVariantList exceptVersionRowBinds();

} // namespace ExchangeFiles
