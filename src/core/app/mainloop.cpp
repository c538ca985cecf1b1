/*
 * Takes the user from the project list to the main menu and back, one project at a time. Each pass
 * chooses a folder, tests its lock, repairs an interrupted restore or backup, refuses an unusable
 * database, offers to create an absent one, and only then opens the project. The steps share
 * sv.datalocation, where the text MULTIPLE stands for no chosen project. A pass that cannot go on
 * resets it and returns, and run() starts the next one; endProgram() leaves the loop by throwing.
 */
#include "core/app/mainloop.h"

#include "base/filelocks.h"
#include "base/pathprocs.h"
#include "base/settingsfile.h"
#include "core/app/appcontext.h"
#include "core/app/structureflow.h"
#include "core/recovery/datafolderrecovery.h"
#include "storage/projectdatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

MainLoop::MainLoop(AppContext &context)
    : m_context(context) {}

void MainLoop::run() {
    for (;;)
        pass();
}

void MainLoop::pass() {
    SharedValues &sv = m_context.sv;
    sv.multidata = true;
    if (!getDataLocation())
        m_context.ui.endProgram();
    // Relative names are taken from the project's folder from here on.
    QDir::setCurrent(sv.datalocation);

    if (refuseLockedFolder())
        m_context.ui.endProgram();

    // A restore or backup that was killed is put right before anything opens the project.
    if (!putFolderRight()) {
        sv.datalocation = QStringLiteral("MULTIPLE");
        sv.project.clear();
        return;
    }

    // A container that is not a usable database is refused before anything opens it.
    if (StructureFlow::refuseUnusable(m_context)) {
        sv.datalocation = QStringLiteral("MULTIPLE");
        sv.project.clear();
        return;
    }

    // refuseUnusable() lets a missing database through, so that it can be offered for creation
    // here.
    if (!ProjectDatabase::exists(sv.datalocation))
        offerNewDatabase();

    // Tested again because the offer may have been declined, which sets MULTIPLE, or may have
    // ended without a database.
    if (sv.datalocation != u"MULTIPLE" && ProjectDatabase::exists(sv.datalocation)) {
        openDatabase();
        m_context.ui.openScreen(QStringLiteral("MENUMAIN"));
        // The next pass works on the folder before it opens a database, so this one and its
        // presence lock must be let go first.
        m_context.closeProject();
        sv.datalocation = QStringLiteral("MULTIPLE");
    }
    sv.project.clear();
}

bool MainLoop::getDataLocation() {
    SharedValues &sv = m_context.sv;
    m_context.ui.openScreen(QStringLiteral("PICKDATA"));
    // An empty location after the list closes means that no project was chosen, and pass() then
    // ends the program.
    if (sv.datalocation.isEmpty())
        return false;
    updateIniFile(sv);
    return true;
}

bool MainLoop::refuseLockedFolder() {
    SharedValues &sv = m_context.sv;
    const QString lock = QDir(sv.datalocation).filePath(ProjectDatabase::lockFileName);
    if (findEntryNoCase(sv.datalocation, ProjectDatabase::lockFileName).isEmpty())
        return false;
    // A lock file that can be removed as stale does not stop the project.
    if (removeStaleLock(lock))
        return false;
    m_context.ui.message({sv.datalocation + QStringLiteral("LOCKED.DCT exists"),
                          QStringLiteral("System Is Locked - Try Later"), Ui::Buttons::OkCancel,
                          Ui::Icon::None, Ui::Answer::Ok});
    // The answer is not looked at: either button leads to the end of the program.
    return true;
}

bool MainLoop::putFolderRight() {
    using DataFolderRecovery::Action;
    const DataFolderRecovery::Result result =
        DataFolderRecovery::putRight(m_context.sv.datalocation);
    switch (result.action) {
    // Nothing the user must know of: the project opens without a message.
    case Action::NothingToDo:
    case Action::LeftoversRemoved:
        return true;
    // The folder can be used again, so the user is told what was done with the restore and the
    // project still opens.
    case Action::RestoreUndone:
    case Action::RestoreFinished:
    case Action::KeptFilesLeft:
        m_context.ui.message({QStringLiteral("Restore Interrupted"), result.message,
                              Ui::Buttons::Ok, Ui::Icon::Information, Ui::Answer::Ok});
        return true;
    // The folder is not in a state to open, so false sends pass() back to the project list.
    case Action::Busy:
    case Action::Failed:
        m_context.ui.message({QStringLiteral("Problem"), result.message, Ui::Buttons::Ok,
                              Ui::Icon::Warning, Ui::Answer::Ok});
        return false;
    }
    return true;
}

void MainLoop::offerNewDatabase() {
    SharedValues &sv = m_context.sv;
    // Set before DATAMAKE opens and read after it closes: still true leads on to creating the
    // tables, false means no database is made.
    sv.warning = true;
    m_context.ui.openScreen(QStringLiteral("DATAMAKE"));
    if (sv.warning)
        m_context.ui.openScreen(QStringLiteral("MAKETABL"), {true});
    else
        sv.datalocation = QStringLiteral("MULTIPLE");
}

void MainLoop::openDatabase() {
    SharedValues &sv = m_context.sv;
    sv.base_path = myPathAbove(sv.datalocation);
    updateIniFile(sv);
    StructureFlow::updateStru(m_context);
    // The structure check opened the project; it is closed here and opened afresh when next asked
    // for.
    m_context.closeProject();

    const QString pkzip = findEntryNoCase(sv.whereami, QStringLiteral("PKZIP25.EXE"));
    if (!pkzip.isEmpty())
        QFile::remove(pkzip);
    prepareFolders();
}

void MainLoop::prepareFolders() {
    SharedValues &sv = m_context.sv;
    for (const QString &folder :
         {sv.whereami + QStringLiteral("DEFAULTS"), sv.tempdir, sv.doclocation})
        QDir().mkpath(fileSystemPath(folder));

    // A Templates folder that is already there is left untouched, so the project's own templates
    // are not mixed with the program's.
    if (!findEntryNoCase(sv.datalocation, QStringLiteral("Templates")).isEmpty())
        return;
    const QString target = QDir(sv.datalocation).filePath(QStringLiteral("Templates"));
    // The folder is made even when the program has no templates to copy; later passes then find it
    // and stop above.
    if (!QDir().mkpath(target))
        return;
    const QString source = findEntryNoCase(sv.whereami, QStringLiteral("Templates"));
    if (source.isEmpty() || !QFileInfo(source).isDir())
        return;
    const QDir sourceDir(source);
    // Only the files directly in the folder are copied, not its subfolders.
    for (const QString &file : sourceDir.entryList(QDir::Files))
        QFile::copy(sourceDir.filePath(file), QDir(target).filePath(file));
}
