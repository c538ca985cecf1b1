#pragma once

#include "ui/exchange/programlocationscreen.h"

class QComboBox;
class QLineEdit;
class QSpinBox;

// MAILLOC, "Location of Mail Program": the mail program (`smtpprog`), the mail server
// (`smtpserver`), the sender's address (`smtpname`), and for the reminders the server's port,
// security and user (`smtpport`, `smtpsecurity`, `smtpuser`), kept in the settings file by
// "Save". No password is kept here.
class MailSettingsScreen : public ProgramLocationScreen {
    Q_OBJECT
public:
    explicit MailSettingsScreen(AppContext &context);

    QLineEdit *serverField() const { return m_server; }
    QLineEdit *senderField() const { return m_sender; }
    QSpinBox *portField() const { return m_port; }
    QComboBox *securityField() const { return m_security; }
    QLineEdit *userField() const { return m_user; }

protected:
    void activated() override;
    void save() override;

private:
    QLineEdit *m_server;
    QLineEdit *m_sender;
    QSpinBox *m_port;
    QComboBox *m_security;
    QLineEdit *m_user;
};
