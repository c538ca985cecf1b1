#pragma once

#include "base/ui.h"

#include <QStringList>

// The Ui service of the command line: nobody is there to answer. Every message goes to standard
// error as one line; a question is answered with its safe answer (No, or Cancel) unless the
// verb's command line asked for the step it confirms; screens and choosers are not available
// (a screen "closes" at once, a chooser is cancelled); a script runs with its pauses answered at
// once and its output kept.
class CliUi : public Ui {
public:
    // A question whose text contains `textPart` is answered Yes (or Ok): the command line asked
    // for what it confirms.
    void agreeTo(const QString &textPart);
    // A message whose text contains `textPart` is not printed (the verb says it its own way).
    void mute(const QString &textPart);

    // Every message shown so far, as one line each.
    const QStringList &shown() const { return m_shown; }
    // The screens that were asked for, by name.
    const QStringList &screensAsked() const { return m_screens; }
    // The output of the last script run, and its exit status (-1: it could not run).
    const QByteArray &scriptOutput() const { return m_scriptOutput; }

    Answer message(const Message &message) override;
    int runScreen(QObject *screen) override;
    int openScreen(const QString &name, const QVariantList &args = {}) override;
    QString chooseFolder(const QString &title, const QString &startFolder) override;
    QString chooseFile(const QString &title, const QString &startFolder,
                       const QString &filter) override;
    QString chooseSaveFile(const QString &title, const QString &startFile,
                           const QString &filter) override;
    QString choosePicture(const QString &startFolder) override;
    QString choosePrinter(const QString &current) override;
    bool openWithDesktop(const QString &path) override;
    int runScript(const QString &scriptPath) override;
    [[noreturn]] void endProgram() override;
    bool programEnded() const override { return m_ended; }

    // A message as the command line prints it: the title when it says more than "Error" and
    // its kind, then the text, on one line.
    static QString lineOf(const Message &message);

private:
    QStringList m_agreed;
    QStringList m_muted;
    QStringList m_shown;
    QStringList m_screens;
    QByteArray m_scriptOutput;
    bool m_ended = false;
};
