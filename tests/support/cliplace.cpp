/*
 * Runs the command-line program as a separate process inside a temporary folder. The constructor
 * makes the subfolders and points a copy of the system environment at them, and run() starts each
 * process with that copy, so the test's own environment stays unchanged.
 */
#include "cliplace.h"

#include "holderprocess.h"

#include <QDir>
#include <QFile>
#include <QProcess>

CliPlace::CliPlace() {
    for (const char *folder : {"home", "config", "data", "cache", "runtime", "tmp"})
        QDir().mkpath(path(QString::fromLatin1(folder)));
    QFile::setPermissions(path(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_env = QProcessEnvironment::systemEnvironment();
    m_env.remove(QStringLiteral("TOLLIVANT_DEV"));
    m_env.insert(QStringLiteral("TOLLIVANT_HOME"), path(QStringLiteral("home")));
    m_env.insert(QStringLiteral("HOME"), m_root.path());
    m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
    m_env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
    m_env.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
    m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
    m_env.insert(QStringLiteral("TMPDIR"), path(QStringLiteral("tmp")));
}

CliRun CliPlace::run(QStringList args) const {
    for (QString &arg : args)
        arg.replace(QStringLiteral("{root}"), m_root.path());
    QProcess process;
    process.setProcessEnvironment(m_env);
    process.setWorkingDirectory(m_root.path());
    process.start(testProgram(QStringLiteral("tollivant-cli")), args);
    CliRun run;
    // On a failed start or a timeout the default result goes back, with status -1 and no output,
    // and the QProcess destructor kills a process still running. A crash also gives -1, but keeps
    // what was written.
    if (!process.waitForStarted(20000) || !process.waitForFinished(120000))
        return run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}
