#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

// A second copy of the program (one of the test helper programs: dbholder, lockholder, ...)
// that takes something, says so on its first line and holds it until it is killed, as a
// crashed copy would.
class HolderProcess {
public:
    HolderProcess() = default;
    // Starts the helper at once; its first line is then answer().
    HolderProcess(const QString &program, const QStringList &args);
    ~HolderProcess();

    // Starts `program args...` and waits for its first line; true when it is `expected`.
    bool start(const QString &program, const QStringList &args,
               const QByteArray &expected = "locked");
    // The first line the helper printed ("locked", "refused", ...); empty when it printed none.
    QByteArray answer() const { return m_answer; }

    // Ends it at once, as a crash would.
    void kill();

private:
    QProcess m_process;
    QByteArray m_answer;
};

// The path of a helper program of the tests, built next to the test programs.
QString testProgram(const QString &name);
