/*
 * Replaces a project's base data with the contents of exchange files, one group at a time. run
 * takes the project exclusively and calls importGroup for each chosen group; that finds the files,
 * has checkFile examine them all, and only then lets replaceTable change rows inside a single
 * transaction. Problems with files come back as a GroupResult, which run turns into messages. A
 * group that fails does not stop the next one, since each has its own transaction.
 */
#include "core/exchange/importdata.h"

#include "base/errors.h"
#include "base/pathprocs.h"
#include "base/settingsfile.h"
#include "base/text.h"
#include "core/app/appcontext.h"
#include "storage/database.h"
#include "storage/freetable.h"
#include "storage/schema.h"
#include "storage/tables.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <algorithm>

namespace ImportData {

using ExchangeFiles::Group;

namespace {
const QString poppj = QStringLiteral("POPPJ");
const QString poppm = QStringLiteral("POPPM");
const QString popnm = QStringLiteral("POPNM");

// The condition that finds a stored value that is not of the field's type.
QString wrongValueSql(const FieldDef &field) {
    // SQLite lets a column hold values of other types than the declared one, so the values are
    // tested themselves. A NULL has typeof 'null' and therefore counts as wrong under each
    // condition below.
    const QString c = Schema::quoted(field.name);
    switch (field.type) {
    case FieldType::Char:
        return QStringLiteral("typeof(%1) <> 'text' OR length(%1) > %2").arg(c).arg(field.width);
    case FieldType::Memo:
        return QStringLiteral("typeof(%1) <> 'text'").arg(c);
    case FieldType::Date: {
        // Dates are stored as eight digits and rebuilt with dashes so that SQLite can judge them:
        // '20240230' gives '2024-02-30', which date() with '+0 days' turns into '2024-03-01', and
        // the difference marks the value as wrong. For month 13 date() gives NULL; IS NOT still
        // yields true there, where <> would yield NULL and let the value through. A blank date is
        // accepted.
        const QString iso = QStringLiteral("substr(%1, 1, 4) || '-' || substr(%1, 5, 2) || '-' || "
                                           "substr(%1, 7, 2)")
                                .arg(c);
        return QStringLiteral("typeof(%1) <> 'text' OR (trim(%1) <> '' AND (length(%1) <> 8 OR "
                              "%1 GLOB '*[^0-9]*' OR date(%2, '+0 days') IS NOT %2))")
            .arg(c, iso);
    }
    case FieldType::Logical:
        return QStringLiteral("typeof(%1) <> 'integer' OR %1 NOT IN (0, 1)").arg(c);
    case FieldType::Numeric:
        // Numbers are held as integers, and the same limit applies to both signs: with a limit of
        // 999, -999 passes and 1000 does not.
        return QStringLiteral("typeof(%1) <> 'integer' OR %1 > %2 OR %1 < -%2")
            .arg(c)
            .arg(field.maxUnits());
    case FieldType::General:
        return QStringLiteral("typeof(%1) <> 'blob'").arg(c);
    }
    // A condition that is never true, so no row is reported.
    return QStringLiteral("0");
}

// Makes declarations comparable whatever their spacing and letter case: "char (10)" and "CHAR(10)"
// both become "CHAR(10)". Both sides of a comparison must go through it.
QString declaredForm(QString type) {
    type.remove(u' ');
    return type.toUpper();
}

// What the user is told of the project's tables after a group could not be imported.
QString leftAsItWas(Group group) {
    switch (group) {
    case Group::ProjectBase:
        return QStringLiteral("The Project Base Details have been left as they were.");
    case Group::GeneralDefaults:
        return QStringLiteral("The General Defaults have been left as they were.");
    case Group::Companies:
        return QStringLiteral("The Company and Recipient Details have been left as they were.");
    case Group::Calendar:
        return QStringLiteral("The Project Calendar has been left as it was.");
    }
    return {};
}

// Removes the rows the file replaces and appends the file's rows.
TableCount replaceTable(Database &db, const TableDef &table, const QString &path,
                        const QString &projectNumber) {
    TableCount count{table.name};
    QString title;
    if (table.name == poppj) {
        // The title has to be read before the rows are removed. A project without a row leaves it
        // empty.
        if (const auto first = Tables::selectOne(db, table, QStringLiteral("ORDER BY rowid")))
            title = first->text(QStringLiteral("PROJTITLE"));
        Tables::remove(db, table, {}, {});
    } else if (table.name == poppm) {
        Tables::remove(db, table, ExchangeFiles::exceptVersionRow(),
                       ExchangeFiles::exceptVersionRowBinds());
    } else if (table.name == popnm) {
        // The project's own company row stays, so its counterpart in the file has to be passed
        // over below.
        Tables::remove(db, table, QStringLiteral("WHERE NAMEREF <> ?"),
                       {Tables::key(table, QStringLiteral("NAMEREF"), projectOwnRef)});
    } else {
        Tables::remove(db, table, {}, {});
    }

    FreeTable::forEach(path, table, [&](const Record &row) {
        // The project's version row was kept above and describes this database, not the one the
        // file came from.
        if (table.name == poppm && ExchangeFiles::isVersionRow(row))
            return true;
        // The reference is padded to its full width first, so a value stored without trailing
        // blanks is still recognised.
        if (table.name == popnm &&
            padded(row.text(QStringLiteral("NAMEREF")), Schema::companyRefWidth) == projectOwnRef)
            return true;
        // Only a taken key is tolerated. Any other error leaves this function and makes
        // importGroup roll the whole group back.
        try {
            Tables::insert(db, row);
            ++count.appended;
        } catch (const DuplicateKeyError &) {
            // Only the failed row is undone; the transaction goes on.
            ++count.duplicates;
        }
        return true;
    });

    if (table.name == poppj) {
        // An empty file would leave no row for the update below to fill, so a blank one is added.
        if (Tables::count(db, table) == 0)
            Tables::insert(db, Record(table));
        // The imported row carries the number and title of the project it came from; both are put
        // back to this project's own, while its other fields stay as imported. Rows were appended
        // in file order, so the lowest rowid is the file's first row.
        Tables::update(
            db, table,
            {{QStringLiteral("PROJECTNO"), projectNumber}, {QStringLiteral("PROJTITLE"), title}},
            QStringLiteral("WHERE rowid = (SELECT min(rowid) FROM %1)")
                .arg(Schema::quoted(table.name)),
            {});
    }
    return count;
}
} // namespace

QString FileCheck::text(const TableDef &table) const {
    switch (problem) {
    case FileProblem::None:
        return {};
    case FileProblem::Unreadable:
        return QStringLiteral("The file cannot be read (%1).").arg(detail);
    case FileProblem::NotADatabase:
        return QStringLiteral("The file is not a %1 table file.").arg(table.name);
    case FileProblem::Damaged:
        return QStringLiteral("The file is damaged or incomplete.");
    case FileProblem::NoTable:
        return QStringLiteral("The file holds no table %1.").arg(table.name);
    case FileProblem::MissingFields:
        return QStringLiteral("The file lacks the fields %1.").arg(detail);
    case FileProblem::WrongType:
        return QStringLiteral("The field %1 of the file is not of the type the project's table "
                              "gives it.")
            .arg(detail);
    }
    return {};
}

// Stops at the first problem, and each step relies on the one before: the signature, then
// integrity, then the table, its fields, and last their types and values. Nothing is written, as
// the database is opened read-only.
FileCheck checkFile(const QString &path, const TableDef &table) {
    {
        // The inner scope closes this handle before the file is opened again as a database.
        QFile file(fileSystemPath(path));
        if (!file.open(QIODevice::ReadOnly))
            return {FileProblem::Unreadable, file.errorString()};
        // The signature is 15 characters and a zero byte, hence the explicit length of 16. An
        // empty file fails here too, whereas SQLite would take it for an empty database.
        if (file.read(16) != QByteArray("SQLite format 3\0", 16))
            return {FileProblem::NotADatabase, {}};
    }
    try {
        auto db = Database::open(fileSystemPath(path), Database::Mode::ReadOnly);
        if (!db->quickCheck().isEmpty())
            return {FileProblem::Damaged, {}};
        if (!db->tableExists(table.name))
            return {FileProblem::NoTable, {}};

        QMap<QString, QString> declared;
        const QMap<QString, QString> types = db->columnTypes(table.name);
        for (auto it = types.begin(); it != types.end(); ++it)
            declared.insert(it.key(), declaredForm(*it));

        QStringList missing;
        // Only fields of the first structure are required. A later field may be absent, and the
        // loop below then passes over it.
        for (const FieldDef &field : table.fields)
            if (field.addedIn == Schema::firstVersion && !declared.contains(field.name))
                missing << field.name;
        if (!missing.isEmpty())
            return {FileProblem::MissingFields, missing.join(QStringLiteral(", "))};

        for (const FieldDef &field : table.fields) {
            const auto it = declared.constFind(field.name);
            if (it == declared.constEnd())
                continue;
            if (*it != declaredForm(field.sqlType()))
                return {FileProblem::WrongType, field.name};
            // The query gives a value just when some row breaks the field's rule, and LIMIT 1 ends
            // the search at the first such row.
            const QVariant wrong =
                db->scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1")
                               .arg(Schema::quoted(table.name), wrongValueSql(field)));
            if (wrong.isValid())
                return {FileProblem::WrongType, field.name};
        }
    } catch (const TollivantError &error) {
        // Reading can still break off after the integrity check, so errors from any step above end
        // up here.
        return {FileProblem::Damaged, error.message()};
    }
    return {};
}

