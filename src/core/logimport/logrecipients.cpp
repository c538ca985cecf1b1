/*
 * Reads a log's recipient cells and comment cells into one list of recipients, each known by its
 * level and reference. The two functions share that list and run in order: addNamed puts in the
 * recipients, then addComments hands comment lines to them. With the order reversed, loose
 * comments would find no recipient on the level and come back to the caller.
 */
#include "core/logimport/logrecipients.h"

#include "base/text.h"

#include <QRegularExpression>

namespace LogRecipients {

void addNamed(QList<LogRecipient> &to, const QString &text, const QString &level,
              LogCompanies &companies, qint64 row, QStringList *notes) {
    static const QRegularExpression separators(QStringLiteral("[\\n;]"));
    static const QRegularExpression dealtMark(QStringLiteral("\\s*\\((dealt with|d/w)\\)\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption);
    for (QString piece : text.split(separators, Qt::SkipEmptyParts)) {
        piece = piece.trimmed();
        bool dealt = false;
        if (piece.startsWith(u'*')) {
            dealt = true;
            piece = piece.mid(1).trimmed();
        }
        if (const QRegularExpressionMatch m = dealtMark.match(piece); m.hasMatch()) {
            dealt = true;
            piece = piece.left(m.capturedStart()).trimmed();
        }
        // "REF - Name" as the register lists its recipients with their names.
        const qsizetype dash = piece.indexOf(QStringLiteral(" - "));
        // "AB - Smith" becomes "AB" only when AB is a stored reference. A company name that itself
        // holds " - " stays whole for the search by name.
        if (dash > 0 && companies.isStoredRef(upperCase(piece.left(dash).trimmed())))
            piece = piece.left(dash).trimmed();
        const std::optional<LogCompanies::Found> c = companies.find(piece, {}, row, notes);
        if (!c)
            continue;
        bool twice = false;
        for (const LogRecipient &r : to)
            twice = twice || (r.level == level && r.ref == c->ref);
        if (!twice)
            to << LogRecipient{level, c->ref, dealt, {}};
    }
}

QString addComments(QList<LogRecipient> &to, const QString &text, const QString &level) {
    static const QRegularExpression entry(QStringLiteral("^(\\S{1,8})( \\(Dealt With\\))? :\\s*$"));
    // A match on the wanted level wins even when the other level's comes earlier in the list.
    // Gives -1 when neither level has the reference.
    const auto indexOf = [&](const QString &ref) {
        qsizetype other = -1;
        for (qsizetype i = 0; i < to.size(); ++i) {
            if (to.at(i).ref == ref && to.at(i).level == level)
                return i;
            if (to.at(i).ref == ref && other < 0)
                other = i;
        }
        return other;
    };
    // While the comments are empty a line replaces them, so leading blank lines vanish and later
    // ones stay.
    const auto append = [](QString &comments, const QString &line) {
        comments = comments.isEmpty() ? line : comments + u'\n' + line;
    };
    // An index, not a pointer, since adding a recipient below may move the list's elements.
    qsizetype current = -1;
    QStringList loose;
    for (const QString &line : text.split(u'\n')) {
        if (const QRegularExpressionMatch m = entry.match(line); m.hasMatch()) {
            const QString ref = upperCase(m.captured(1));
            current = indexOf(ref);
            if (current < 0) {
                to << LogRecipient{level, ref, !m.captured(2).isEmpty(), {}};
                current = to.size() - 1;
            }
            continue;
        }
        if (current >= 0)
            append(to[current].comments, line);
        else
            loose << line;
    }
    for (LogRecipient &r : to)
        r.comments = withoutTrailingWhiteSpace(r.comments);
    const QString rest = withoutTrailingWhiteSpace(loose.join(u'\n'));
    if (rest.trimmed().isEmpty())
        return {};
    // Runs after the recipients' own lines are in, so loose text lands below them.
    for (LogRecipient &r : to) {
        if (r.level == level) {
            append(r.comments, rest);
            return {};
        }
    }
    return rest;
}

} // namespace LogRecipients
