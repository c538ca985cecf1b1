#pragma once

#include "core/reminders/mailsettings.h"

#include <QByteArray>
#include <QString>

// Sends messages to the mail server of the settings over one connection (libcurl's SMTP), with
// the login of the settings' user when there is one. Every step waits at most the settings'
// time-out for the server.
class SmtpClient {
public:
    SmtpClient(const MailSettings &settings, const QString &password);
    ~SmtpClient();
    SmtpClient(const SmtpClient &) = delete;
    SmtpClient &operator=(const SmtpClient &) = delete;

    enum class Failure {
        None,
        // The server cannot be used for any message: not reached, no answer, refused the
        // login or the encryption, dropped the connection.
        Server,
        LoginRefused,
        // The server refused this one message (its sender or recipient).
        Message,
    };
    struct Result {
        Failure failure = Failure::None;
        // A sentence for the user; never holds the password.
        QString problem;
        bool sent() const { return failure == Failure::None; }
    };

    Result send(const QString &from, const QString &to, const QByteArray &message);

private:
    MailSettings m_settings;
    QByteArray m_password;
    void *m_curl = nullptr;
};