// Works in three passes: find every file, check every file, then replace every table. The first
// two only read, so returning from them leaves the project as it was.
GroupResult importGroup(Database &db, Group group, const QString &folder,
                        const QString &projectNumber) {
    GroupResult result;
    QStringList paths;
    // The search goes on after a missing file so that the user hears of all of them at once. A
    // path is added even when empty, which keeps paths and names in step by index.
    for (const QString &name : ExchangeFiles::tables(group)) {
        const QString path = FreeTable::find(fileSystemPath(folder), Schema::table(name));
        if (path.isEmpty())
            result.missingTables << name;
        paths << path;
    }
    if (!result.missingTables.isEmpty()) {
        result.outcome = GroupResult::Outcome::FileMissing;
        return result;
    }
    const QStringList names = ExchangeFiles::tables(group);
    // All files are checked before the first table is touched: with a sound POPPM file and a
    // damaged POPTQTYP file, POPPM keeps its rows as well.
    for (int i = 0; i < names.size(); ++i) {
        const TableDef &table = Schema::table(names.at(i));
        const FileCheck check = checkFile(paths.at(i), table);
        if (check.problem != FileProblem::None) {
            result.outcome = GroupResult::Outcome::FileUnusable;
            result.file = paths.at(i);
            result.reason = check.text(table);
            return result;
        }
    }

    // Declared outside the try block so that the handler can name the file being read when the
    // failure came.
    QString current;
    try {
        // Leaving the block before commit undoes everything, including tables of the group that
        // were already replaced.
        Transaction t(db);
        for (int i = 0; i < names.size(); ++i) {
            current = paths.at(i);
            result.counts << replaceTable(db, Schema::table(names.at(i)), current, projectNumber);
        }
        t.commit();
    } catch (const TollivantError &error) {
        // The transaction has been rolled back as it unwound.
        result.outcome = GroupResult::Outcome::FileUnusable;
        result.file = current;
        result.reason = error.message();
        // Counts of tables finished before the failure describe rows that have been rolled back,
        // so they must not be reported.
        result.counts.clear();
    }
    return result;
}

