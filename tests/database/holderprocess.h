#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTest>

// A second copy of the program (the dbholder helper) that takes something and holds it until it
// is killed, as a crashed copy would be.
class HolderProcess {
public:
    ~HolderProcess() { kill(); }

    // Starts `dbholder args...` and waits for its first line; true when it is `expected`.
    bool start(const QStringList &args, const QByteArray &expected = "locked") {
        const QString bin = qEnvironmentVariable("TOLLIVANT_TESTBIN");
        m_process.setProgram(bin + QStringLiteral("/dbholder"));
        m_process.setArguments(args);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(20000))
                return false;
        m_line = m_process.readLine().trimmed();
        return m_line == expected;
    }
    QByteArray line() const { return m_line; }

    // Ends it at once, as a crash would.
    void kill() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(10000);
    }

private:
    QProcess m_process;
    QByteArray m_line;
};
