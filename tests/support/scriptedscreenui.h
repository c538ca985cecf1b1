#pragma once

#include "scriptedui.h"

class AppContext;
class QAbstractButton;

// The scripted Ui service that also drives real screens: each screen shown, and each one opened
// by name (created from the screen registry with the context given), is shown but not modal and
// handed to the handler registered for its name; its result is the handler's answer while the
// screen stays open, the screen's own result once the handler closed it.
class ScriptedScreenUi : public ScriptedUi {
public:
    void setContext(AppContext *context) { m_context = context; }

    int runScreen(QObject *screen) override;

protected:
    int openRealScreen(const QString &name, const QVariantList &args) override;

private:
    AppContext *m_context = nullptr;
};

// Clicks a button the way a user would; returns false when the program ended on it.
bool press(QAbstractButton *button);
