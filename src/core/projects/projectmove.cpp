/*
 * Moves a project between a database file in its data folder and a schema on a database server, in
 * either direction. Both ways refuse what cannot be moved, close the project and take it
 * exclusively, copy all tables to a place the data folder does not use yet, and compare the copy
 * with the source. Only then does the data folder switch over, which depends on whether it holds a
 * connection file. The old database or connection file is renamed with a time stamp, not deleted.
 */
#include "core/projects/projectmove.h"

#include "base/errors.h"
#include "base/pathprocs.h"
#include "base/text.h"
#include "core/app/appcontext.h"
#include "storage/databasecopy.h"
#include "storage/projectdatabase.h"
#include "storage/schema.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace ProjectMove {

namespace {
QString stamp() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
}

// The third member, the path of the file set aside, stays empty because a refusal sets nothing
// aside.
Result refused(Outcome outcome, const QString &message) {
    return {outcome, message, {}};
}

// One project table is enough, even without rows, so a schema that is partly filled counts as
// taken.
bool holdsProjectTables(Database &db) {
    for (const TableDef &table : Schema::projectTables())
        if (db.tableExists(table.name))
            return true;
    return false;
}

// Copies every table of `from` into `to` in one transaction on `to`, from one read of `from`;
// the copy is compared with the original before it commits. Throws when they differ.
void copyChecked(Database &from, Database &to, const Progress &progress) {
    // Held to the end of the function, so that the copying and the sums see the same state of the
    // source.
    ReadTransaction read(&from);
    Transaction write(to);
    if (progress)
        progress(QStringLiteral("Copying the tables"));
    DatabaseCopy::copyTables(from, to, {});
    if (progress)
        progress(QStringLiteral("Checking the copy"));
    const QString difference =
        DatabaseCopy::difference(DatabaseCopy::sums(from), DatabaseCopy::sums(to));
    // Throwing leaves `write` uncommitted, so a copy that differs is not kept in the target.
    if (!difference.isEmpty())
        throw TollivantError(
            6, QStringLiteral("The copy does not match the project: %1").arg(difference));
    write.commit();
}

// The step's lock, or the refusal.
std::optional<Result> takeAlone(AppContext &context, ProjectLock &alone, const QString &action) {
    // The program's own connection is closed before the lock is tried. The caller owns `alone` and
    // must keep it for the whole move, since the lock lives in that object.
    context.closeProject();
    if (context.takeProjectExclusively(alone))
        return std::nullopt;
    const AppContext::Refusal refusal = AppContext::refusalOf(alone);
    return refused(refusal == AppContext::Refusal::InUse ? Outcome::InUse
                                                         : Outcome::FolderNotWritable,
                   context.refusalText(refusal, action));
}
} // namespace

Result toServer(AppContext &context, const ServerConnection &target, const Progress &progress) {
    const QString folder = fileSystemPath(withoutTrailingBlanks(context.sv.datalocation));
    const QString action = QStringLiteral("Cannot Move the Project");
    // These checks come before takeAlone, so a refusal here leaves the open project open.
    if (ProjectDatabase::onServer(folder))
        return refused(Outcome::AlreadyThere,
                       QStringLiteral("%1 - it is on a database server already").arg(action));
    const QString file = ProjectDatabase::find(folder);
    if (file.isEmpty())
        return refused(Outcome::Failed,
                       QStringLiteral("%1 - the folder holds no project database").arg(action));
    ProjectLock alone;
    if (auto refusal = takeAlone(context, alone, action))
        return *refusal;

    // The connection file is made beside the data folder's until the copy is complete.
    QTemporaryDir staging;
    // Kept out of the data folder, because a connection file there would make the unfinished copy
    // the project. The temporary folder is removed with its content when the function returns.
    const QString stagedConnection = QDir(staging.path()).filePath(ServerConnectionFile::fileName);
    try {
        target.write(stagedConnection);
        auto source = Database::open(file, Database::Mode::ReadOnly);
        auto server = Database::open(stagedConnection, Database::Mode::ReadWriteCreate);
        // Looked at before anything is copied, so a project already in that schema is not mixed
        // with this one.
        if (holdsProjectTables(*server))
            return refused(Outcome::TargetNotEmpty,
                           QStringLiteral("%1 - the schema %2 on the server holds a project "
                                          "already")
                               .arg(action, target.schema));
        copyChecked(*source, *server, progress);
    } catch (const TollivantError &e) {
        return refused(Outcome::Failed,
                       QStringLiteral("%1 - %2\n\nThe project has been left as it was.")
                           .arg(action, e.message()));
    }

    // The connection file wins over the database file from the moment it is in place.
    if (progress)
        progress(QStringLiteral("Switching the data folder"));
    target.write(QDir(folder).filePath(ServerConnectionFile::fileName));
    // The stamp keeps the names of several moves apart, so an earlier file set aside is not in the
    // way.
    const QString aside = file + QStringLiteral(".moved-") + stamp();
    QFile::rename(file, aside);
    context.closeProject();
    return {Outcome::Moved,
            QStringLiteral("The Project has been moved to the database server (%1).\n\nThe "
                           "old database file is kept as\n%2\nuntil you remove it.")
                .arg(target.describe(), QDir::toNativeSeparators(aside)),
            aside};
}

