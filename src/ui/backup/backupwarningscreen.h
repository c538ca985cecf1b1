#pragma once

#include "ui/framework/screenbase.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

// WARNBACK: the reminder that the project has not been backed up for more than a week. "Ok" is
// the only way out; with "Don't show me this again" ticked it switches the reminder off.
class BackupWarningScreen : public ScreenBase {
    Q_OBJECT
public:
    explicit BackupWarningScreen(AppContext &context);

private:
    void confirm();

    QPlainTextEdit *m_text;
    QCheckBox *m_dontShow;
    QPushButton *m_ok;
};
