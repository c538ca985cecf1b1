#pragma once

#include "base/ui.h"

#include <QList>
#include <QStringList>
#include <deque>
#include <functional>
#include <map>
#include <optional>

class QDialog;

// The Ui service of the tests. It plays a script of expected messages and answers (an
// unexpected message fails the test), answers the choosers, stands in for named screens and
// records what was opened, asked, run and ended. It drives no real screen: a test of screens
// uses ScriptedScreenUi (ui test support), which hands each screen shown to the handler
// registered for its name.
class ScriptedUi : public Ui {
public:
    using ScreenHandler = std::function<int(QDialog &)>;
    using FakeScreen = std::function<int(const QVariantList &)>;

    // Expects the next message to contain `text` (and to carry `title` when given).
    ScriptedUi &expect(const QString &text, Answer answer = Answer::Ok, const QString &title = {});
    // Handlers for real screens, taken in order for each name; the last one stays.
    ScriptedUi &onScreen(const QString &name, ScreenHandler handler);
    // A stand-in for a named screen that is not built (or not wanted) in a test.
    ScriptedUi &fakeScreen(const QString &name, FakeScreen fake);
    // Answers of the choosers, taken in order; empty when none is queued (cancelled).
    ScriptedUi &chooseNext(const QString &answer);
    ScriptedUi &scriptStatus(int status);
    // The answer to the next askText (nothing: cancelled); an askText without one fails.
    ScriptedUi &answerText(std::optional<QString> answer);

    // Every expected message was shown.
    bool allMessagesShown() const { return m_expected.empty(); }
    QStringList pendingMessages() const;

    QList<Message> shown;
    // What askText asked (never the answers).
    QList<TextRequest> textsAsked;
    QStringList screensOpened;
    QStringList openedWithDesktop;
    QStringList scriptsRun;
    bool ended = false;

    Answer message(const Message &message) override;
    std::optional<QString> askText(const TextRequest &request) override;
    int runScreen(QObject *screen) override;
    int openScreen(const QString &name, const QVariantList &args) override;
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
    bool programEnded() const override { return ended; }

    // What a script hook does when a script runs (e.g. execute it for real); status returned.
    std::function<int(const QString &)> scriptRunner;

protected:
    // Opens a screen that no fake stands in for; here that fails the test.
    virtual int openRealScreen(const QString &name, const QVariantList &args);
    // The handler registered for a screen; fails the test and gives none when there is none.
    std::optional<ScreenHandler> handlerFor(const QString &name);

private:
    struct Expected {
        QString text;
        QString title;
        Answer answer;
    };
    QString takeChoice();

    std::deque<Expected> m_expected;
    std::map<QString, std::deque<ScreenHandler>> m_handlers;
    std::map<QString, FakeScreen> m_fakes;
    std::deque<QString> m_choices;
    std::deque<int> m_scriptStatus;
    std::deque<std::optional<QString>> m_texts;
};

// Runs an action that may end the program; returns false when it did.
bool survive(const std::function<void()> &action);

template <class T> T *child(QObject *parent, const QString &name) {
    return parent->findChild<T *>(name);
}
