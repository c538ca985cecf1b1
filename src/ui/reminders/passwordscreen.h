#pragma once

#include "ui/framework/screenbase.h"

class QLineEdit;
class QPushButton;

// Asks for the mail server's password for one run; nothing typed here is kept or shown.
class PasswordScreen : public ScreenBase {
    Q_OBJECT
public:
    PasswordScreen(AppContext &context, const QString &user, const QString &server);
    ~PasswordScreen() override;

    // The password typed once the screen was accepted.
    QString password() const;
    QLineEdit *passwordField() const { return m_password; }
    QPushButton *okButton() const { return m_ok; }

private:
    QLineEdit *m_password;
    QPushButton *m_ok;
};
