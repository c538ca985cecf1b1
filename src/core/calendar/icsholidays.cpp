/*
 * Reads an iCalendar file into a list of named days off. readFile checks the file and its size and
 * hands the bytes to read, whose Reader checks the frame of the text, parses it and goes through
 * the events of each calendar twice: once to collect the moved instances of repeating events, once
 * to turn events into days. An event that cannot be used becomes a note and the reading goes on,
 * while a problem refuses the whole file. UTC times are shown in one zone before their date is
 * taken, so that starts, exceptions and moved instances can be compared by date.
 */
#include "core/calendar/icsholidays.h"

#include "core/calendar/icalsupport.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <libical/ical.h>

#include <optional>
#include <set>

namespace IcsHolidays {

namespace {

// Iterations of one repeat rule before it is given up: far more than any yearly rule needs to
// reach the last year, so that a rule that never gets there cannot hold the import up.
constexpr int maxRuleSteps = 100000;
// An event longer than this is no holiday.
constexpr int maxEventDays = 366;

// A moment as the event means it: its date and the seconds since that date's midnight.
struct Local {
    QDate date;
    // Needed to tell whether an event ends exactly at midnight.
    int seconds = 0;
};

QString iso(const QDate &date) {
    return date.toString(Qt::ISODate);
}

Local localOf(const icaltimetype &t, const QTimeZone &utcShownIn) {
    const QDate written(t.year, t.month, t.day);
    if (t.is_date)
        return {written, 0};
    const QTime time(t.hour, t.minute, t.second);
    if (icaltime_is_utc(t)) {
        // The change of zone can change the date: 22:00 UTC on 30 April is 1 May in a zone two
        // hours ahead.
        const QDateTime shown = QDateTime(written, time, Qt::UTC).toTimeZone(utcShownIn);
        return {shown.date(), shown.time().msecsSinceStartOfDay() / 1000};
    }
    // A time with a TZID is on its own zone's clock; a floating time on the reader's.
    return {written, time.isValid() ? time.msecsSinceStartOfDay() / 1000 : 0};
}

// The end of an event on the clock of its start.
icaltimetype onClockOf(icaltimetype end, const icaltimetype &start) {
    // Whole dates and floating ends have no zone to convert from, so they stay as written.
    if (end.is_date || start.is_date || !end.zone)
        return end;
    if (icaltime_is_utc(start))
        return icaltime_convert_to_zone(end, icaltimezone_get_utc_timezone());
    // Start and end may carry different zones. Unless both are read on one clock, an end that is
    // midnight for the start's zone would not be seen as midnight. The cast is there because
    // libical takes a non-const zone.
    if (start.zone && start.zone != end.zone)
        return icaltime_convert_to_zone(end, const_cast<icaltimezone *>(start.zone));
    return end;
}

// The days an event covers, counted from its start date.
int spanDays(const icaltimetype &start, const icaltimetype &end, const QTimeZone &utcShownIn) {
    if (icaltime_is_null_time(end))
        return 1;
    const Local from = localOf(start, utcShownIn);
    const Local to = localOf(onClockOf(end, start), utcShownIn);
    if (!from.date.isValid() || !to.date.isValid())
        return 1;
    // The end date of a whole-day event is not part of it: 24 to 26 December covers two days. An
    // end equal to or before the start still gives one day.
    if (start.is_date)
        return int(qMax<qint64>(1, from.date.daysTo(to.date)));
    QDate last = to.date;
    // An end at 00:00 does not touch the day it falls on: 1 May 00:00 to 2 May 00:00 is one day,
    // whereas 1 May 22:00 to 2 May 01:00 is two. The second condition keeps an event that starts
    // and ends at the same midnight from going back a day.
    if (to.seconds == 0 && last > from.date)
        last = last.addDays(-1);
    return int(qMax<qint64>(1, from.date.daysTo(last) + 1));
}

QString summaryOf(icalcomponent *event) {
    const QString name = IcalSupport::text(icalcomponent_get_summary(event)).trimmed();
    return name.isEmpty() ? QStringLiteral("(no name)") : name;
}

QString uidOf(icalcomponent *event) {
    return IcalSupport::text(icalcomponent_get_uid(event));
}

// An unreadable RECURRENCE-ID gives the same result as none, so such an event is treated as an
// ordinary one.
std::optional<icaltimetype> recurrenceIdOf(icalcomponent *event) {
    icalproperty *p = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
    if (!p)
        return std::nullopt;
    const icaltimetype t = icalproperty_get_datetime_with_component(p, event);
    if (icaltime_is_null_time(t))
        return std::nullopt;
    return t;
}

// The zone the calendar shows UTC times in: its X-WR-TIMEZONE when that names a known zone.
QTimeZone shownZoneOf(icalcomponent *calendar, const QTimeZone &fallback) {
    for (icalproperty *p = icalcomponent_get_first_property(calendar, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(calendar, ICAL_X_PROPERTY)) {
        // The name is compared without regard to letter case. A property whose zone is unknown is
        // passed over and the search goes on.
        if (qstricmp(icalproperty_get_x_name(p), "X-WR-TIMEZONE") != 0)
            continue;
        const QTimeZone zone(QByteArray(icalproperty_get_x(p)).trimmed());
        if (zone.isValid())
            return zone;
    }
    return fallback;
}

// Gathers one reading in its members, so an object serves for a single call of read. Within a
// calendar m_moved has to be complete before the first readEvent, because repeatStarts takes those
// dates out.
class Reader {
public:
    Reader(const QString &shownName, const Options &options)
        : m_shownName(shownName)
        , m_options(options) {}

    Reading read(const QByteArray &content);

private:
    void readCalendar(icalcomponent *calendar);
    void readEvent(icalcomponent *event, const QTimeZone &utcShownIn);
    // The start dates of a repeating event in the years taken; a reason when it is left out.
    std::optional<QString> repeatStarts(icalcomponent *event, const icaltimetype &start,
                                        const QTimeZone &utcShownIn, std::set<QDate> &starts);
    void note(const QString &name, const icaltimetype &start, const QString &reason);
    // Both end years are included.
    bool inYears(const QDate &date) const {
        return date.year() >= m_options.firstYear && date.year() <= m_options.lastYear;
    }

    QString m_shownName;
    Options m_options;
    // A problem set here by readEvent ends the walk through the calendar's events.
    Reading m_reading;
    // The instances of repeating events that RECURRENCE-ID events move, by UID.
    QHash<QString, QSet<QDate>> m_moved;
    // Julian day numbers of the days taken, so that events sharing a date count once towards the
    // limit.
    QSet<qint64> m_distinct;
};

Reading Reader::read(const QByteArray &content) {
    // Starts from an empty Reading, so days and notes gathered before the refusal do not reach the
    // caller.
    const auto refuse = [&](const QString &text) {
        Reading r;
        r.problem = text;
        return r;
    };
    QByteArray text = content;
    // A UTF-8 byte order mark would otherwise hide the opening BEGIN:VCALENDAR from the test
    // below.
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    const QByteArray trimmed = text.trimmed();
    // The parser gets a C string and would stop at the first null byte, silently losing the rest,
    // so a text with one is refused.
    if (text.contains('\0') || !trimmed.toUpper().startsWith("BEGIN:VCALENDAR"))
        return refuse(QStringLiteral("The file %1 is not an iCalendar (.ics) file: it does not "
                                     "begin with BEGIN:VCALENDAR.")
                          .arg(m_shownName));
    // Blanks and line breaks after the last line are accepted, since the trimmed copy is tested.
    if (!trimmed.toUpper().endsWith("END:VCALENDAR"))
        return refuse(QStringLiteral("The file %1 does not end with END:VCALENDAR: it may have "
                                     "been cut short. Nothing was read from it.")
                          .arg(m_shownName));

    IcalSupport::keepErrorsNonFatal();
    IcalSupport::Component root(icalparser_parse_string(text.constData()));
    if (!root)
        return refuse(
            QStringLiteral("The file %1 could not be read as an iCalendar file.").arg(m_shownName));

    const icalcomponent_kind kind = icalcomponent_isa(root.get());
    if (kind == ICAL_VCALENDAR_COMPONENT) {
        // A single calendar is the root itself; when the text holds several, libical puts them
        // under an XROOT component, which the next branch walks through.
        readCalendar(root.get());
    } else if (kind == ICAL_XROOT_COMPONENT) {
        for (icalcomponent *c =
                 icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT);
             c; c = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT))
            readCalendar(c);
    } else {
        return refuse(
            QStringLiteral("The file %1 holds no calendar (VCALENDAR).").arg(m_shownName));
    }
    if (!m_reading.ok())
        return refuse(m_reading.problem);
    // The count includes events that were left out, so a file with nothing but unusable events is
    // not refused: it returns its notes and no days.
    if (m_reading.eventCount == 0)
        return refuse(QStringLiteral("The file %1 holds no events: there is nothing to import.")
                          .arg(m_shownName));
    return m_reading;
}

void Reader::readCalendar(icalcomponent *calendar) {
    const QTimeZone utcShownIn = shownZoneOf(calendar, m_options.utcShownIn);
    // A separate first pass, because the event that moves an instance may stand after the
    // repeating event it belongs to. If the instance of 25 December is moved to the 27th, the
    // repeat loses the 25th and the moving event adds the 27th itself.
    for (icalcomponent *e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); e;
         e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        if (const auto moved = recurrenceIdOf(e))
            m_moved[uidOf(e)].insert(localOf(*moved, utcShownIn).date);
    }
    for (icalcomponent *e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); e;
         e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        ++m_reading.eventCount;
        readEvent(e, utcShownIn);
        if (!m_reading.ok())
            return;
    }
}

