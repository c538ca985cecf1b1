/*
 * Opens the project database when it is first asked for and keeps it until the data folder changes
 * or closeProject() is called.
 */
#include "shell/appcontext.h"

#include "database/projectdatabase.h"

AppContext::AppContext(SharedValues &values, Ui &userInterface)
    : sv(values)
    , ui(userInterface)
{
}

AppContext::~AppContext() = default;

Database &AppContext::project()
{
    // A change of folder destroys the old Database, so references returned earlier dangle.
    if (m_project && m_projectFolder != sv.datalocation)
        closeProject();
    if (!m_project) {
        m_project = ProjectDatabase::open(sv.datalocation);
        m_projectFolder = sv.datalocation;
    }
    return *m_project;
}

void AppContext::closeProject()
{
    m_project.reset();
    m_projectFolder.clear();
}
