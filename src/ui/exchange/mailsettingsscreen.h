#pragma once

#include "ui/exchange/programlocationscreen.h"

class QLineEdit;

// MAILLOC, "Location of Mail Program": the mail program (`smtpprog`), the mail server
// (`smtpserver`) and the sender's address (`smtpname`), kept in the settings file by "Save".
class MailSettingsScreen : public ProgramLocationScreen {
    Q_OBJECT
public:
    explicit MailSettingsScreen(AppContext &context);

    QLineEdit *serverField() const { return m_server; }
    QLineEdit *senderField() const { return m_sender; }

protected:
    void activated() override;
    void save() override;

private:
    QLineEdit *m_server;
    QLineEdit *m_sender;
};
