#include "core/reminders/emailaddress.h"

#include <QRegularExpression>

namespace EmailAddress {

namespace {

// A dot-atom local part and a domain of letter-digit-hyphen labels with at least one dot: the
// form every mail server takes, with nothing that needs quoting in a header.
bool plainAddress(const QString &text) {
    static const QRegularExpression form(QStringLiteral(
        "^[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*"
        "@([A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?\\.)+[A-Za-z0-9]([A-Za-z0-9-]{0,61}"
        "[A-Za-z0-9])?$"));
    return text.size() <= 254 && text.indexOf(u'@') <= 64 && form.match(text).hasMatch();
}

} // namespace

Check check(const QString &field) {
    Check result;
    const QString text = field.trimmed();
    if (text.isEmpty()) {
        result.problem = QStringLiteral("no e-mail address");
        return result;
    }
    if (text.count(u'@') > 1 || text.contains(u',') || text.contains(u';')) {
        result.problem = QStringLiteral("the e-mail field holds several addresses (\"%1\"); "
                                        "keep one address in it")
                             .arg(text);
        return result;
    }
    QString address = text;
    static const QRegularExpression named(QStringLiteral("^[^<>]*<([^<>]*)>$"));
    if (const QRegularExpressionMatch m = named.match(text); m.hasMatch())
        address = m.captured(1).trimmed();
    if (address.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive))
        address = address.mid(7);
    if (!plainAddress(address)) {
        result.problem = QStringLiteral("\"%1\" is not an e-mail address").arg(text);
        return result;
    }
    result.address = address;
    return result;
}

} // namespace EmailAddress
