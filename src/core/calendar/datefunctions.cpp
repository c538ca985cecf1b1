/*
 * Works out due dates, week and month starts, date texts, double clicks and text matches for
 * callers that pass in what is needed. The "last" functions find the start of the current period,
 * step back one day and find the start of the period that day is in. No state is kept here; the
 * time of the previous click belongs to the caller.
 */
#include "core/calendar/datefunctions.h"

#include "base/text.h"
#include "core/calendar/workingcalendar.h"

namespace {

constexpr qint64 tenthsPerDay = 24 * 60 * 60 * 10;
constexpr qint64 doubleClickTenths = 5;

const char *const monthNames[12] = {"January",   "February", "March",    "April",
                                    "May",       "June",     "July",     "August",
                                    "September", "October",  "November", "December"};

} // namespace

QString latedays(const WorkingCalendar &calendar, int daysAllowed, const QDate &received,
                 const QDate &issued, const QDate &today) {
    const QDate actual = issued.isValid() ? issued : today;
    // An empty due date makes any actual date late, so workdays below can be given an empty first
    // date.
    const QDate due = calendar.getDate(received, daysAllowed);
    // The empty date sorts before every date.
    const bool late = actual.isValid() && (!due.isValid() || actual > due);
    if (!late)
        return QString();
    return QStringLiteral("%1 Days").arg(calendar.workdays(due, actual), 3);
}

bool betweendates(const QDate &date, const QDate &from, const QDate &to) {
    if (!date.isValid())
        return true;
    return (!from.isValid() || from <= date) && (!to.isValid() || to >= date);
}

QDate firstDay(const QDate &date) {
    if (!date.isValid())
        return {};
    return QDate(date.year(), date.month(), 1);
}

QDate prevMonday(const QDate &date) {
    if (!date.isValid())
        return {};
    // Monday (1) moves by 0 days, Sunday (7) by -6.
    return date.addDays(1 - date.dayOfWeek());
}

QDate lastMonday(const QDate &date) {
    if (!date.isValid())
        return {};
    // From Wednesday 10 March 2004 this goes to Monday the 8th, Sunday the 7th and then Monday the
    // 1st.
    return prevMonday(prevMonday(date).addDays(-1));
}

QDate prevMonth(const QDate &date) {
    return firstDay(date);
}

QDate lastMonth(const QDate &date) {
    if (!date.isValid())
        return {};
    // Stepping back from the first day needs no month lengths: 31 March becomes 1 March, the last
    // of February, then 1 February.
    return prevMonth(prevMonth(date).addDays(-1));
}

QString dtol(const QDate &date, const QString &emptyText) {
    QString text;
    if (date.isValid()) {
        text = QStringLiteral("%1 %2 %3")
                   .arg(date.day(), 2, 10, QLatin1Char('0'))
                   .arg(QLatin1StringView(monthNames[date.month() - 1]))
                   .arg(date.year(), 4, 10, QLatin1Char('0'));
    } else {
        text = emptyText;
    }
    // The longest date, such as "05 September 2004", has exactly 17 characters, so the cut only
    // ever shortens a longer emptyText or year.
    return text.leftJustified(17, QLatin1Char(' '), true);
}

QDate btod(const QString &text) {
    bool dayOk = false;
    bool monthOk = false;
    bool yearOk = false;
    const int day = text.mid(0, 2).toInt(&dayOk);
    const int month = text.mid(3, 2).toInt(&monthOk);
    const int year = text.right(4).toInt(&yearOk);
    // The separators are not looked at. The length check turns away texts such as "01/022004",
    // whose three numbers would all be readable.
    if (!dayOk || !monthOk || !yearOk || text.size() < 10)
        return {};
    const QDate date(year, month, day);
    return date.isValid() ? date : QDate();
}

qint64 tenthsSinceMidnight(const QTime &time) {
    return time.isValid() ? time.msecsSinceStartOfDay() / 100 : 0;
}

bool dblclick(qint64 &lastclickt, qint64 nowTenths) {
    // The remainder of a negative number is negative in C++, hence the correction below. A click
    // at 863998 followed by one at 1 gives -863997, then 3 tenths, which is a double click.
    qint64 elapsed = (nowTenths - lastclickt) % tenthsPerDay;
    if (elapsed < 0)
        elapsed += tenthsPerDay;
    lastclickt = nowTenths;
    return elapsed < doubleClickTenths;
}

QString justPast(const QString &text) {
    if (text.isEmpty())
        return text;
    qsizetype last = text.size() - 1;
    // A character beyond U+FFFF takes two QChars. Both halves are joined before counting up, as
    // raising the low half alone could leave a broken pair.
    char32_t code = text.at(last).unicode();
    if (QChar::isLowSurrogate(code) && last > 0 && text.at(last - 1).isHighSurrogate()) {
        --last;
        code = QChar::surrogateToUcs4(text.at(last), text.at(last + 1));
    }
    ++code;
    if (code >= 0xD800 && code <= 0xDFFF)
        code = 0xE000; // surrogate codes are no characters of their own
    // The very last code point has no successor, so the text comes back unchanged.
    if (code > QChar::LastValidCodePoint)
        return text;
    return text.left(last) + QString::fromUcs4(&code, 1);
}

bool worksOut(int option, const QString &target, const QString &searched) {
    if (target.isEmpty())
        return true;
    switch (option) {
    case 1:
        return searched.startsWith(target, Qt::CaseInsensitive);
    case 2:
        // Only the searched text loses its trailing blanks, so a target that itself ends in a
        // blank finds nothing here.
        return withoutTrailingBlanks(searched).endsWith(target, Qt::CaseInsensitive);
    default:
        return searched.contains(target, Qt::CaseInsensitive);
    }
}
