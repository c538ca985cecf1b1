#include "scriptedui.h"

#include "core/app/appcontext.h"
#include "ui/framework/screenregistry.h"

#include <QAbstractButton>
#include <QTest>

ScriptedUi &ScriptedUi::expect(const QString &text, Answer answer, const QString &title) {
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
        return m.defaultAnswer;
    }
    const Expected e = m_expected.front();
    m_expected.pop_front();
    if (!m.text.contains(e.text) || (!e.title.isEmpty() && m.title != e.title)) {
        QTest::qFail(qPrintable(QStringLiteral("expected message [%1] %2, got [%3] %4")
                                    .arg(e.title, e.text, m.title, m.text)),
                     __FILE__, __LINE__);
    }
    return e.answer;
}

int ScriptedUi::runScreen(QObject *screen) {
    auto *dialog = qobject_cast<QDialog *>(screen);
    Q_ASSERT(dialog);
    const QString name = dialog->objectName();
    screensOpened << name;
    auto it = m_handlers.find(name);
    if (it == m_handlers.end() || it->second.empty()) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected screen %1").arg(name)), __FILE__,
                     __LINE__);
        return QDialog::Rejected;
    }
    ScreenHandler handler = it->second.front();
    if (it->second.size() > 1)
        it->second.pop_front();
    dialog->setResult(QDialog::Rejected);
    dialog->show();
    int result = QDialog::Rejected;
    try {
        result = handler(*dialog);
    } catch (...) {
        dialog->hide();
        throw;
    }
    if (dialog->isVisible()) {
        dialog->hide();
        return result;
    }
    return dialog->result();
}

int ScriptedUi::openScreen(const QString &name, const QVariantList &args) {
    if (auto fake = m_fakes.find(name); fake != m_fakes.end()) {
        screensOpened << name;
        return fake->second(args);
    }
    Q_ASSERT(m_context);
    auto screen = ScreenRegistry::instance().create(name, *m_context, args);
    return runScreen(screen.get());
}

QString ScriptedUi::takeChoice() {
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
    if (scriptRunner)
        return scriptRunner(scriptPath);
    if (m_scriptStatus.empty())
        return 0;
    const int status = m_scriptStatus.front();
    m_scriptStatus.pop_front();
    return status;
}

void ScriptedUi::endProgram() {
    ended = true;
    throw ProgramEnd{};
}

bool survive(const std::function<void()> &action) {
    try {
        action();
        return true;
    } catch (const ProgramEnd &) {
        return false;
    }
}

bool press(QAbstractButton *button) {
    if (!button) {
        QTest::qFail("button not found", __FILE__, __LINE__);
        return true;
    }
    return survive([button] { button->click(); });
}