Result toFile(AppContext &context, const Progress &progress) {
    const QString folder = fileSystemPath(withoutTrailingBlanks(context.sv.datalocation));
    const QString action = QStringLiteral("Cannot Move the Project");
    // The connection file decides where the project lives; without one it is in a file already and
    // there is nothing to move.
    const QString connection = ProjectDatabase::findConnection(folder);
    if (connection.isEmpty())
        return refused(Outcome::AlreadyThere,
                       QStringLiteral("%1 - it is in a database file already").arg(action));
    ProjectLock alone;
    if (auto refusal = takeAlone(context, alone, action))
        return *refusal;

    const QString target = ProjectDatabase::newPath(folder);
    // Built under another name, so a half-written copy does not carry the name of a project
    // database.
    const QString building = target + QStringLiteral(".moving");
    try {
        // A database file left by a move that stopped is not the project's: the connection
        // file still is.
        QFile::remove(building);
        // SQLite pairs a journal with its database by name, and one left from an earlier attempt
        // could be rolled back into the new file.
        QFile::remove(building + QStringLiteral("-journal"));
        Database &server = context.project();
        {
            // The inner block closes the copy before the rename below; Windows refuses to rename a
            // file that is open.
            auto copy = Database::open(building, Database::Mode::ReadWriteCreate);
            copyChecked(server, *copy, progress);
        }
        // QFile::rename does not overwrite, so an old file under the final name has to go first,
        // along with its journal.
        QFile::remove(target);
        QFile::remove(target + QStringLiteral("-journal"));
        if (!QFile::rename(building, target))
            throw TollivantError(5, QStringLiteral("Unable to put the database file in place"));
    } catch (const TollivantError &e) {
        // The copy is closed by now, as the exception has left its block, so the file can be
        // removed.
        QFile::remove(building);
        QFile::remove(building + QStringLiteral("-journal"));
        return refused(Outcome::Failed,
                       QStringLiteral("%1 - %2\n\nThe project has been left as it was.")
                           .arg(action, e.message()));
    }
    if (progress)
        progress(QStringLiteral("Switching the data folder"));
    alone.unlock();
    context.closeProject();
    const QString aside = connection + QStringLiteral(".moved-") + stamp();
    // This rename is the real switch: until it succeeds the connection file still points to the
    // server. If it fails, the new database file is removed and the project stays on the server,
    // where the copying changed nothing.
    if (!QFile::rename(connection, aside)) {
        QFile::remove(target);
        return refused(Outcome::Failed,
                       QStringLiteral("%1 - the connection file cannot be renamed.\n\nThe "
                                      "project has been left as it was.")
                           .arg(action));
    }
    return {Outcome::Moved,
            QStringLiteral("The Project has been moved to the database file\n%1\n\nIts schema on "
                           "the server is left as it was until you remove it; the old "
                           "connection file is kept as\n%2")
                .arg(QDir::toNativeSeparators(target), QDir::toNativeSeparators(aside)),
            aside};
}

} // namespace ProjectMove
