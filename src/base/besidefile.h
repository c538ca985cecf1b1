#pragma once

#include <QString>
#include <QTemporaryFile>

// A file written first under a passing name in the target's folder and then renamed over the
// target in one step, so that a write that fails or is stopped leaves the earlier file, or
// none, never one half-written. Nothing is thrown: what goes wrong is told in problem().
class BesideFile {
public:
    explicit BesideFile(const QString &target);
    ~BesideFile();
    BesideFile(const BesideFile &) = delete;
    BesideFile &operator=(const BesideFile &) = delete;

    // False when the passing file could not be made (no such folder, a read-only folder, the
    // target is a folder); problem() says why.
    bool isReady() const { return m_ready; }
    // Where to write meanwhile; the file exists and is closed.
    QString workingPath() const { return m_working.fileName(); }
    QString target() const { return m_target; }
    // Puts the written file in place of the target; false (with the problem) when it cannot.
    bool commit();
    QString problem() const { return m_problem; }
    // The problem of a failed write: "The file {target} cannot be written: {reason}".
    QString cannotWrite(const QString &reason) const;

private:
    QString m_target;
    QTemporaryFile m_working;
    bool m_ready = false;
    bool m_committed = false;
    QString m_problem;
};
