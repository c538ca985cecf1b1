#pragma once

#include <QString>

#include <optional>

struct SharedValues;

// How the mail server is reached: over a plain connection, a plain connection that STARTTLS
// turns into an encrypted one before anything else is sent, or TLS from the first byte.
enum class MailSecurity { None, StartTls, Tls };

// The settings of the mail (SMTP) server that reminders go through, kept in the settings file
// (`smtpserver`, `smtpport`, `smtpname`, `smtpuser`, `smtpsecurity`). The password is never
// kept here: it comes from the desktop's secret store or is asked for on each run.
struct MailSettings {
    QString host;
    // 0: the standard port of the security (25, 587 for STARTTLS, 465 for TLS).
    int port = 0;
    // The sender's address, `smtpname`.
    QString sender;
    // Empty: the server takes mail without a login.
    QString user;
    MailSecurity security = MailSecurity::StartTls;
    // How long the server may take to answer any one step before the run gives up.
    int timeoutSeconds = 30;

    static MailSettings fromShared(const SharedValues &sv);
    // Writes the settings back into the shared values (the caller rewrites the settings file).
    void storeIn(SharedValues &sv) const;

    int effectivePort() const;
    // "smtp://host:port" or "smtps://host:port" (a host that is an IPv6 address in brackets).
    QString url() const;
    // "host:port" as messages name the server.
    QString serverText() const;
    // Why these settings cannot send anything; empty when they can.
    QString problem() const;
};

namespace MailSecurityText {
// "none", "starttls" or "tls".
QString of(MailSecurity security);
// Reads those words in any case; "" reads as STARTTLS. Nothing for any other text.
std::optional<MailSecurity> parse(const QString &text);
} // namespace MailSecurityText
