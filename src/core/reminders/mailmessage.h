#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// One plain-text e-mail message in the Internet Message Format: UTF-8 throughout, header texts
// that are not plain ASCII as encoded words, the body quoted-printable, lines ended by CR LF
// and none longer than 78 characters.
struct MailMessage {
    QString fromName;
    QString fromAddress;
    QString toName;
    QString toAddress;
    QString subject;
    // Lines may end in LF or CR LF.
    QString body;
    QDateTime date;
    // Without the angle brackets; made from the date and the sender's domain when empty.
    QString messageId;

    QByteArray toRfc5322() const;
};

namespace MailText {
// A header text as it may stand in a header: as it is when it is printable ASCII, else as
// "=?UTF-8?B?...?=" words of at most 75 characters, joined by CR LF and a blank.
QByteArray encodedWords(const QString &text);
// The display name and address of a mailbox ("Name <a@b.c>", or only the address).
QByteArray mailbox(const QString &name, const QString &address);
// The body in quoted-printable, CR LF line ends, soft breaks before 76 characters.
QByteArray quotedPrintable(const QString &text);
// "Tue, 04 Mar 2025 09:05:00 +0100": English names whatever the locale.
QByteArray dateText(const QDateTime &date);
// A new identifier "{time}.{random}@{domain}".
QString newMessageId(const QString &senderAddress, const QDateTime &date);
} // namespace MailText