void Reader::note(const QString &name, const icaltimetype &start, const QString &reason) {
    const QString when =
        icaltime_is_null_time(start)
            ? QString()
            : QStringLiteral(" (%1)").arg(iso(QDate(start.year, start.month, start.day)));
    // The three texts are filled in by one call, so a "%1" inside an event's name is not taken for
    // a place marker. A result reads "Name (2024-05-01): left out, it is cancelled".
    m_reading.notes << QStringLiteral("%1%2: left out, %3").arg(name, when, reason);
}

void Reader::readEvent(icalcomponent *event, const QTimeZone &utcShownIn) {
    const QString name = summaryOf(event);
    const icaltimetype start = icalcomponent_get_dtstart(event);
    // A start can be present and still name an impossible day such as 30 February, which the QDate
    // check catches.
    if (icaltime_is_null_time(start) || !QDate(start.year, start.month, start.day).isValid()) {
        note(name, start, QStringLiteral("it has no start date that can be read"));
        return;
    }
    if (icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED) {
        note(name, start, QStringLiteral("it is cancelled"));
        return;
    }
    // The length is worked out once from the first occurrence and used for all the repeats.
    const int days = spanDays(start, icalcomponent_get_dtend(event), utcShownIn);
    if (days > maxEventDays) {
        note(name, start, QStringLiteral("it lasts %1 days, longer than a year").arg(days));
        return;
    }

    std::set<QDate> starts;
    const bool repeats = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY) ||
                         icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY);
    // An event with a RECURRENCE-ID is one moved instance, so it counts once even if it carries a
    // repeat rule.
    if (repeats && !recurrenceIdOf(event)) {
        if (const auto reason = repeatStarts(event, start, utcShownIn, starts)) {
            note(name, start, *reason);
            return;
        }
    } else {
        // A single event is taken whatever its year; the span of years limits repeats only.
        starts.insert(localOf(start, utcShownIn).date);
    }

    for (const QDate &first : starts) {
        // Two days from 24 December give the 24th and 25th. Only start dates were checked against
        // the years, so a repeat that starts on 31 December of the last year can run into the
        // next.
        for (int i = 0; i < days; ++i) {
            const QDate date = first.addDays(i);
            m_reading.days.append({date, name});
            m_distinct.insert(date.toJulianDay());
        }
    }
    // Checked after each event, so an oversized file is given up early. Exactly maxDates dates are
    // still accepted.
    if (m_distinct.size() > m_options.maxDates)
        m_reading.problem = QStringLiteral("The file %1 names more than %2 days off: that is no "
                                           "holiday calendar, and nothing was imported from it.")
                                .arg(m_shownName, QString::number(m_options.maxDates));
}