QString progressText(Group group) {
    switch (group) {
    case Group::ProjectBase:
        return QStringLiteral("Importing Project Base Data");
    case Group::GeneralDefaults:
        return QStringLiteral("Importing General Defaults");
    case Group::Companies:
        return QStringLiteral("Importing Company and Recipient Details");
    case Group::Calendar:
        return QStringLiteral("Importing Project Calendar");
    }
    return {};
}

QString missingText(const QString &table) {
    if (table == poppj)
        return QStringLiteral("Project Base Data File Not Found (POPPJ)");
    if (table == poppm)
        return QStringLiteral("General Defaults File Not Found (POPPM)");
    if (table == u"POPTQTYP")
        return QStringLiteral("Query & Response Sheet Types File Not Found (POPTQTYP)");
    if (table == popnm)
        return QStringLiteral("Company Details File Not Found (POPNM)");
    // Any other name ends here; among the tables of the groups that is POPHOL alone.
    return QStringLiteral("Project Calendar Not Found (POPHOL)");
}

Outcome run(AppContext &context, const QString &folder, const QList<Group> &chosen,
            const std::function<void(const QString &)> &progress) {
    SharedValues &sv = context.sv;
    const QString source = withoutTrailingBlanks(folder);
    // The empty box needs its own test because withinDataFolder answers false for it.
    if (source.isEmpty() || ExchangeFiles::withinDataFolder(source, sv.datalocation)) {
        context.ui.error(QStringLiteral("Current and Import Paths are the same!"));
        return Outcome::Refused;
    }

    QStringList skipped;
    // One lock spans all the groups, so no other copy can open the project between two of them.
    ProjectLock exclusive;
    // With nothing chosen the project is not locked; the loop below then finds no group to import,
    // and only the closing steps run.
    const bool anyChosen =
        std::any_of(ExchangeFiles::allGroups().begin(), ExchangeFiles::allGroups().end(),
                    [&](Group group) { return chosen.contains(group); });
    if (anyChosen && !context.takeProjectExclusively(exclusive)) {
        context.ui.message(
            {QStringLiteral("Problem"),
             context.refusalText(AppContext::refusalOf(exclusive), QStringLiteral("Cannot Import")),
             Ui::Buttons::Ok, Ui::Icon::Warning, Ui::Answer::Ok});
    } else {
        for (const Group group : ExchangeFiles::allGroups()) {
            if (!chosen.contains(group))
                continue;
            progress(progressText(group));
            GroupResult result;
            // importGroup reports failures of its transaction itself. This handler is for those
            // outside it, such as getting the project database, and so names the data location
            // instead of an exchange file.
            try {
                result = importGroup(context.project(), group, source, sv.project);
            } catch (const TollivantError &error) {
                result.outcome = GroupResult::Outcome::FileUnusable;
                result.file = sv.datalocation;
                result.reason = error.message();
            }
            switch (result.outcome) {
            case GroupResult::Outcome::FileMissing:
                for (const QString &table : result.missingTables)
                    context.ui.error(missingText(table));
                break;
            case GroupResult::Outcome::FileUnusable:
                // All three texts go into one arg call, so a "%2" inside a folder name is not
                // mistaken for a placeholder.
                context.ui.error(QStringLiteral("Unable to Import %1\n\n%2\n\n%3")
                                     .arg(QDir::toNativeSeparators(result.file), result.reason,
                                          leftAsItWas(group)));
                break;
            case GroupResult::Outcome::Imported:
                // Skipped keys do not make a group fail; they are gathered over all groups for the
                // closing line.
                for (const TableCount &count : result.counts)
                    if (count.duplicates > 0)
                        skipped << QStringLiteral("%1 in %2.DBF")
                                       .arg(count.duplicates)
                                       .arg(count.table);
                break;
            }
        }
    }
    // The project is released before the settings are written, as nothing below touches its
    // tables.
    exclusive.unlock();

    sv.export_path = ExchangeFiles::rememberedFolder(source);
    updateIniFile(sv);
    QString done = QStringLiteral("Import Completed");
    // With two rows skipped in POPNM the line ends "Records with a Duplicate Key Skipped: 2 in
    // POPNM.DBF"; further tables follow after commas.
    if (!skipped.isEmpty())
        done += QStringLiteral(" - Records with a Duplicate Key Skipped: ") +
                skipped.join(QStringLiteral(", "));
    progress(done);
    return Outcome::Done;
}

} // namespace ImportData
