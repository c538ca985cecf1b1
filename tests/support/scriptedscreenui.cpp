/*
 * Shows real dialogs without blocking and lets the handler registered for the object name act on
 * them. openRealScreen() creates a screen by name and passes it to runScreen(), so both ways share
 * the same recording and result rules. setContext() must come before a screen is opened by name.
 */
#include "scriptedscreenui.h"

#include "core/app/appcontext.h"
#include "ui/framework/screenregistry.h"

#include <QAbstractButton>
#include <QDialog>
#include <QTest>

int ScriptedScreenUi::runScreen(QObject *screen) {
    auto *dialog = qobject_cast<QDialog *>(screen);
    Q_ASSERT(dialog);
    const QString name = dialog->objectName();
    screensOpened << name;
    const std::optional<ScreenHandler> handler = handlerFor(name);
    if (!handler)
        return QDialog::Rejected;
    // A handler that merely hides the dialog sets no result, so this one is returned.
    dialog->setResult(QDialog::Rejected);
    dialog->show();
    int result = QDialog::Rejected;
    try {
        result = (*handler)(*dialog);
    } catch (...) {
        // ProgramEnd thrown inside a handler passes through here on its way to survive().
        dialog->hide();
        throw;
    }
    if (dialog->isVisible()) {
        dialog->hide();
        return result;
    }
    return dialog->result();
}

int ScriptedScreenUi::openRealScreen(const QString &name, const QVariantList &args) {
    Q_ASSERT(m_context);
    auto screen = ScreenRegistry::instance().create(name, *m_context, args);
    return runScreen(screen.get());
}

bool press(QAbstractButton *button) {
    if (!button) {
        QTest::qFail("button not found", __FILE__, __LINE__);
        // False would mean that the program ended; the failure is already recorded.
        return true;
    }
    return survive([button] { button->click(); });
}
