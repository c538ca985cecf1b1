#pragma once

#include "database/sqlitedb.h"
#include "shell/sharedvalues.h"
#include "shell/ui.h"

#include <memory>

// What every screen and procedure is given: the shared values, the Ui service and the open
// project database of `datalocation`.
class AppContext {
public:
    AppContext(SharedValues &values, Ui &ui);
    ~AppContext();

    SharedValues &sv;
    Ui &ui;

    // The project database of the data folder, opened on first use.
    Database &project();
    bool projectOpen() const { return bool(m_project); }
    // Closes the project database (the main menu does so each time it becomes active).
    void closeProject();

private:
    std::unique_ptr<Database> m_project;
    QString m_projectFolder;
};
