/*
 * Answers the program's questions from queues that a test fills beforehand, and records each
 * request in public lists for the test to check. Messages, texts, chooser answers and script
 * statuses each have their own queue, used from the front. Named screens go to a fake if there is
 * one, otherwise to openRealScreen(), which a subclass can override. Ending the program is played
 * by an exception that survive() catches.
 */
#include "scriptedui.h"

#include <QTest>

namespace {
// The result code of a screen that was cancelled (QDialog::Rejected).
constexpr int rejected = 0;
} // namespace

ScriptedUi &ScriptedUi::expect(const QString &text, Answer answer, const QString &title) {
    // Messages must come in the order of the expect() calls. The text need only be part of the
    // message, while a title, when given, must match whole.
    m_expected.push_back({text, title, answer});
    return *this;
}

ScriptedUi &ScriptedUi::onScreen(const QString &name, ScreenHandler handler) {
    m_handlers[name].push_back(std::move(handler));
    return *this;
}

ScriptedUi &ScriptedUi::fakeScreen(const QString &name, FakeScreen fake) {
    m_fakes[name] = std::move(fake);
    return *this;
}

ScriptedUi &ScriptedUi::chooseNext(const QString &answer) {
    m_choices.push_back(answer);
    return *this;
}

ScriptedUi &ScriptedUi::scriptStatus(int status) {
    m_scriptStatus.push_back(status);
    return *this;
}

ScriptedUi &ScriptedUi::answerText(std::optional<QString> answer) {
    m_texts.push_back(std::move(answer));
    return *this;
}

std::optional<QString> ScriptedUi::askText(const TextRequest &request) {
    // Recorded before the queue is checked, so an unexpected question is listed too.
    textsAsked.append(request);
    if (m_texts.empty()) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected question for a text [%1] %2")
                                    .arg(request.title, request.text)),
                     __FILE__, __LINE__);
        return std::nullopt;
    }
    std::optional<QString> answer = m_texts.front();
    m_texts.pop_front();
    return answer;
}

// What is left in the queue, in the expected order; a test can print it when allMessagesShown() is
// false.
QStringList ScriptedUi::pendingMessages() const {
    QStringList texts;
    for (const Expected &e : m_expected)
        texts << e.text;
    return texts;
}

Ui::Answer ScriptedUi::message(const Message &m) {
    shown.append(m);
    if (m_expected.empty()) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected message [%1] %2").arg(m.title, m.text)),
                     __FILE__, __LINE__);
        // The calling code still needs an answer to go on with after the failure is recorded.
        return m.defaultAnswer;
    }
    // Taken as a copy, since pop_front() destroys the queued entry.
    const Expected e = m_expected.front();
    m_expected.pop_front();
    // A wrong message still uses up its expectation and gets the scripted answer, so the messages
    // after it are compared with their own entries.
    if (!m.text.contains(e.text) || (!e.title.isEmpty() && m.title != e.title)) {
        QTest::qFail(qPrintable(QStringLiteral("expected message [%1] %2, got [%3] %4")
                                    .arg(e.title, e.text, m.title, m.text)),
                     __FILE__, __LINE__);
    }
    return e.answer;
}

int ScriptedUi::runScreen(QObject *screen) {
    const QString name = screen->objectName();
    screensOpened << name;
    QTest::qFail(qPrintable(QStringLiteral("screen %1 shown in a test that drives no screens (use "
                                           "ScriptedScreenUi)")
                                .arg(name)),
                 __FILE__, __LINE__);
    return rejected;
}

int ScriptedUi::openScreen(const QString &name, const QVariantList &args) {
    // A fake wins over a real screen of the same name. The opening is recorded here because
    // openRealScreen(), which records for itself, is not reached.
    if (auto fake = m_fakes.find(name); fake != m_fakes.end()) {
        screensOpened << name;
        return fake->second(args);
    }
    return openRealScreen(name, args);
}

int ScriptedUi::openRealScreen(const QString &name, const QVariantList &) {
    screensOpened << name;
    QTest::qFail(qPrintable(QStringLiteral("screen %1 opened in a test that drives no screens "
                                           "(fake it, or use UiWorkplace)")
                                .arg(name)),
                 __FILE__, __LINE__);
    return rejected;
}

std::optional<ScriptedUi::ScreenHandler> ScriptedUi::handlerFor(const QString &name) {
    auto it = m_handlers.find(name);
    if (it == m_handlers.end() || it->second.empty()) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected screen %1").arg(name)), __FILE__,
                     __LINE__);
        return std::nullopt;
    }
    // Copied before the queue changes, as pop_front() would destroy the handler.
    ScreenHandler handler = it->second.front();
    // The last handler is kept: with two registered, the first opening gets the first, and the
    // second and later ones get the second.
    if (it->second.size() > 1)
        it->second.pop_front();
    return handler;
}

QString ScriptedUi::takeChoice() {
    // Unlike askText(), an empty queue is no failure here: it plays a cancelled chooser. The
    // choosers share one queue, so answers must be queued in the order the choosers open, whatever
    // their kind.
    if (m_choices.empty())
        return {};
    QString answer = m_choices.front();
    m_choices.pop_front();
    return answer;
}

QString ScriptedUi::chooseFolder(const QString &, const QString &) {
    return takeChoice();
}

QString ScriptedUi::chooseFile(const QString &, const QString &, const QString &) {
    return takeChoice();
}

QString ScriptedUi::chooseSaveFile(const QString &, const QString &, const QString &) {
    return takeChoice();
}

QString ScriptedUi::choosePicture(const QString &) {
    return takeChoice();
}

QString ScriptedUi::choosePrinter(const QString &) {
    return takeChoice();
}

bool ScriptedUi::openWithDesktop(const QString &path) {
    openedWithDesktop << path;
    return true;
}

int ScriptedUi::runScript(const QString &scriptPath) {
    scriptsRun << scriptPath;
    // While a runner is set it decides the status, and queued statuses stay untouched.
    if (scriptRunner)
        return scriptRunner(scriptPath);
    // With nothing queued a script counts as having returned 0.
    if (m_scriptStatus.empty())
        return 0;
    const int status = m_scriptStatus.front();
    m_scriptStatus.pop_front();
    return status;
}

void ScriptedUi::endProgram() {
    // Set before the throw, so programEnded() is already true for code that runs while the stack
    // unwinds.
    ended = true;
    throw ProgramEnd{};
}

// Only ProgramEnd is turned into false; other exceptions pass on to the caller.
bool survive(const std::function<void()> &action) {
    try {
        action();
        return true;
    } catch (const ProgramEnd &) {
        return false;
    }
}
