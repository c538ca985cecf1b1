#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// What one run of tollivant-cli gave: its exit status (-1 when it did not start or end) and
// what it wrote.
struct CliRun {
    int status = -1;
    QString out;
    QString err;
};

// One user's installation in a temporary folder for running tollivant-cli as a process: the
// program folder (TOLLIVANT_HOME), the per-user folders, the temporary folder, and room for
// projects, with the environment pointing at them.
class CliPlace {
public:
    CliPlace();

    QString root() const { return m_root.path(); }
    QString path(const QString &name) const { return m_root.filePath(name); }
    // Runs tollivant-cli; every `{root}` in the arguments is the place's folder.
    CliRun run(QStringList args) const;

protected:
    QProcessEnvironment m_env;

private:
    QTemporaryDir m_root;
};