// Adds first and removes afterwards: the event's own start, the rule's dates and the RDATEs go in,
// then EXDATEs and moved instances come out. With another order a removed date could be put back
// by a later step.
std::optional<QString> Reader::repeatStarts(icalcomponent *event, const icaltimetype &start,
                                            const QTimeZone &utcShownIn, std::set<QDate> &starts) {
    const auto dateOf = [&](const icaltimetype &t) { return localOf(t, utcShownIn).date; };
    // All rules are looked at before any is followed, so an event with a yearly and a weekly rule
    // is left out whole rather than taken in part.
    for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
        const icalrecurrencetype rule = icalproperty_get_rrule(p);
        if (rule.freq != ICAL_YEARLY_RECURRENCE) {
            const QString freq = IcalSupport::text(icalrecur_freq_to_string(rule.freq)).toLower();
            return freq.isEmpty() || rule.freq == ICAL_NO_RECURRENCE
                       ? QStringLiteral("its repeat rule cannot be read")
                       : QStringLiteral("it repeats %1 (only yearly repeats are taken)").arg(freq);
        }
    }

    // The event's own start counts even when the rule does not produce it; if it does, the set
    // keeps the date once.
    if (inYears(dateOf(start)))
        starts.insert(dateOf(start));
    // libical keeps the position of this walk inside the event, so the loop body must not start
    // another property walk over the same event.
    for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
        icalrecur_iterator *it = icalrecur_iterator_new(icalproperty_get_rrule(p), start);
        if (!it)
            return QStringLiteral("its repeat rule cannot be followed");
        // Occurrences before the first year are stepped through without being kept: a yearly rule
        // from 1950 passes 74 of them before it reaches 2024.
        for (int step = 0; step < maxRuleSteps; ++step) {
            const icaltimetype next = icalrecur_iterator_next(it);
            if (icaltime_is_null_time(next))
                break;
            const QDate date = dateOf(next);
            // Occurrences come in order of time, so the first one past the last year ends the
            // rule. It has to be a break, not a return, for the iterator to be freed below.
            if (!date.isValid() || date.year() > m_options.lastYear)
                break;
            if (inYears(date))
                starts.insert(date);
        }
        icalrecur_iterator_free(it);
    }
    for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
        const icaldatetimeperiodtype rdate = icalproperty_get_rdate(p);
        // An RDATE holds either a time or a period. For a period the time is null and the period's
        // start is taken.
        const icaltimetype t = icaltime_is_null_time(rdate.time) ? rdate.period.start : rdate.time;
        if (!icaltime_is_null_time(t) && inYears(dateOf(t)))
            starts.insert(dateOf(t));
    }
    for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY)) {
        const icaltimetype t = icalproperty_get_datetime_with_component(p, event);
        // Compared by date alone, so an exception removes the occurrence even when its time of day
        // differs. A date that is not in the set is ignored.
        if (!icaltime_is_null_time(t))
            starts.erase(dateOf(t));
    }
    // For a UID without moved instances value() gives an empty set and nothing is removed.
    for (const QDate &moved : m_moved.value(uidOf(event)))
        starts.erase(moved);
    return std::nullopt;
}

} // namespace

