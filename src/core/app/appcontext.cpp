#include "core/app/appcontext.h"

#include "base/pathprocs.h"
#include "storage/projectdatabase.h"

#include <QDir>
#include <QFileInfo>

AppContext::AppContext(SharedValues &values, Ui &userInterface)
    : sv(values)
    , ui(userInterface) {}

AppContext::~AppContext() = default;

Database &AppContext::project() {
    if (m_project && m_projectFolder != sv.datalocation)
        closeProject();
    if (!m_project) {
        m_presence.tryLock(presenceFilePath(sv.datalocation), FileLock::Mode::Shared);
        m_project = ProjectDatabase::open(sv.datalocation);
        m_projectFolder = sv.datalocation;
    }
    return *m_project;
}

const WorkingCalendar &AppContext::calendar() {
    return m_calendar.get(project(), sv.inhibitdays);
}

void AppContext::closeProject() {
    m_calendar.forget();
    m_project.reset();
    m_projectFolder.clear();
    m_presence.unlock();
}

bool AppContext::takeProjectExclusively(FileLock &lock) {
    if (!lock.tryLock(presenceFilePath(sv.datalocation), FileLock::Mode::Exclusive))
        return false;
    // Every step that needs the project to itself writes into the folder (the database's
    // journal at least); a folder this user may only read refuses it before anything starts.
    if (QFileInfo(fileSystemPath(sv.datalocation)).isWritable())
        return true;
    lock.unlock();
    return false;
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
