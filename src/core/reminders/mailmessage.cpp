/*
 * Turns one MailMessage into the bytes of a complete e-mail. toRfc5322 writes the header lines one
 * after another, then an empty line and the body, and leaves the wording of each part to the
 * helpers in MailText. Names and subjects are first brought to one line, then written plain,
 * quoted or as encoded words, depending on their characters and length. The body takes another
 * path: its line ends are made uniform and each line is encoded and broken by itself. Nothing is
 * kept between calls.
 */
#include "core/reminders/mailmessage.h"

#include <QRandomGenerator>
#include <QTimeZone>

namespace MailText {

namespace {

// Takes the codes 32 (blank) to 126 (tilde); an empty text passes too.
bool printableAscii(const QString &text) {
    for (const QChar c : text)
        if (c.unicode() < 32 || c.unicode() > 126)
            return false;
    return true;
}

// Characters that may stand in a display name without quotes (atext and blanks).
bool plainPhrase(const QString &text) {
    // mailbox asks this only after printableAscii has passed, so control characters and letters
    // beyond ASCII need no test here.
    static const QString specials = QStringLiteral("()<>[]:;@\\,.\"");
    for (const QChar c : text)
        if (specials.contains(c))
            return false;
    return true;
}

// Line breaks and other control characters never reach a header.
QString oneLine(const QString &text) {
    QString line;
    line.reserve(text.size());
    // A control character becomes a blank instead of vanishing, so that words on two lines stay
    // apart; simplified() then merges the blanks: "A", CR LF, "B" comes out as "A B".
    for (const QChar c : text)
        line += c.unicode() < 32 || c.unicode() == 127 ? QChar(u' ') : c;
    return line.simplified();
}

} // namespace

QByteArray encodedWords(const QString &raw) {
    const QString text = oneLine(raw);
    // Length counts as well as the characters: an ASCII text of 71 characters is also written as
    // encoded words, because those can be folded over several lines.
    if (printableAscii(text) && text.size() <= 70)
        return text.toLatin1();
    // 39 bytes of UTF-8 make 52 characters of base64: a word of 64 characters, so that the
    // first one fits beside the longest header name used here.
    constexpr qsizetype chunkBytes = 39;
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate and the unit after it are converted together: either half alone has no
        // valid UTF-8 form.
        qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = text.mid(i, length).toUtf8();
        i += length - 1;
        // The word is closed before the character that would pass the limit, so no character is
        // split between two words. With 38 bytes in the chunk, a two-byte letter such as é opens
        // the next one.
        if (chunk.size() + bytes.size() > chunkBytes) {
            words << chunk;
            chunk.clear();
        }
        chunk += bytes;
    }
    if (!chunk.isEmpty())
        words << chunk;
    QByteArray result;
    for (const QByteArray &word : words) {
        // A reader drops the line break and blank between two neighbouring encoded words, so the
        // decoded text joins without a gap.
        if (!result.isEmpty())
            result += "\r\n ";
        result += "=?UTF-8?B?" + word.toBase64() + "?=";
    }
    return result;
}

QByteArray mailbox(const QString &rawName, const QString &address) {
    const QString name = oneLine(rawName);
    if (name.isEmpty())
        return address.toLatin1();
    QByteArray phrase;
    // Three forms are possible: Abc Ltd stays as it is, "Abc, Ltd." is quoted because of its comma
    // and dot, and a name with other letters or over 60 characters becomes encoded words. When
    // quoting, backslashes are doubled before the quotes are escaped; the other way round, the
    // backslashes added for the quotes would be doubled too.
    if (printableAscii(name) && name.size() <= 60)
        phrase = plainPhrase(name) ? name.toLatin1()
                                   : '"' +
                                         QString(name)
                                             .replace(u'\\', QStringLiteral("\\\\"))
                                             .replace(u'"', QStringLiteral("\\\""))
                                             .toLatin1() +
                                         '"';
    else
        phrase = encodedWords(name);
    // The address goes on a line of its own when it would make the phrase's last line long.
    const qsizetype lastLine = phrase.size() - (phrase.lastIndexOf('\n') + 1);
    const QByteArray angle = '<' + address.toLatin1() + '>';
    // A phrase without a line break counts in full, since lastIndexOf then gives -1 and the start
    // becomes 0. A last line of 30 characters and an angle part of 40 make 70, so the address is
    // folded; 20 and 40 stay on one line.
    return phrase + (lastLine + angle.size() > 66 ? "\r\n " : " ") + angle;
}

