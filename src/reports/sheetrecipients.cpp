/*
 * Loads one sheet's recipients into a list from which the printed texts are built, so read() must
 * come before action() and remarks(), and each read() replaces the previous sheet's list. The
 * statement is prepared once and only rebound for each sheet. Rows with a blank NAMEREF stay in
 * the list but are left out of both texts.
 */
#include "reports/sheetrecipients.h"

#include "base/text.h"
#include "core/queries/querystatus.h"
#include "storage/memotext.h"
#include "storage/schema.h"

namespace {

const QString crlf = QStringLiteral("\r\n");

bool onlyWhiteSpace(const QString &text) {
    return text.trimmed().isEmpty();
}

} // namespace

// COMMENTS is added as the last column, so the column numbers 0 to 2 used in read() hold with or
// without it.
SheetRecipients::SheetRecipients(Database &db, bool withComments)
    : m_statement(db.prepare(QStringLiteral("SELECT LEVEL, NAMEREF, DEALTWITH%1 FROM POPTQACT "
                                            "WHERE TYPE = ? AND MADEBY = ? AND QUERYNO = ? "
                                            "ORDER BY LEVEL, NAMEREF")
                                 .arg(withComments ? QStringLiteral(", COMMENTS") : QString())))
    , m_withComments(withComments) {}

void SheetRecipients::read(const QString &type, const QString &madeby, const QString &queryno) {
    m_recipients.clear();
    m_statement.reset();
    m_statement.bindAll({padded(type, Schema::typeCodeWidth),
                         padded(madeby, Schema::companyRefWidth),
                         padded(queryno, Schema::queryNoWidth)});
    while (m_statement.step()) {
        Recipient r;
        r.level = padded(m_statement.text(0), 1);
        r.nameref = padded(m_statement.text(1), Schema::companyRefWidth);
        r.dealtWith = m_statement.integer(2) != 0;
        // Without comments the statement has no column 3; the field then stays empty and remarks()
        // returns an empty text.
        if (m_withComments)
            r.comments = m_statement.text(3);
        m_recipients.append(r);
    }
}

QString SheetRecipients::action(const QString &level) const {
    QString text;
    for (const Recipient &r : m_recipients) {
        if (!QueryStatus::levelMatches(r.level, level) || onlyWhiteSpace(r.nameref))
            continue;
        if (!text.isEmpty())
            text += crlf;
        // The blank in place of the star keeps the names aligned from line to line.
        text += (r.dealtWith ? u'*' : u' ');
        text += r.nameref;
    }
    return text;
}

QString SheetRecipients::remarks() const {
    QStringList entries;
    for (const Recipient &r : m_recipients) {
        if (onlyWhiteSpace(r.nameref) || onlyWhiteSpace(r.comments))
            continue;
        entries << r.nameref + (r.dealtWith ? QStringLiteral(" (Dealt With)") : QString()) +
                       QStringLiteral(" : ") + crlf + uncodeText(r.comments);
    }
    return entries.join(crlf);
}
