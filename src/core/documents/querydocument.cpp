/*
 * Puts the values of a sheet into the bookmarked places of an RTF document. fillFile() reads the
 * file and hands its bytes to fill(), which collects the bookmark names, asks value() for the
 * content of each and replaces the text between the start and end marks. value() tries the sheet's
 * own fields before the composed places such as the recipient lists. Nothing is written to disk
 * until the whole document has been filled in memory.
 */
#include "core/documents/querydocument.h"

#include "base/dates.h"
#include "base/text.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

const QString lineBreak = QStringLiteral("\r\n");

// Tries the name as it stands first, then searches for a key that differs only in case. The
// pointer leads into the map and holds only while the map is unchanged; null means no such field,
// which is not the same as an empty value.
template <typename T> const T *findField(const QMap<QString, T> &map, const QString &upperName) {
    const auto exact = map.constFind(upperName);
    if (exact != map.constEnd())
        return &exact.value();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (it.key().toUpper() == upperName)
            return &it.value();
    }
    return nullptr;
}

// Bold and italic are left unset here, whereas the recipient list states both for each run.
RtfFragment plain(const QString &text) {
    return {RtfRun{text, std::nullopt, std::nullopt}};
}

// Adds one to a string of decimal digits.
QString increment(QString digits) {
    // Works from the last digit and carries over nines: "199" becomes "200". When the carry runs
    // off the front a 1 is added, so "99" becomes "100" and an empty string "1".
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits.at(i) != u'9') {
            digits[i] = QChar(digits.at(i).unicode() + 1);
            return digits;
        }
        digits[i] = u'0';
    }
    return u'1' + digits;
}

} // namespace

QString QueryDocument::dateText(const QDate &date, bool usDates) {
    if (!date.isValid())
        return QStringLiteral("  /  /    ");
    return Dates::text(date, usDates);
}

// The nearest whole number, halves away from zero, right-aligned in 10 characters; computed
// on the digits so that no amount loses precision.
QString QueryDocument::wholeNumberText(const QString &decimal) {
    // Sign, whole digits and fraction are captured apart. Text of any other form, such as "1,234",
    // and text without a digit come out as 0.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?\\s*$"));
    const QRegularExpressionMatch match = pattern.match(decimal);
    QString digits = QStringLiteral("0");
    bool negative = false;
    if (match.hasMatch() && !(match.captured(2).isEmpty() && match.captured(3).isEmpty())) {
        negative = match.captured(1) == u"-";
        digits = match.captured(2);
        const QString fraction = match.captured(3);
        // The first decimal decides alone: 1234.50 gives 1235 and 1234.49 gives 1234. The sign is
        // held apart, so -2.5 becomes -3. For ".5" the whole part is empty and increment() makes
        // it "1".
        if (!fraction.isEmpty() && fraction.at(0) >= u'5')
            digits = increment(digits);
        while (digits.size() > 1 && digits.at(0) == u'0')
            digits.remove(0, 1);
        if (digits.isEmpty())
            digits = QStringLiteral("0");
    }
    // An amount such as -0.4 rounds to 0 and must not show as "-0".
    if (digits == u"0")
        negative = false;
    // A number longer than 10 characters is not cut; it makes the text wider.
    return ((negative ? QStringLiteral("-") : QString()) + digits).rightJustified(10, u' ');
}

RtfFragment QueryDocument::recipientList(const QList<QueryDocumentRecipient> &recipients) {
    RtfFragment list = plain(lineBreak);
    for (const QueryDocumentRecipient &recipient : recipients) {
        list.append({withoutTrailingBlanks(recipient.nameRef) + QStringLiteral("\t:\t") +
                         recipient.name.trimmed() + u' ',
                     true, false});
        if (recipient.dealtWith)
            list.append({QStringLiteral("\t(Dealt With)"), true, true});
        list.append({lineBreak, true, false});
        if (!recipient.comments.trimmed().isEmpty())
            list.append({recipient.comments + lineBreak, false, true});
    }
    return list;
}

