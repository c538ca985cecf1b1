/*
 * Opens, keeps and closes the one project database that the program works on, together with the
 * presence lock that shows other copies it is in use. project() opens on demand and follows
 * sv.datalocation, closeProject() undoes all of it, and takeProjectExclusively() adds the
 * exclusive locks that a ProjectLock later gives back. The constructor and destructor also install
 * and remove the password prompt.
 */
#include "core/app/appcontext.h"

#include "base/pathprocs.h"
#include "core/app/serverpassword.h"
#include "storage/projectdatabase.h"

#include <QDir>
#include <QFileInfo>

AppContext::AppContext(SharedValues &values, Ui &userInterface)
    : sv(values)
    , ui(userInterface) {
    ServerPassword::askThrough(&ui);
}

AppContext::~AppContext() {
    ServerPassword::stopAskingThrough(&ui);
}

Database &AppContext::project() {
    // When datalocation has changed since the opening, the old project is closed first, so a
    // caller never gets the database of another folder. References from an earlier call end with
    // it.
    if (m_project && m_projectFolder != sv.datalocation)
        closeProject();
    if (!m_project) {
        // Only a lock held elsewhere counts as a refusal. Another failure leaves the flag false,
        // and the project is opened in both cases.
        m_presenceRefused =
            !m_presence.tryLock(presenceFilePath(sv.datalocation), FileLock::Mode::Shared) &&
            m_presence.failure() == FileLock::Failure::HeldElsewhere;
        m_project = ProjectDatabase::open(sv.datalocation);
        m_projectFolder = sv.datalocation;
        if (!m_project->tryHoldProject(false))
            m_presenceRefused = true;
    }
    return *m_project;
}

const WorkingCalendar &AppContext::calendar() {
    return m_calendar.get(project(), sv.inhibitdays);
}

void AppContext::closeProject() {
    // The calendar was built from this database, so it is dropped before the database goes.
    m_calendar.forget();
    // The server lets go of the session's locks with the session.
    m_serverExclusive = false;
    m_project.reset();
    m_projectFolder.clear();
    // The presence lock goes last, so other copies see the project as in use until the database is
    // closed.
    m_presence.unlock();
}

bool AppContext::takeProjectExclusively(ProjectLock &lock) {
    // What the lock held from an earlier step is given back first, and the server flag is cleared
    // so that refusalOf() speaks of this attempt alone.
    lock.unlock();
    lock.m_refusedByServer = false;
    if (!lock.file.tryLock(presenceFilePath(sv.datalocation), FileLock::Mode::Exclusive))
        return false;
    // Every step that needs the project to itself writes into the folder (the database's
    // journal at least); a folder this user may only read refuses it before anything starts.
    if (!QFileInfo(fileSystemPath(sv.datalocation)).isWritable()) {
        lock.file.unlock();
        return false;
    }
    if (ProjectDatabase::onServer(sv.datalocation)) {
        // Taken by the session the step then works through, beside its own shared lock.
        if (!project().tryHoldProject(true)) {
            // The file lock is given back too, so a refusal leaves nothing held.
            lock.file.unlock();
            lock.m_refusedByServer = true;
            return false;
        }
        m_serverExclusive = true;
        lock.m_context = this;
    }
    return true;
}

void AppContext::releaseServerExclusive() {
    // After closeProject() the flag is already false, so a ProjectLock that outlives the session
    // releases nothing on a newer one.
    if (m_project && m_serverExclusive)
        m_project->releaseProject(true);
    m_serverExclusive = false;
}

AppContext::Refusal AppContext::refusalOf(const ProjectLock &lock) {
    return lock.refusedByServer() ? Refusal::InUse : refusalOf(lock.file);
}

AppContext::Refusal AppContext::refusalOf(const FileLock &lock) {
    return lock.failure() == FileLock::Failure::HeldElsewhere ? Refusal::InUse
                                                              : Refusal::FolderNotWritable;
}

QString AppContext::refusalText(Refusal refusal, const QString &action) const {
    if (refusal == Refusal::InUse)
        return action + QStringLiteral(" - the Project is in use by another User");
    return action + QStringLiteral(" - the data folder cannot be written:\n[") +
           QDir::toNativeSeparators(sv.datalocation) + QLatin1Char(']');
}
