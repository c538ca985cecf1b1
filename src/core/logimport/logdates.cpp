/*
 * Turns date texts and spreadsheet day numbers into QDate values. parse first cuts off a time of
 * day and then tries one pattern after another, from day number and year-first date to month names
 * and plain numbers; a text that fits a shape but names no real day is refused there and not tried
 * further. guess picks the Format for parse from sample texts, and name and fromName carry that
 * choice to text and back.
 */
#include "core/logimport/logdates.h"

#include "base/dates.h"

#include <QRegularExpression>
#include <cmath>

namespace LogDates {

namespace {
// A date, then perhaps a time of day: "15/03/2023 10:30", "2023-03-15T10:30:00".
QString withoutTime(const QString &text) {
    static const QRegularExpression time(
        QStringLiteral("(?:[T ]+\\d{1,2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?\\s*(?:[AaPp][Mm])?"
                       "(?:Z|[+-]\\d{2}:?\\d{2})?)$"));
    QString t = text.trimmed();
    // The pattern is anchored at the end and needs a colon, so the fraction of a day number such
    // as 45000.5 is left alone.
    t.remove(time);
    return t.trimmed();
}

int monthOfName(const QString &word) {
    static const char *const names[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
    const QString lower = word.toLower();
    if (lower.size() < 3)
        return 0;
    for (int m = 0; m < 12; ++m) {
        // The first three letters decide, so "Sept" and "September" both give 9.
        if (lower.startsWith(QLatin1StringView(names[m])))
            return m + 1;
    }
    // Zero is no month, so the QDate built from it is invalid and parse refuses the text.
    return 0;
}

int yearOf(const QString &digits) {
    const int y = digits.toInt();
    // Two digits span 1960 to 2059: 60 gives 1960 and 59 gives 2059.
    if (digits.size() <= 2)
        return y >= 60 ? 1900 + y : 2000 + y;
    return y;
}
} // namespace

QString name(Format format) {
    switch (format) {
    case Format::DayMonthYear:
        return QStringLiteral("dd/mm/yyyy");
    case Format::MonthDayYear:
        return QStringLiteral("mm/dd/yyyy");
    case Format::Iso:
        break;
    }
    return QStringLiteral("iso");
}

std::optional<Format> fromName(const QString &text) {
    const QString n = text.trimmed().toLower();
    for (Format f : {Format::DayMonthYear, Format::MonthDayYear, Format::Iso}) {
        if (n == name(f))
            return f;
    }
    if (n == u"yyyy-mm-dd")
        return Format::Iso;
    return std::nullopt;
}

QString caption(Format format) {
    switch (format) {
    case Format::DayMonthYear:
        return QStringLiteral("Day/Month/Year");
    case Format::MonthDayYear:
        return QStringLiteral("Month/Day/Year");
    case Format::Iso:
        break;
    }
    return QStringLiteral("Year-Month-Day (ISO)");
}

std::optional<QDate> fromSerial(double serial, bool date1904) {
    // This comes before the cast, since turning a NaN or a value beyond qint64 into an integer is
    // undefined.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958465.0)
        return std::nullopt;
    const qint64 day = qint64(std::floor(serial));
    QDate date;
    if (date1904) {
        date = QDate(1904, 1, 1).addDays(day);
    } else {
        if (day < 1 || day == 60)
            return std::nullopt; // day 0 and 29 February 1900 are no dates
        // Day 59 is 28 February from the first base, and day 61 is 1 March from the second, so no
        // date is lost around the gap.
        date = day < 60 ? QDate(1899, 12, 31).addDays(day) : QDate(1899, 12, 30).addDays(day);
    }
    if (!date.isValid() || date.year() < 1900 || date.year() > 9999)
        return std::nullopt;
    return date;
}

std::optional<QDate> parse(const QString &text, Format format) {
    const QString t = withoutTime(text);
    if (t.isEmpty())
        return QDate();
    static const QRegularExpression serial(QStringLiteral("^\\d{1,5}(?:\\.\\d+)?$"));
    // The 1900 system is assumed here; a caller with 1904 day numbers has to use fromSerial
    // itself. 45000.5 gives 15 March 2023.
    if (serial.match(t).hasMatch())
        return fromSerial(t.toDouble());

    static const QRegularExpression iso(QStringLiteral("^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})$"));
    if (const QRegularExpressionMatch m = iso.match(t); m.hasMatch()) {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
    }
    // Eight digits in a row are read only in this format; the day number pattern stops at five, so
    // it has not taken them.
    if (format == Format::Iso) {
        static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
        if (const QRegularExpressionMatch m = compact.match(t); m.hasMatch()) {
            const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
            return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
        }
        return std::nullopt;
    }
    // A month written as a name: "15-Mar-2023", "15 March 2023", "March 15, 2023".
    static const QRegularExpression named(
        QStringLiteral("^(\\d{1,2})[-/. ]+([A-Za-z]{3,})\\.?[-/., ]+(\\d{2}|\\d{4})$"));
    static const QRegularExpression namedFirst(
        QStringLiteral("^([A-Za-z]{3,})\\.?[-/. ]+(\\d{1,2}),?[-/. ]+(\\d{2}|\\d{4})$"));
    if (const QRegularExpressionMatch m = named.match(t); m.hasMatch()) {
        const QDate d(yearOf(m.captured(3)), monthOfName(m.captured(2)), m.captured(1).toInt());
        return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
    }
    if (const QRegularExpressionMatch m = namedFirst.match(t); m.hasMatch()) {
        const QDate d(yearOf(m.captured(3)), monthOfName(m.captured(1)), m.captured(2).toInt());
        return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
    }
    static const QRegularExpression numeric(
        QStringLiteral("^\\d{1,2}\\s*[-/.]\\s*\\d{1,2}\\s*[-/.]\\s*(?:\\d{2}|\\d{4})$"));
    if (!numeric.match(t).hasMatch())
        return std::nullopt;
    std::optional<QDate> d = Dates::parse(t, format == Format::MonthDayYear);
    // A null date means an empty text to the caller, so one coming back from here is turned into
    // no value.
    if (d && d->isNull())
        return std::nullopt;
    return d;
}

Format guess(const QStringList &texts, Format fallback) {
    static const QRegularExpression parts(QStringLiteral("^(\\d{1,2})[-/.](\\d{1,2})[-/.]\\d"));
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{1,2}-\\d{1,2}"));
    bool anyIso = false;
    bool anyOther = false;
    for (const QString &text : texts) {
        const QString t = text.trimmed();
        if (iso.match(t).hasMatch()) {
            anyIso = true;
            continue;
        }
        const QRegularExpressionMatch m = parts.match(t);
        if (!m.hasMatch())
            continue;
        anyOther = true;
        // The first text that settles the order ends the search: 15/03/2023 means day first,
        // 03/15/2023 month first. 03/04/2023 settles nothing but still rules out Iso.
        if (m.captured(1).toInt() > 12)
            return Format::DayMonthYear;
        if (m.captured(2).toInt() > 12)
            return Format::MonthDayYear;
    }
    if (anyIso && !anyOther)
        return Format::Iso;
    return fallback;
}

} // namespace LogDates
