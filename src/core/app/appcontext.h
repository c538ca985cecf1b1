#pragma once

#include "base/filelocks.h"
#include "base/sharedvalues.h"
#include "base/ui.h"
#include "core/app/projectlock.h"
#include "core/calendar/projectcalendar.h"
#include "storage/database.h"

#include <memory>

// What every screen and procedure is given: the shared values, the Ui service and the open
// project database of `datalocation`.
class AppContext {
public:
    AppContext(SharedValues &values, Ui &ui);
    ~AppContext();

    SharedValues &sv;
    Ui &ui;

    // The project database of the data folder, opened on first use. While it is open this copy
    // holds a shared presence lock in the data folder (and, for a project on a database server,
    // a shared session lock on its schema), so that steps that need the project to themselves
    // can tell that another copy uses it.
    Database &project();
    // True when the last opening found another copy holding the project to itself (its
    // presence lock could not be shared).
    bool presenceRefused() const { return m_presenceRefused; }
    // Takes the project to itself for a step that must be alone: true when no other copy of the
    // program has it open and the data folder can be written. The lock is held until `lock`
    // goes away.
    bool takeProjectExclusively(ProjectLock &lock);

    // Why takeProjectExclusively() refused: another copy has the project open, or the data
    // folder cannot be written (its presence file cannot be opened or locked for writing, or
    // the folder itself is read-only for this user).
    enum class Refusal { InUse, FolderNotWritable };
    static Refusal refusalOf(const FileLock &lock);
    static Refusal refusalOf(const ProjectLock &lock);
    // The refusal's text after `action` ("Cannot Restore"): "{action} - the Project is in use
    // by another User", or "{action} - the data folder cannot be written:\n[{datalocation}]".
    QString refusalText(Refusal refusal, const QString &action) const;
    bool projectOpen() const { return bool(m_project); }
    // Closes the project database (the main menu does so each time it becomes active).
    void closeProject();

    // The working calendar of the open project under `inhibitdays`.
    const WorkingCalendar &calendar();

private:
    friend class ProjectLock;
    void releaseServerExclusive();

    std::unique_ptr<Database> m_project;
    bool m_serverExclusive = false;
    bool m_presenceRefused = false;
    QString m_projectFolder;
    ProjectCalendar m_calendar;
    FileLock m_presence;
};