QByteArray quotedPrintable(const QString &text) {
    QString normal = text;
    // CR LF must be replaced before a lone CR, or each CR LF would turn into two line breaks.
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normal.replace(u'\r', u'\n');
    const QList<QByteArray> lines = normal.toUtf8().split('\n');
    QByteArray out;
    static const char hex[] = "0123456789ABCDEF";
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QByteArray &line = lines.at(n);
        QByteArray current;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const auto byte = static_cast<unsigned char>(line.at(i));
            const bool last = i == line.size() - 1;
            QByteArray piece;
            // A blank at a line's end would be lost in transport; a dot opening a line is
            // written encoded so that no mail program takes it for the end of the data.
            const bool encode = byte == '=' || byte > 126 || (byte < 32 && byte != '\t') ||
                                ((byte == ' ' || byte == '\t') && last) ||
                                (byte == '.' && current.isEmpty());
            // The high four bits give the first digit and the low four the second: é, the bytes C3
            // and A9, becomes "=C3=A9".
            if (encode)
                piece = QByteArray("=") + hex[byte >> 4] + hex[byte & 15];
            else
                piece = QByteArray(1, char(byte));
            // A piece goes to the next line whole, so "=C3" is never cut. At most 75 characters
            // and the "=" of the soft break make 76.
            if (current.size() + piece.size() > 75) {
                out += current + "=\r\n";
                current.clear();
            }
            current += piece;
        }
        out += current;
        // Line breaks go between the lines only, as split() gives one part more than there are
        // breaks.
        if (n + 1 < lines.size())
            out += "\r\n";
    }
    // A text ending in a line break has an empty last part, so its CR LF is there already; "a" and
    // "a\n" both come out as "a" with one CR LF, and an empty text as a single CR LF.
    if (!out.endsWith("\r\n"))
        out += "\r\n";
    return out;
}

// The date must be valid, because its day and month pick the names from the tables; toRfc5322 sees
// to that.
QByteArray dateText(const QDateTime &date) {
    static const char *const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate d = date.date();
    const QTime t = date.time();
    const int offset = date.offsetFromUtc() / 60;
    // The sign is written apart from the digits, so hours and minutes are taken from the absolute
    // value: -03:30 is -210 minutes, which gives 3 and 30 and is written "-0330".
    const int absolute = offset < 0 ? -offset : offset;
    return QStringLiteral("%1, %2 %3 %4 %5:%6:%7 %8%9%10")
        .arg(QLatin1String(days[d.dayOfWeek() - 1]))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(months[d.month() - 1]))
        .arg(d.year())
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'))
        .arg(QLatin1Char(offset < 0 ? '-' : '+'))
        .arg(absolute / 60, 2, 10, QLatin1Char('0'))
        .arg(absolute % 60, 2, 10, QLatin1Char('0'))
        .toLatin1();
}

// Milliseconds since 1970 and 64 random bits, padded to 16 hexadecimal digits, keep apart even two
// messages made with the same date. An address without "@" gets a fixed domain.
QString newMessageId(const QString &senderAddress, const QDateTime &date) {
    const qsizetype at = senderAddress.lastIndexOf(u'@');
    const QString domain = at >= 0 ? senderAddress.mid(at + 1) : QStringLiteral("tollivant");
    const quint64 random = QRandomGenerator::system()->generate64();
    return QStringLiteral("%1.%2@%3")
        .arg(date.toMSecsSinceEpoch())
        .arg(random, 16, 16, QLatin1Char('0'))
        .arg(domain);
}

} // namespace MailText

QByteArray MailMessage::toRfc5322() const {
    // One moment serves both the Date header and a newly made identifier.
    const QDateTime when = date.isValid() ? date : QDateTime::currentDateTime();
    const QString id = messageId.isEmpty() ? MailText::newMessageId(fromAddress, when) : messageId;
    QByteArray out;
    out += "Date: " + MailText::dateText(when) + "\r\n";
    out += "From: " + MailText::mailbox(fromName, fromAddress) + "\r\n";
    out += "To: " + MailText::mailbox(toName, toAddress) + "\r\n";
    out += "Subject: " + MailText::encodedWords(subject) + "\r\n";
    out += "Message-ID: <" + id.toLatin1() + ">\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: quoted-printable\r\n";
    // The empty line ends the headers; whatever follows it is body.
    out += "\r\n";
    out += MailText::quotedPrintable(body);
    return out;
}
