/*
 * Runs a helper program as a child process and takes the first line it prints as its answer.
 * start() blocks until that line has come, and the destructor goes through kill(), so the child
 * does not outlive its HolderProcess.
 */
#include "holderprocess.h"

#include <QCoreApplication>

HolderProcess::HolderProcess(const QString &program, const QStringList &args) {
    start(program, args);
}

HolderProcess::~HolderProcess() {
    kill();
}

bool HolderProcess::start(const QString &program, const QStringList &args,
                          const QByteArray &expected) {
    m_answer.clear();
    m_process.setProgram(testProgram(program));
    m_process.setArguments(args);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    if (!m_process.waitForStarted(10000))
        return false;
    // One wait may bring only part of a line, so it waits until a line end has arrived. The 20
    // seconds apply to each wait, not to the whole loop; a helper that exits without printing a
    // line ends it with false and an empty answer.
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(20000))
            return false;
    }
    m_answer = m_process.readLine().trimmed();
    return m_answer == expected;
}

void HolderProcess::kill() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(10000);
}

QString testProgram(const QString &name) {
    QString folder = qEnvironmentVariable("TOLLIVANT_TESTBIN");
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    return folder + QLatin1Char('/') + name;
}