Reading read(const QByteArray &content, const QString &shownName, const Options &options) {
    // Each call gets a Reader of its own, so nothing carries over from an earlier file.
    return Reader(shownName, options).read(content);
}

Reading readFile(const QString &path, const Options &options) {
    const QString shown = QFileInfo(path).fileName();
    Reading refused;
    QFile file(path);
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) {
        refused.problem = QStringLiteral("The file %1 does not exist.").arg(path);
        return refused;
    }
    // Checked before opening, so a huge file is refused without being loaded.
    if (info.size() > maxFileBytes) {
        refused.problem = QStringLiteral("The file %1 is too large for a holiday calendar (%2 MB; "
                                         "at most %3 MB are read).")
                              .arg(shown, QString::number((info.size() + (1 << 20) - 1) >> 20),
                                   QString::number(maxFileBytes >> 20));
        return refused;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        refused.problem =
            QStringLiteral("The file %1 cannot be read: %2").arg(path, file.errorString());
        return refused;
    }
    // Asking for one byte more than the limit shows whether the file holds more than the size
    // reported above, for instance because it has grown since.
    const QByteArray content = file.read(maxFileBytes + 1);
    if (content.size() > maxFileBytes) {
        refused.problem = QStringLiteral("The file %1 is too large for a holiday calendar (at "
                                         "most %2 MB are read).")
                              .arg(shown, QString::number(maxFileBytes >> 20));
        return refused;
    }
    return read(content, shown, options);
}

} // namespace IcsHolidays
