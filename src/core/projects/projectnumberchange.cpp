/*
 * Changes a project's number in separate steps. check compares the numbers and looks for the
 * database, rewriteNumbers updates the tables, and proposeMove works out the two folder paths
 * without touching anything, for moveFolder to act on. moveFolder begins by closing the project,
 * so work on its open database has to come before. The workstation list is repointed last, and a
 * failure there does not undo the rename.
 */
#include "core/projects/projectnumberchange.h"

#include "base/errors.h"
#include "base/filelocks.h"
#include "base/pathprocs.h"
#include "base/sharedvalues.h"
#include "base/text.h"
#include "core/app/appcontext.h"
#include "core/projects/workstationlist.h"
#include "storage/database.h"
#include "storage/projectdatabase.h"
#include "storage/record.h"
#include "storage/schema.h"
#include "storage/tables.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace ProjectNumberChange {

namespace {
const QStringList numberFields = {QStringLiteral("JOBNO"), QStringLiteral("PROJECTNO")};

QString trimmedNumber(const QString &number) {
    return number.trimmed();
}

// The folder as the file system calls take it: no trailing blanks and no closing separator.
QString folderName(const QString &path) {
    QString name = fileSystemPath(withoutTrailingBlanks(path));
    while (name.size() > 1 && isSeparator(name.back()))
        name.chop(1);
    return name;
}

// Letter case is ignored because the database's spelling of a name may differ from the schema's.
// Null means a table the schema does not describe, whose columns are then judged by their declared
// types.
const TableDef *describedTable(const QString &name) {
    for (const TableDef &table : Schema::projectTables())
        if (table.name.compare(name, Qt::CaseInsensitive) == 0)
            return &table;
    return nullptr;
}

// Text affinity as the database engine decides it from a declared type.
bool isTextType(const QString &declared) {
    const QString type = declared.toUpper();
    return type.contains(u"CHAR") || type.contains(u"CLOB") || type.contains(u"TEXT");
}

int declaredWidth(const QString &declared) {
    // "CHAR(12)" gives 12. "TEXT" has no width and falls back to numberWidth, as does
    // "CHAR(12,2)", since the pattern wants digits alone between the brackets.
    static const QRegularExpression width(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
    const QRegularExpressionMatch match = width.match(declared);
    return match.hasMatch() ? match.captured(1).toInt() : numberWidth;
}

bool within(const QString &path, const QString &folder) {
    // canonicalFilePath resolves links and is empty for a path that does not exist, hence the
    // tests below. The closing separators keep /jobs/A1000 from counting as inside /jobs/A100.
    const QString real = QFileInfo(path).canonicalFilePath();
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    return !real.isEmpty() && !realFolder.isEmpty() &&
           withSeparator(real).startsWith(withSeparator(realFolder));
}
} // namespace

Refusal check(const SharedValues &sv, const QString &newNumber) {
    if (padded(newNumber, numberWidth) == padded(sv.project, numberWidth))
        return Refusal::SameNumber;
    if (!ProjectDatabase::exists(fileSystemPath(withoutTrailingBlanks(sv.datalocation))))
        return Refusal::NoDatabase;
    return Refusal::None;
}

QStringList rewriteNumbers(Database &db, const QString &newNumber,
                           const std::function<void(const QString &)> &progress) {
    const QStringList catalogue = db.tableNames();
    QStringList changed;
    Transaction t(db);
    for (const QString &name : catalogue) {
        if (progress)
            progress(name);
        struct Column {
            QString name;
            QString type;
        };
        QList<Column> columns;
        {
            const QMap<QString, QString> types = db.columnTypes(name);
            for (const QString &column : db.columns(name))
                columns.append({column, types.value(column)});
        }
        const TableDef *table = describedTable(name);
        bool hasNumber = false;
        for (const Column &column : columns) {
            if (!numberFields.contains(column.name.toUpper()))
                continue;
            const FieldDef *field = table ? table->field(column.name) : nullptr;
            if (field) {
                if (field->type != FieldType::Char)
                    continue;
                Tables::update(db, *table, {{field->name, newNumber}}, {}, {});
            } else {
                if (!isTextType(column.type))
                    continue;
                // Names cannot be bound, so they are quoted into the statement. The value is
                // padded to the column's own width: "A200" in a CHAR(12) column is stored with
                // eight blanks after it.
                db.execute(QStringLiteral("UPDATE %1 SET %2 = ?")
                               .arg(Schema::quoted(name), Schema::quoted(column.name)),
                           {padded(newNumber, declaredWidth(column.type))});
            }
            // Set by the column's presence, so a table without rows is still reported.
            hasNumber = true;
        }
        if (hasNumber)
            changed << name;
    }
    t.commit();
    return changed;
}

FolderMove proposeMove(const QString &datalocation, const QString &oldNumber,
                       const QString &newNumber) {
    FolderMove move;
    const QString from = trimmedNumber(oldNumber);
    const QString to = trimmedNumber(newNumber);
    const QString upper = withoutTrailingBlanks(datalocation).toUpper();
    // With old number A10 and new number A100, the folder /jobs/A100 contains both. Replacing
    // would give /jobs/A1000, so no move is proposed and both paths stay empty.
    if (from.isEmpty() || to.isEmpty() || !datalocation.contains(from) || upper.contains(to))
        return move;
    move.oldPath = withoutTrailingBlanks(datalocation);
    move.newPath = QString(move.oldPath).replace(from, to);
    const bool newExists = QFileInfo::exists(folderName(move.newPath));
    // The paths are filled in even when the move is not offered, so callers must go by this flag.
    move.offered = !newExists && QFileInfo(folderName(move.oldPath)).isDir();
    return move;
}

MoveOutcome moveFolder(AppContext &context, const FolderMove &move) {
    context.closeProject();
    ProjectLock alone;
    if (!context.takeProjectExclusively(alone))
        return AppContext::refusalOf(alone) == AppContext::Refusal::InUse
                   ? MoveOutcome::InUse
                   : MoveOutcome::FolderNotWritable;
    const QString from = folderName(move.oldPath);
    const QString to = folderName(move.newPath);
    // Windows refuses to rename a folder that is the current directory of a process, so this one
    // steps out first.
    if (within(QDir::currentPath(), from))
        QDir::setCurrent(QDir::rootPath());
#ifdef Q_OS_WIN
    // Windows does not rename a folder that holds an open file, the lock file included.
    alone.unlock();
#endif
    const bool renamed = QDir().rename(from, to);
    alone.unlock();
    if (!renamed)
        return MoveOutcome::RenameFailed;
    // From here on the folder has its new name, and the outcomes below leave it so.
    if (!ProjectDatabase::exists(to))
        return MoveOutcome::NoDatabase;
    const auto list = WorkstationList::openExisting(context.sv.doclocation, context.sv.dtafile);
    if (!list)
        return MoveOutcome::ListUnchanged;
    try {
        // These are the paths as datalocation has them, not the file system forms used for the
        // rename.
        list->replacePathPrefix(move.oldPath, move.newPath);
    } catch (const TollivantError &) {
        return MoveOutcome::ListUnchanged;
    }
    return MoveOutcome::Moved;
}

} // namespace ProjectNumberChange
