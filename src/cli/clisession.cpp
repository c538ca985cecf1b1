/*
 * Takes a verb from start-up to an open project. The calls build on each other: start() fills the
 * shared values, setProjectFolder() puts the folder into sv.datalocation, and prepareFolder(),
 * requireUsableDatabase() and openProject() read it from there. A step that cannot go on throws
 * Cli::Failure, with an empty message where the reason has been printed already.
 */
#include "cli/clisession.h"

#include "base/pathprocs.h"
#include "base/platformpaths.h"
#include "base/settingsfile.h"
#include "cli/clifailure.h"
#include "cli/cliout.h"
#include "core/app/commandline.h"
#include "core/app/startup.h"
#include "core/projects/projectdetails.h"
#include "core/projects/projectloader.h"
#include "core/recovery/datafolderrecovery.h"
#include "storage/projectdatabase.h"
#include "storage/structurecheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

// The context is given sv and ui, which are built before it because the class declares them first;
// that order of members has to stay.
CliSession::CliSession()
    : context(sv, ui) {}

void CliSession::start() {
    const QString program = QCoreApplication::applicationFilePath();
    // Only the program's own name: the verb's words are no -P or -I option.
    if (!Startup::prepare(sv, ui, {program}, {}))
        Cli::refuse({});
    // As the program makes it: its owner's alone, never a link planted by another user.
    if (!prepareTempFolder(sv.tempdir))
        Cli::refuse(QStringLiteral("The temporary folder %1 cannot be used")
                        .arg(QDir::toNativeSeparators(sv.tempdir)));
    // Without the printer list the settings file's printer would be lost the next time the
    // file is written (a backup writes it): the command line keeps the one the file names.
    QFile file(sv.inifile);
    // A settings file that cannot be opened is no refusal: the printer name stays as it was.
    if (file.open(QIODevice::ReadOnly)) {
        const QStringList lines = readSettingsLines(file);
        // The printer is the fourth line, index 3; a shorter file leaves the name unchanged.
        if (lines.size() > 3)
            sv.printername = lines.at(3);
    }
}

void CliSession::setProjectFolder(const QString &typed) {
    // Typed in /work, "jobs/../p1" becomes /work/p1/ in the shared values. The closing separator
    // is needed where a file name is simply appended to the folder.
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(typed));
    sv.datalocation = withSeparator(QDir::toNativeSeparators(absolute));
}

void CliSession::setWorkstationFolder(const QString &typed) {
    applyCommandLine(QStringLiteral("-P") + typed, sv, QDir::currentPath());
}

void CliSession::prepareFolder() {
    const QString folder = sv.datalocation;
    if (!QFileInfo(fileSystemPath(folder)).isDir())
        Cli::refuse(QStringLiteral("The folder %1 does not exist").arg(CliOut::shownPath(folder)));

    const QString lock = QDir(fileSystemPath(folder)).filePath(ProjectDatabase::lockFileName);
    // A lock file that removeStaleLock() can take away does not stop the verb; one that stays
    // does.
    if (!findEntryNoCase(folder, ProjectDatabase::lockFileName).isEmpty() &&
        !removeStaleLock(lock)) {
        ui.message({folder + QStringLiteral("LOCKED.DCT exists"),
                    QStringLiteral("System Is Locked - Try Later"), Ui::Buttons::Ok, Ui::Icon::None,
                    Ui::Answer::Ok});
        Cli::refuse({});
    }

    using DataFolderRecovery::Action;
    // Comes after the lock test, so a folder that another copy has locked is not put right under
    // its hands.
    const DataFolderRecovery::Result put = DataFolderRecovery::putRight(folder);
    switch (put.action) {
    case Action::NothingToDo:
    case Action::LeftoversRemoved:
        break;
    // The user is told what was done, and the verb goes on.
    case Action::RestoreUndone:
    case Action::RestoreFinished:
    case Action::KeptFilesLeft:
        ui.message({QStringLiteral("Restore Interrupted"), put.message, Ui::Buttons::Ok,
                    Ui::Icon::Information, Ui::Answer::Ok});
        break;
    // Here the verb ends. The empty refusal keeps the reason from being printed a second time.
    case Action::Busy:
    case Action::Failed:
        ui.message({QStringLiteral("Problem"), put.message, Ui::Buttons::Ok, Ui::Icon::Warning,
                    Ui::Answer::Ok});
        Cli::refuse({});
    }
}

void CliSession::requireUsableDatabase() {
    // Needs the folder as prepareFolder() leaves it, after an interrupted restore has been dealt
    // with.
    const StructureCheck::Inspection found = StructureCheck::inspect(sv.datalocation);
    if (found.problem == StructureCheck::Inspection::Problem::Missing)
        Cli::refuse(QStringLiteral("There is no %1 database in %2")
                        .arg(sv.systemname, CliOut::shownPath(sv.datalocation)));
    if (!found.usable())
        Cli::refuse(StructureCheck::refusalText(sv.systemname, sv.datalocation, found));
}

Database &CliSession::openProject(bool projectNeeded) {
    // Only a lock held elsewhere refuses; with another failure the verb goes on. The lock is a
    // member, so it outlasts this call.
    if (!m_presence.tryLock(presenceFilePath(sv.datalocation), FileLock::Mode::Shared) &&
        m_presence.failure() == FileLock::Failure::HeldElsewhere)
        Cli::refuse(context.refusalText(AppContext::Refusal::InUse, QStringLiteral("Cannot Open")));
    Database &db = context.project();
    // Whether the context was refused is known only after project() has been called.
    if (context.presenceRefused())
        Cli::refuse(context.refusalText(AppContext::Refusal::InUse, QStringLiteral("Cannot Open")));
    const std::optional<Record> project = ProjectDetails::firstProject(db);
    // The caller gets the open database, with no project loaded into the shared values.
    if (!project && !projectNeeded)
        return db;
    if (!project)
        Cli::refuse(QStringLiteral("The database in %1 holds no project")
                        .arg(CliOut::shownPath(sv.datalocation)));
    ProjectLoader::apply(context, *project, ProjectLoader::Mode::Quiet);
    return db;
}
