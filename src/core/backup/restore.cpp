/*
 * Replaces the database files of a data folder with those from an archive, which an external
 * script copies in and unpacks. Control passes the refusals and the user's confirmation, then
 * closes the project and takes it exclusively, and only after that touches files. The old files
 * wait in a working folder while the script runs, and whether the new database opens decides if
 * they are dropped or put back. Once the files have been moved, both outcomes lead to the end of
 * the program.
 */
#include "core/backup/restore.h"

#include "base/errors.h"
#include "base/filelocks.h"
#include "base/ignorefailures.h"
#include "base/pathprocs.h"
#include "base/settingsfile.h"
#include "core/app/appcontext.h"
#include "core/app/toollocations.h"
#include "core/backup/backup.h"
#include "core/backup/backupscript.h"
#include "core/recovery/restorefolder.h"
#include "core/recovery/runfolder.h"
#include "storage/database.h"
#include "storage/projectdatabase.h"

#include <QDir>
#include <QFileInfo>

namespace Restore {

namespace {

// The script's commands are run by the system's interpreter, so paths get its separators:
// backslashes on Windows.
QString scriptItem(const QString &path) {
    return QDir::toNativeSeparators(fileSystemPath(path));
}

bool moveFile(const QString &from, const QString &to) {
    // A failure of any kind comes back as false, so one file that cannot be moved does not break
    // off the restore halfway.
    return ignoreFailures([&] { return QDir().rename(fileSystemPath(from), fileSystemPath(to)); });
}

} // namespace

Outcome run(AppContext &context, const QString &typedFolder,
            const std::function<void(const QString &)> &message) {
    SharedValues &sv = context.sv;
    Ui &ui = context.ui;
    const QString folder = Backup::backupFolder(typedFolder);
    switch (Backup::refusal(folder, sv.datalocation)) {
    case Backup::Outcome::SamePath:
        ui.error(Backup::refusalText(Backup::Outcome::SamePath, sv));
        return Outcome::SamePath;
    case Backup::Outcome::DatabaseInBackupPath:
        ui.error(Backup::refusalText(Backup::Outcome::DatabaseInBackupPath, sv));
        return Outcome::DatabaseInBackupPath;
    default:
        break;
    }

    const QString archive = Backup::archiveName(sv.project);
    const QString source = findEntryNoCase(folder, archive);
    // A folder that happens to bear the archive's name is refused as well.
    if (source.isEmpty() || !QFileInfo(source).isFile()) {
        ui.error(sv.systemname + QStringLiteral(" Can't find the Back-Up File \n[") + folder +
                 archive + QLatin1Char(']'));
        return Outcome::NoBackupFile;
    }
    if (!ui.ask(QStringLiteral("Are You Sure"), QStringLiteral("Restore Data from Back-up")))
        return Outcome::NotConfirmed;

    // The program's own hold on the project goes before the exclusive one is asked for. The
    // refusals below therefore return with the project already closed.
    context.closeProject();
    // Nobody may work on the database while it is taken away and put back.
    ProjectLock alone;
    // The lock is a local of this function, so it is held through the extraction, the check and
    // any putting back.
    if (!context.takeProjectExclusively(alone)) {
        const AppContext::Refusal refusal = AppContext::refusalOf(alone);
        ui.error(context.refusalText(refusal, QStringLiteral("Cannot Restore")));
        return refusal == AppContext::Refusal::FolderNotWritable ? Outcome::FolderNotWritable
                                                                 : Outcome::InUse;
    }

    // The database files are kept in a working folder of this run until the extracted database
    // has been checked; the put-right of the data folder finishes or undoes a restore that was
    // killed on the way.
    const QString data = withSeparator(sv.datalocation);
    RunFolder aside = RunFolder::make(data, WorkingFolders::restorePrefix);
    const QStringList before = RestoreFolder::databaseFiles(data);
    // The list of names is written before the first file moves, so a run killed between two moves
    // leaves a record of what belongs to the data folder. If this step fails nothing has been
    // moved yet, and removing the working folder is enough.
    if (!aside.isOpen() || !RestoreFolder::writeList(aside.path(), before)) {
        aside.remove();
        ui.error(context.refusalText(AppContext::Refusal::FolderNotWritable,
                                     QStringLiteral("Cannot Restore")));
        return Outcome::FolderNotWritable;
    }
    for (const QString &name : before)
        moveFile(data + name, aside.path() + name);
    // An older archive under this name must not stay: if the script's copy failed, the archiver
    // would unpack the old one.
    Backup::removeNoCase(data, archive);

    QString archiver = ToolLocations::archiverPath(sv);
    if (archiver.isEmpty())
        archiver = sv.zippath + sv.zipexe;
    const QString script = withSeparator(sv.tempdir) + BackupScript::restoreFileName();
    const QStringList lines = BackupScript::restoreLines(
        scriptItem(source), scriptItem(data + archive), scriptItem(archiver), scriptItem(data));
    // A script that cannot be written needs no branch of its own: nothing is extracted, and the
    // check of the database below decides the outcome.
    if (BackupScript::write(script, lines))
        ui.runScript(script);
    sv.export_path = folder;
    updateIniFile(sv);

    // The completed mark is set only after the database has opened. If the mark cannot be written
    // the restore counts as failed and the old files come back.
    if (RestoreFolder::databaseOpens(data) && RestoreFolder::markCompleted(aside.path())) {
        aside.remove(RestoreFolder::ownFiles());
        message(QStringLiteral("Restore Completed"));
    } else {
        // What the extraction left under the names of the database files goes; the kept files
        // come back. A file that could not be moved aside is left where it is.
        const bool allBack = RestoreFolder::putBack(aside.path(), data);
        // The working folder may be removed only when it holds no kept file any more. Otherwise it
        // is released and stays on disk, and the error text names its path.
        if (allBack)
            aside.remove(RestoreFolder::ownFiles());
        else
            aside.release();
        message(QStringLiteral("Restore Unsuccessful"));
        ui.error(allBack ? QStringLiteral("The Back-Up File could not be restored.\nThe project's "
                                          "data files have been put back as they were.")
                         : QStringLiteral("The Back-Up File could not be restored, and some of "
                                          "the project's data files could not be put back.\n"
                                          "They are kept in\n[") +
                               aside.path() + QLatin1Char(']'));
    }

    context.closeProject();
    ui.message({QStringLiteral("Quit"),
                QStringLiteral("Sorry - You Now Have To Exit and ReLoad ") + sv.systemname +
                    QStringLiteral(" System"),
                Ui::Buttons::Ok, Ui::Icon::None, Ui::Answer::Ok});
    ui.endProgram();
    // No Outcome is returned from here: endProgram must not come back, as going on past this point
    // is undefined.
    Q_UNREACHABLE();
}

} // namespace Restore
