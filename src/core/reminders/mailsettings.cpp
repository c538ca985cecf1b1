/*
 * Carries the mail settings between the text fields of SharedValues and their typed form, and
 * derives from them what a connection needs. A port of 0 stands for the standard one throughout,
 * and effectivePort turns it into a number for serverText, on which url builds. problem() gives
 * the first obstacle it finds and is to be asked before anything is sent.
 */
#include "core/reminders/mailsettings.h"

#include "base/sharedvalues.h"
#include "core/reminders/emailaddress.h"

namespace MailSecurityText {

QString of(MailSecurity security) {
    switch (security) {
    case MailSecurity::None:
        return QStringLiteral("none");
    case MailSecurity::StartTls:
        return QStringLiteral("starttls");
    case MailSecurity::Tls:
        return QStringLiteral("tls");
    }
    return {};
}

// An unknown word gives no value instead of a default, so that the caller decides; fromShared then
// takes STARTTLS.
std::optional<MailSecurity> parse(const QString &text) {
    const QString word = text.trimmed().toLower();
    if (word.isEmpty() || word == u"starttls")
        return MailSecurity::StartTls;
    if (word == u"none")
        return MailSecurity::None;
    if (word == u"tls")
        return MailSecurity::Tls;
    return std::nullopt;
}

} // namespace MailSecurityText

MailSettings MailSettings::fromShared(const SharedValues &sv) {
    MailSettings s;
    s.host = sv.smtpserver.trimmed();
    s.sender = sv.smtpname.trimmed();
    s.user = sv.smtpuser.trimmed();
    bool ok = false;
    const int port = sv.smtpport.trimmed().toInt(&ok);
    // Text that is no number, and numbers outside 1 to 65535 such as 70000, all read as 0, the
    // standard port.
    s.port = ok && port > 0 && port < 65536 ? port : 0;
    // A word the program does not know keeps the safe choice.
    s.security = MailSecurityText::parse(sv.smtpsecurity).value_or(MailSecurity::StartTls);
    return s;
}

// The timeout is neither read nor written here, so it keeps its default unless a caller sets it.
void MailSettings::storeIn(SharedValues &sv) const {
    sv.smtpserver = host;
    sv.smtpname = sender;
    sv.smtpuser = user;
    // Port 0 is stored as an empty text, which fromShared reads back as 0; the port then still
    // follows a later change of the security.
    sv.smtpport = port > 0 ? QString::number(port) : QString();
    sv.smtpsecurity = MailSecurityText::of(security);
}

int MailSettings::effectivePort() const {
    if (port > 0)
        return port;
    switch (security) {
    case MailSecurity::None:
        return 25;
    case MailSecurity::StartTls:
        return 587;
    case MailSecurity::Tls:
        return 465;
    }
    return 25;
}

QString MailSettings::serverText() const {
    // An IPv6 address needs brackets to keep its colons apart from the port's: "::1" with STARTTLS
    // gives "[::1]:587". PasswordStore files passwords under this text, so a change of its form
    // would leave stored ones unfound.
    const QString shownHost = host.contains(u':') ? QStringLiteral("[%1]").arg(host) : host;
    return QStringLiteral("%1:%2").arg(shownHost).arg(effectivePort());
}

QString MailSettings::url() const {
    return (security == MailSecurity::Tls ? QStringLiteral("smtps://")
                                          : QStringLiteral("smtp://")) +
           serverText();
}

QString MailSettings::problem() const {
    if (host.isEmpty())
        return QStringLiteral("No mail server is set: enter it in the mail settings.");
    // isLetterOrNumber takes letters of every script, hence the further limit to ASCII; the colon
    // is there for IPv6 addresses.
    for (const QChar c : host) {
        if (!(c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u':' || c == u'_') ||
            c.unicode() > 127)
            return QStringLiteral("The mail server \"%1\" is not a host name or an IP address.")
                .arg(host);
    }
    const EmailAddress::Check from = EmailAddress::check(sender);
    if (!from.ok())
        return QStringLiteral("The sender's address in the mail settings is not usable: %1")
            .arg(from.problem);
    // A password goes only over an encrypted connection, or to this machine itself.
    const bool loopback = host.compare(u"localhost", Qt::CaseInsensitive) == 0 ||
                          host.startsWith(u"127.") || host == u"::1";
    if (!user.isEmpty() && security == MailSecurity::None && !loopback)
        return QStringLiteral("A password is sent only over an encrypted connection: choose "
                              "STARTTLS or TLS in the mail settings, or leave the user name "
                              "empty for a server that takes mail without a login.");
    // Codes below 32 include CR and LF, which end a command line in SMTP.
    for (const QChar c : user) {
        if (c.unicode() < 32)
            return QStringLiteral("The user name in the mail settings holds a control character.");
    }
    return {};
}
