#include "core/app/appcontext.h"

#include "storage/projectdatabase.h"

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
    return lock.tryLock(presenceFilePath(sv.datalocation), FileLock::Mode::Exclusive);
}
