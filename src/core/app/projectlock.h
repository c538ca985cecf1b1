#pragma once

#include "base/filelocks.h"

class AppContext;

// What a step that needs the project to itself holds (AppContext::takeProjectExclusively): the
// exclusive lock on the data folder's presence file and, for a project on a database server,
// the exclusive session lock on its schema. Both are let go when it goes away or unlock() is
// called.
class ProjectLock {
public:
    ProjectLock() = default;
    ~ProjectLock();
    ProjectLock(const ProjectLock &) = delete;
    ProjectLock &operator=(const ProjectLock &) = delete;

    void unlock();
    bool isLocked() const { return file.isLocked(); }
    // True when the server refused it (another user has the project open there).
    bool refusedByServer() const { return m_refusedByServer; }

    FileLock file;

private:
    friend class AppContext;
    AppContext *m_context = nullptr;
    bool m_refusedByServer = false;
};
