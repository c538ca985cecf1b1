#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

// The days off that an iCalendar file (RFC 5545) names, as a holiday calendar means them: every
// event is a day off on each day it touches.
//
// - An all-day event (DTSTART;VALUE=DATE) covers its dates up to DTEND, which is exclusive (one
//   day without DTEND or DURATION).
// - A timed event counts on its local date: a time with a TZID on the date it has in that zone,
//   a floating time as written, a UTC time on its date in `utcShownIn` (the calendar's own
//   X-WR-TIMEZONE when it names a known zone). It covers every date up to the one it ends on,
//   that date left out when the event ends at midnight.
// - A yearly repeat (RRULE FREQ=YEARLY, with its RDATE and EXDATE dates and the instances that
//   RECURRENCE-ID events move) is expanded over the years given; other repeats are left out,
//   since a day off every week or month is no holiday.
// - Cancelled events, events without a start that can be read and events of more than a year
//   are left out. Each event left out is noted with the reason.
namespace IcsHolidays {

struct Day {
    QDate date;
    QString name; // SUMMARY, trimmed
};

struct Options {
    int firstYear = 0; // yearly repeats are expanded over these years, both included
    int lastYear = 0;
    QTimeZone utcShownIn = QTimeZone::systemTimeZone();
    // More distinct dates than this refuse the file: no holiday calendar names so many.
    int maxDates = 20000;
};

struct Reading {
    // What is wrong with the file as a whole; the days are empty then.
    QString problem;
    QList<Day> days; // by event in file order, each event's days in date order
    QStringList notes;
    int eventCount = 0;
    bool ok() const { return problem.isEmpty(); }
};

// A file larger than this is refused before it is read.
inline constexpr qint64 maxFileBytes = 32 * 1024 * 1024;

// Reads the file at `path`; `shownName` names it in the problem texts.
Reading readFile(const QString &path, const Options &options);
// Reads iCalendar text; `shownName` names it in the problem texts.
Reading read(const QByteArray &content, const QString &shownName, const Options &options);

} // namespace IcsHolidays
