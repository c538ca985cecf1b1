#pragma once

#include "base/besidefile.h"

#include <QString>

// A file the command line writes beside its target and renames over it, refusing
// (Cli::Failure) what cannot be written.
class OutputFile {
public:
    // Refuses a target whose folder does not exist or that is a folder.
    explicit OutputFile(const QString &target);

    // Where to write meanwhile.
    QString workingPath() const { return m_file.workingPath(); }
    QString target() const { return m_file.target(); }
    // Puts the written file in place; refuses when it cannot.
    void commit();

private:
    BesideFile m_file;
};
