#pragma once

#include "ui/framework/screenbase.h"

class QPlainTextEdit;

// The messages a run would send, as their recipients will read them.
class ReminderPreviewScreen : public ScreenBase {
    Q_OBJECT
public:
    ReminderPreviewScreen(AppContext &context, const QString &text);

    QPlainTextEdit *textBox() const { return m_text; }

private:
    QPlainTextEdit *m_text;
};