// An empty optional leaves the place as it is, while a known field with an empty value clears it.
// The order of the tests settles which source wins when a name occurs in more than one.
std::optional<RtfFragment> QueryDocument::value(const QString &bookmark,
                                                const QueryDocumentSheet &sheet) {
    const QString name = bookmark.toUpper();
    if (name == u"QUERYNO")
        return plain(sheet.queryNoPrefix + sheet.queryNo);
    if (const QString *text = findField(sheet.textFields, name))
        return plain(*text);
    if (const QDate *date = findField(sheet.dateFields, name))
        return plain(dateText(*date, sheet.usDates));
    if (const QString *number = findField(sheet.numericFields, name))
        return plain(wholeNumberText(*number));
    if (const QString *memo = findField(sheet.typeMemos, name))
        return plain(*memo);
    if (name == u"ACTIONBY" || name == u"ACTION") {
        const bool actionees = name == u"ACTION";
        QList<QueryDocumentRecipient> level;
        for (const QueryDocumentRecipient &recipient : sheet.recipients) {
            // ACTION takes the recipients of level "A", ACTIONBY those of any other level.
            if ((recipient.level.trimmed() == u"A") == actionees)
                level.append(recipient);
        }
        return recipientList(level);
    }
    if (name == u"PROJECT")
        return plain(sheet.ownCompanyName + lineBreak);
    if (name == u"ADDRESS")
        return plain(sheet.ownCompanyAddress + lineBreak);
    return std::nullopt;
}

QueryDocument::Result QueryDocument::fill(const QByteArray &rtf, const QueryDocumentSheet &sheet) {
    Result result;
    RtfDocument document(rtf);
    if (!document.isValid()) {
        result.error = document.errorString();
        return result;
    }

    // The names are gathered before anything is replaced, so the loop below does not depend on a
    // bookmark list that changes under it. Names beginning with END count as end marks, and a name
    // that occurs twice is handled once.
    QStringList names;
    for (const RtfDocument::Bookmark &bookmark : document.bookmarks()) {
        const QString upper = bookmark.name.toUpper();
        if (!upper.startsWith(u"END") && !names.contains(upper))
            names.append(upper);
    }

    for (const QString &name : std::as_const(names)) {
        const std::optional<RtfFragment> fragment = value(name, sheet);
        if (!fragment)
            continue;
        // Positions are read again for every place: filling one moves those behind it.
        const int start = document.bookmarkStart(name);
        const QString endName = QStringLiteral("END") + name;
        int end = -1;
        for (const RtfDocument::Bookmark &bookmark : document.bookmarks()) {
            // Only an end mark behind the start will do; one that stands earlier in the document
            // is passed over.
            if (bookmark.position > start && bookmark.name.toUpper() == endName) {
                end = bookmark.position;
                break;
            }
        }
        if (start < 0 || end < 0)
            continue;
        // With the start at 10 and the end mark at 15, positions 10 to 13 are replaced and the
        // character at 14 stays.
        if (document.replace(start, end - 1, *fragment))
            result.filled.append(name);
    }
    // Set even when no place was filled; `filled` tells which ones were.
    result.ok = true;
    result.rtf = document.rtf();
    return result;
}

bool QueryDocument::fillFile(const QString &path, const QueryDocumentSheet &sheet, QString *error) {
    const auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return fail(in.errorString());
    const QByteArray content = in.readAll();
    // Closed before the replacement, because Windows may refuse to replace a file that is still
    // open.
    in.close();

    const Result result = fill(content, sheet);
    if (!result.ok)
        return fail(QStringLiteral("%1: %2").arg(path, result.error));

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return fail(out.errorString());
    // A failed write needs no test here: QSaveFile remembers it and commit() then fails, leaving
    // the earlier file in place.
    out.write(result.rtf);
    if (!out.commit())
        return fail(out.errorString());
    return true;
}
