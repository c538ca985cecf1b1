/*
 * Reads typed dates and writes them back in the project's day and month order. parse brings the
 * accepted forms to three pieces separated by slashes, checks each piece as digits and leaves the
 * calendar check to QDate.
 */
#include "base/dates.h"

#include <QStringList>

#include <algorithm>

namespace Dates {

namespace {
// The length and digit checks come first, so toInt cannot fail here; an empty piece is refused by
// its length.
std::optional<int> number(const QString &piece, qsizetype minDigits, qsizetype maxDigits) {
    if (piece.size() < minDigits || piece.size() > maxDigits)
        return std::nullopt;
    for (QChar c : piece) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    return piece.toInt();
}
} // namespace

bool isSeparator(QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('.') || c == QLatin1Char('-');
}

std::optional<QDate> parse(const QString &text, bool us) {
    QString compact = text;
    compact.remove(QLatin1Char(' '));
    // This also holds for an empty text, so blank input gives a null date, not the missing value
    // that means an error.
    if (std::all_of(compact.begin(), compact.end(), isSeparator))
        return QDate();

    QString normalised = text;
    normalised.replace(QLatin1Char('.'), QLatin1Char('/'));
    normalised.replace(QLatin1Char('-'), QLatin1Char('/'));
    // Digits only: two for the day, two for the month, then the year.
    if ((compact.size() == 6 || compact.size() == 8) &&
        std::none_of(compact.begin(), compact.end(), isSeparator)) {
        // "311299" becomes "31/12/99".
        normalised = compact.left(2) + QLatin1Char('/') + compact.mid(2, 2) + QLatin1Char('/') +
                     compact.mid(4);
    }
    const QStringList pieces = normalised.split(QLatin1Char('/'));
    if (pieces.size() != 3)
        return std::nullopt;
    const auto first = number(pieces.at(0).trimmed(), 1, 2);
    const auto second = number(pieces.at(1).trimmed(), 1, 2);
    const QString yearText = pieces.at(2).trimmed();
    // A three-digit year fails the second check, which allows two digits at most.
    const auto year = yearText.size() == 4 ? number(yearText, 4, 4) : number(yearText, 1, 2);
    if (!first || !second || !year)
        return std::nullopt;
    int fullYear = *year;
    // The test is on the length, not the value: "59" becomes 2059, but "0059" stays year 59.
    if (yearText.size() <= 2)
        fullYear += fullYear >= 60 ? 1900 : 2000;
    // QDate takes year, month, day: "03/04/2024" is 3 April, or 4 March in US format.
    const QDate date(fullYear, us ? *first : *second, us ? *second : *first);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString text(const QDate &date, bool us) {
    if (!date.isValid())
        return QString();
    return date.toString(us ? QStringLiteral("MM/dd/yyyy") : QStringLiteral("dd/MM/yyyy"));
}

} // namespace Dates
