#pragma once

#include <QString>
#include <QTemporaryFile>

// A file the command line writes: first under a passing name beside it, then renamed over the
// file in one step, so that a run that fails or is stopped leaves either the earlier file or
// none, never one half-written.
class OutputFile {
public:
    // Refuses (Cli::Failure) a target whose folder does not exist or that is a folder.
    explicit OutputFile(const QString &target);

    // Where to write meanwhile.
    QString workingPath() const { return m_working.fileName(); }
    QString target() const { return m_target; }
    // Puts the written file in place; refuses when it cannot.
    void commit();

private:
    QString m_target;
    QTemporaryFile m_working;
};
