#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// iCalendar texts for the tests, with CRLF line endings as calendar programs write them.
namespace IcsFixtures {

// Lines joined with CRLF, a CRLF after the last.
inline QByteArray crlf(const QStringList &lines) {
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

// A calendar around the given lines (events, time zones, calendar properties).
inline QByteArray calendar(const QStringList &inside) {
    QStringList lines{QStringLiteral("BEGIN:VCALENDAR"), QStringLiteral("VERSION:2.0"),
                      QStringLiteral("PRODID:-//Test//Holidays//EN")};
    lines << inside << QStringLiteral("END:VCALENDAR");
    return crlf(lines);
}

// One event with the given properties (DTSTART, RRULE, ...) and a summary.
inline QStringList vevent(const QString &summary, const QStringList &properties,
                          const QString &uid = {}) {
    QStringList lines{QStringLiteral("BEGIN:VEVENT"),
                      QStringLiteral("UID:%1").arg(uid.isEmpty() ? summary + "@test" : uid),
                      QStringLiteral("DTSTAMP:20240101T000000Z"),
                      QStringLiteral("SUMMARY:%1").arg(summary)};
    lines << properties << QStringLiteral("END:VEVENT");
    return lines;
}

// The shape of the public holiday files that governments and calendar services publish: all-day
// events with VALUE=DATE (each year's dates spelled out, DTEND the day after), a folded
// description, yearly rules, a VTIMEZONE with a timed event, a multi-day closure.
inline QByteArray publicHolidays() {
    QStringList inside{
        QStringLiteral("CALSCALE:GREGORIAN"), QStringLiteral("METHOD:PUBLISH"),
        QStringLiteral("X-WR-CALNAME:Bank holidays"),
        // Europe/Berlin, the standard and daylight rules as calendar programs write them.
        QStringLiteral("BEGIN:VTIMEZONE"), QStringLiteral("TZID:Europe/Berlin"),
        QStringLiteral("BEGIN:DAYLIGHT"), QStringLiteral("TZOFFSETFROM:+0100"),
        QStringLiteral("TZOFFSETTO:+0200"), QStringLiteral("TZNAME:CEST"),
        QStringLiteral("DTSTART:19700329T020000"),
        QStringLiteral("RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU"), QStringLiteral("END:DAYLIGHT"),
        QStringLiteral("BEGIN:STANDARD"), QStringLiteral("TZOFFSETFROM:+0200"),
        QStringLiteral("TZOFFSETTO:+0100"), QStringLiteral("TZNAME:CET"),
        QStringLiteral("DTSTART:19701025T030000"),
        QStringLiteral("RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU"), QStringLiteral("END:STANDARD"),
        QStringLiteral("END:VTIMEZONE")};
    inside << vevent(QStringLiteral("Good Friday"),
                     {QStringLiteral("DTSTART;VALUE=DATE:20250418"),
                      QStringLiteral("DTEND;VALUE=DATE:20250419"),
                      QStringLiteral("DESCRIPTION:A bank holiday in England and Wales. This "
                                     "description is long enough"),
                      QStringLiteral("  to be folded over two lines as such files are."),
                      QStringLiteral("TRANSP:TRANSPARENT"), QStringLiteral("SEQUENCE:0")});
    inside << vevent(QStringLiteral("Easter Monday"),
                     {QStringLiteral("DTSTART;VALUE=DATE:20250421"),
                      QStringLiteral("DTEND;VALUE=DATE:20250422")});
    inside << vevent(
        QStringLiteral("Christmas Day"),
        {QStringLiteral("DTSTART;VALUE=DATE:20201225"), QStringLiteral("RRULE:FREQ=YEARLY")});
    inside << vevent(QStringLiteral("Spring bank holiday"),
                     {QStringLiteral("DTSTART;VALUE=DATE:20240527"),
                      QStringLiteral("DTEND;VALUE=DATE:20240528"),
                      QStringLiteral("RRULE:FREQ=YEARLY;BYMONTH=5;BYDAY=-1MO")});
    // Half past midnight in Berlin is still the evening before in UTC.
    inside << vevent(QStringLiteral("Neujahr"),
                     {QStringLiteral("DTSTART;TZID=Europe/Berlin:20260101T003000"),
                      QStringLiteral("DTEND;TZID=Europe/Berlin:20260101T235900")});
    inside << vevent(QStringLiteral("Site closed"), {QStringLiteral("DTSTART;VALUE=DATE:20251229"),
                                                     QStringLiteral("DTEND;VALUE=DATE:20260101")});
    return calendar(inside);
}

} // namespace IcsFixtures
