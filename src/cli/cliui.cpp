/*
 * Stands in for a person at the screen: messages become single lines, questions get a fixed
 * answer, choosers come back empty and scripts run to their end unattended. agreeTo() and mute()
 * just collect pieces of text, so a verb has to call them before the step that asks. message()
 * looks for those pieces in the message's text, not in its title, and records each line whether it
 * is printed or not.
 */
#include "cli/cliui.h"

#include "cli/cliout.h"

#include <QProcess>
#include <QSet>

namespace {

// The search heeds upper and lower case. No parts give false, while an empty part matches any
// text.
bool containsAny(const QString &text, const QStringList &parts) {
    for (const QString &part : parts) {
        if (text.contains(part))
            return true;
    }
    return false;
}

// Picks the answer that lets the asking step go no further: Cancel where there is such a button,
// else No. A plain message can only be answered Ok.
Ui::Answer safeAnswer(Ui::Buttons buttons) {
    switch (buttons) {
    case Ui::Buttons::Ok:
        return Ui::Answer::Ok;
    case Ui::Buttons::OkCancel:
    case Ui::Buttons::YesNoCancel:
        return Ui::Answer::Cancel;
    case Ui::Buttons::YesNo:
        return Ui::Answer::No;
    }
    return Ui::Answer::Cancel;
}

// OkCancel gives Ok; YesNo and YesNoCancel give Yes.
Ui::Answer agreedAnswer(Ui::Buttons buttons) {
    return buttons == Ui::Buttons::Ok || buttons == Ui::Buttons::OkCancel ? Ui::Answer::Ok
                                                                          : Ui::Answer::Yes;
}

QString answerText(Ui::Answer answer) {
    switch (answer) {
    case Ui::Answer::Ok:
        return QStringLiteral("Ok");
    case Ui::Answer::Cancel:
        return QStringLiteral("Cancel");
    case Ui::Answer::Yes:
        return QStringLiteral("Yes");
    case Ui::Answer::No:
        return QStringLiteral("No");
    }
    return {};
}

} // namespace

void CliUi::agreeTo(const QString &textPart) {
    m_agreed << textPart;
}

void CliUi::mute(const QString &textPart) {
    m_muted << textPart;
}

QString CliUi::lineOf(const Message &message) {
    // Titles that only say what kind of message it is.
    static const QSet<QString> kinds{QStringLiteral("Error"),        QStringLiteral("Problem"),
                                     QStringLiteral("Warning"),      QStringLiteral("Quit"),
                                     QStringLiteral("Done"),         QStringLiteral("Ok"),
                                     QStringLiteral("Are You Sure"), QStringLiteral("No Data")};
    // "Problem" with "Disk full" prints just "Disk full", while "Restore Interrupted" with
    // "Undone" prints "Restore Interrupted: Undone".
    const QString title = message.title.trimmed();
    if (title.isEmpty() || kinds.contains(title))
        return CliOut::oneLine(message.text);
    // oneLine() turns the line break between title and text into the colon and blank.
    return CliOut::oneLine(title + QLatin1Char('\n') + message.text);
}

Ui::Answer CliUi::message(const Message &message) {
    const QString line = lineOf(message);
    const bool question = message.buttons != Buttons::Ok;
    // What the command line asked for needs no word; a question answered for the user does.
    const bool agreed = question && containsAny(message.text, m_agreed);
    Answer answer = Answer::Ok;
    if (question)
        answer = agreed ? agreedAnswer(message.buttons) : safeAnswer(message.buttons);
    // A question carries its answer, as in "Delete it? [answered No]".
    const QString said =
        question ? line + QStringLiteral(" [answered ") + answerText(answer) + QLatin1Char(']')
                 : line;
    m_shown << said;
    // Muting hides the line but does not change the answer given.
    if (!agreed && !containsAny(message.text, m_muted))
        CliOut::error(said);
    return answer;
}

int CliUi::runScreen(QObject *) {
    return 0;
}

int CliUi::openScreen(const QString &name, const QVariantList &) {
    // Keeps the name for screensAsked() and returns as if the screen had been closed.
    m_screens << name;
    return 0;
}

QString CliUi::chooseFolder(const QString &, const QString &) {
    return {};
}

QString CliUi::chooseFile(const QString &, const QString &, const QString &) {
    return {};
}

QString CliUi::chooseSaveFile(const QString &, const QString &, const QString &) {
    return {};
}

QString CliUi::choosePicture(const QString &) {
    return {};
}

QString CliUi::choosePrinter(const QString &) {
    return {};
}

bool CliUi::openWithDesktop(const QString &) {
    return false;
}

int CliUi::runScript(const QString &scriptPath) {
    QProcess process;
    // Error output is merged into standard output, so readAll() below gets both.
    process.setProcessChannelMode(QProcess::MergedChannels);
#ifdef Q_OS_WIN
    process.start(QStringLiteral("cmd.exe"), {QStringLiteral("/c"), scriptPath});
#else
    process.start(QStringLiteral("/bin/sh"), {scriptPath});
#endif
    // The wait has no time limit. When the script cannot start, the system's reason takes the
    // place of its output.
    if (!process.waitForStarted(-1)) {
        m_scriptOutput = process.errorString().toLocal8Bit();
        return -1;
    }
    // Every pause is answered at once, as pressing "Continue" in the script window would.
    process.write(QByteArray(64, '\n'));
    // After the 64 line breaks the script finds the end of its input, so a further pause does not
    // wait for ever.
    process.closeWriteChannel();
    process.waitForFinished(-1);
    m_scriptOutput = process.readAll();
    // A script that crashed gives -1, the same as one that did not start.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void CliUi::endProgram() {
    // Set before the throw, so code that catches ProgramEnd finds programEnded() true.
    m_ended = true;
    throw ProgramEnd{};
}
