/*
 * Gives back the server's exclusive lock, when one was taken, before the presence file; a second
 * unlock() finds no context left.
 */
#include "core/app/projectlock.h"

#include "core/app/appcontext.h"

ProjectLock::~ProjectLock() {
    unlock();
}

void ProjectLock::unlock() {
    if (m_context)
        m_context->releaseServerExclusive();
    m_context = nullptr;
    file.unlock();
}
