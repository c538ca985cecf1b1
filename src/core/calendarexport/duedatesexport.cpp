/*
 * Turns the query sheets still open on a given as-at date into an iCalendar file with one all-day
 * event per sheet, on its due-back date. The export checks the target path first, then gathers the
 * sheets from POPTQ, builds the whole text in memory with libical and only then writes the file.
 * The as-at date decides which sheets count as open and is repeated in each description, while the
 * event identifiers depend on the project and sheet key alone.
 */
#include "core/calendarexport/duedatesexport.h"

#include "base/pathprocs.h"
#include "base/sharedvalues.h"
#include "base/text.h"
#include "core/calendar/datefunctions.h"
#include "core/calendar/icalsupport.h"
#include "core/queries/querynumbering.h"
#include "core/queries/querystatus.h"
#include "storage/database.h"
#include "storage/memotext.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QUrl>

#include <libical/ical.h>

namespace DueDatesExport {

namespace {

// A returned date after the as-at date had not yet been reached then.
QDate asItStood(const QDate &date, const QDate &asAt) {
    // A date equal to asAt is kept, and an empty asAt leaves every date as it is.
    return date.isValid() && asAt.isValid() && date > asAt ? QDate() : date;
}

// A calendar's text values hold no control characters but line feeds and tabs.
QString withoutControls(QString text) {
    for (QChar &c : text) {
        // A space takes the place of each control character so that the words on either side stay
        // apart.
        if ((c.unicode() < 0x20 && c != u'\n' && c != u'\t') || c.unicode() == 0x7f)
            c = u' ';
    }
    return text;
}

QString firstLineWithText(const QString &text) {
    for (const QString &line : text.split(u'\n')) {
        if (!line.trimmed().isEmpty())
            return line.trimmed();
    }
    return {};
}

// The third argument forces even the normally unreserved marks to be encoded, so "A-1" becomes
// "A%2D1". A hyphen in the finished identifier is then always a separator: without this, the parts
// "A-1", "B" and "A", "1-B" would both join to "A-1-B".
QString uidPart(const QString &text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text.trimmed(), {}, "-._~"));
}

icaltimetype dateValue(const QDate &date) {
    icaltimetype t = icaltime_null_date();
    t.year = date.year();
    t.month = date.month();
    t.day = date.day();
    t.is_date = 1;
    return t;
}

// libical copies the UTF-8 text, so the temporary array may end with the statement. The caller
// owns the property until it is added to a component.
icalproperty *xProperty(const char *name, const QString &value) {
    icalproperty *p = icalproperty_new_x(value.toUtf8().constData());
    icalproperty_set_x_name(p, name);
    return p;
}

QString longDate(const QDate &date) {
    return date.isValid() ? dtol(date).trimmed() : QStringLiteral("-");
}

QString descriptionOf(const Sheet &sheet, const QDate &asAt) {
    QStringList lines;
    lines << QStringLiteral("%1 %2 (originator %3, number %4)")
                 .arg(withoutTrailingBlanks(sheet.key.type), sheet.reference,
                      withoutTrailingBlanks(sheet.key.madeby),
                      withoutTrailingBlanks(sheet.key.queryno))
          << QStringLiteral("Status as at %1: %2").arg(longDate(asAt), sheet.status)
          << QStringLiteral("Issued: %1").arg(longDate(sheet.issued))
          << QStringLiteral("Due back: %1").arg(longDate(sheet.dueBack));
    if (!sheet.actionees.isEmpty())
        lines << QStringLiteral("Actionees: %1").arg(sheet.actionees.join(QStringLiteral("; ")));
    if (!sheet.details.trimmed().isEmpty())
        lines << QString() << sheet.details.trimmed();
    return lines.join(u'\n');
}

} // namespace

// Neither asAt nor the due date goes in, so a sheet exported again keeps its identifier and a
// calendar program can update the event instead of adding a second one.
QString uidOf(const QString &project, const QuerySheets::SheetKey &key) {
    return QStringLiteral("tq-%1-%2-%3-%4@tollivant")
        .arg(uidPart(project), uidPart(key.madeby), uidPart(key.type), uidPart(key.queryno));
}

QList<Sheet> openSheets(Database &db, const QDate &asAt) {
    // Held over both loops, so that the actionees looked up later belong to the same state of the
    // database as the rows.
    ReadTransaction read(&db);
    QList<Sheet> sheets;
    QHash<QString, QString> prefixes;
    Statement st = db.prepare(
        QStringLiteral("SELECT MADEBY, TYPE, QUERYNO, RETNDATE, RETEDATE, RETURNDATE, DEALTWITH, "
                       "ISSUDATE, DATERECD, DETAILS FROM POPTQ WHERE RETNDATE <> '' "
                       "ORDER BY MADEBY, TYPE, QUERYNO"));
    while (st.step()) {
        // DEALTWITH carries no date, so unlike the return dates it is taken as it stands now,
        // whatever asAt is.
        if (st.integer(6) != 0)
            continue;
        const QDate due = dateFromStorage(st.text(3));
        const QString status =
            QueryStatus::tqStatus(due, asItStood(dateFromStorage(st.text(4)), asAt),
                                  asItStood(dateFromStorage(st.text(5)), asAt), asAt);
        // An empty status means the sheet is not open at asAt. The query drops only blank due
        // dates, so text that gives no valid date is caught here.
        if (status.isEmpty() || !due.isValid())
            continue;
        Sheet sheet;
        sheet.key = QuerySheets::SheetKey::of(st.text(0), st.text(1), st.text(2));
        sheet.dueBack = due;
        sheet.status = status;
        sheet.issued = dateFromStorage(st.text(7));
        if (!sheet.issued.isValid())
            sheet.issued = dateFromStorage(st.text(8));
        // The order matters: CRLF is replaced before a lone CR, or "a\r\nb" would gain an empty
        // line, and control characters go last, or each CR would already be a space.
        sheet.details = withoutControls(withoutTrailingWhiteSpace(uncodeText(st.text(9)))
                                            .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                            .replace(u'\r', u'\n'));
        sheet.title = firstLineWithText(sheet.details);
        // The prefix depends on the originator alone, so it is looked up once for each and kept
        // for the later sheets.
        auto prefix = prefixes.constFind(sheet.key.madeby);
        if (prefix == prefixes.constEnd())
            prefix = prefixes.insert(sheet.key.madeby,
                                     QueryNumbering::getTqPrefixByRef(db, sheet.key.madeby));
        sheet.reference =
            withoutTrailingBlanks(QueryNumbering::queryReference(*prefix, sheet.key.queryno));
        sheets.append(sheet);
    }
    for (Sheet &sheet : sheets) {
        const QString actionees = QueryStatus::getTqActionFull(
            db, sheet.key.type, sheet.key.madeby, sheet.key.queryno, QStringLiteral("A"));
        // The split on CRLF comes before withoutControls, which would turn the CR into a space and
        // leave nothing to split on.
        for (const QString &line : actionees.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            sheet.actionees << withoutControls(withoutTrailingBlanks(line)).simplified();
    }
    return sheets;
}

QByteArray calendarText(const QString &project, const QString &projectTitle,
                        const QList<Sheet> &sheets, const QDate &asAt, const QDateTime &stamp) {
    // libical can be set to abort the program on an error, so this comes before its first use
    // here.
    IcalSupport::keepErrorsNonFatal();
    IcalSupport::Component calendar(icalcomponent_new_vcalendar());
    icalcomponent *cal = calendar.get();
    icalcomponent_add_property(cal, icalproperty_new_prodid("-//Tollivant//Due-back dates//EN"));
    icalcomponent_add_property(cal, icalproperty_new_version("2.0"));
    icalcomponent_add_property(cal, icalproperty_new_calscale("GREGORIAN"));
    icalcomponent_add_property(cal, icalproperty_new_method(ICAL_METHOD_PUBLISH));
    const QString name = QStringLiteral("%1 %2").arg(project.trimmed(), projectTitle.trimmed());
    icalcomponent_add_property(
        cal, xProperty("X-WR-CALNAME",
                       QStringLiteral("%1: due-back dates").arg(name.trimmed()).trimmed()));

    // One UTC stamp serves all the events; as the caller supplies it, the same input gives the
    // same stamps.
    const icaltimetype dtstamp = icaltime_from_timet_with_zone(
        time_t(stamp.toUTC().toSecsSinceEpoch()), 0, icaltimezone_get_utc_timezone());
    for (const Sheet &sheet : sheets) {
        icalcomponent *event = icalcomponent_new_vevent();
        const QString key =
            QStringLiteral("%1 %2").arg(withoutTrailingBlanks(sheet.key.type), sheet.reference);
        const QString summary =
            sheet.title.isEmpty() ? key : QStringLiteral("%1: %2").arg(key, sheet.title);
        icalcomponent_add_property(
            event, icalproperty_new_uid(uidOf(project, sheet.key).toUtf8().constData()));
        icalcomponent_add_property(event, icalproperty_new_dtstamp(dtstamp));
        icalcomponent_add_property(event, icalproperty_new_dtstart(dateValue(sheet.dueBack)));
        // DTEND is exclusive: a sheet due on 14 March starts on the 14th and ends on the 15th,
        // which covers just the one day.
        icalcomponent_add_property(event,
                                   icalproperty_new_dtend(dateValue(sheet.dueBack.addDays(1))));
        icalcomponent_add_property(event, icalproperty_new_summary(summary.toUtf8().constData()));
        icalcomponent_add_property(
            event, icalproperty_new_description(descriptionOf(sheet, asAt).toUtf8().constData()));
        // Transparent events do not mark the day as busy.
        icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
        // From here the calendar owns the event and frees it with the rest of the tree.
        icalcomponent_add_component(cal, event);
    }
    // The _r form hands over a buffer that the caller must free; QByteArray takes its copy before
    // that happens.
    char *text = icalcomponent_as_ical_string_r(cal);
    const QByteArray bytes(text);
    icalmemory_free_buffer(text);
    return bytes;
}

// Each failure returns early with a problem text and an event count that was never set here.
Written write(Database &db, const SharedValues &sv, const QString &path, const QDate &asAt,
              const QDateTime &stamp) {
    Written written;
    const QFileInfo target(path);
    if (path.trimmed().isEmpty() || target.isDir()) {
        written.problem = QStringLiteral("%1 is no file name to export to.").arg(path);
        return written;
    }
    // The folder is not created, so a mistyped path is reported before the database is queried.
    if (!target.absoluteDir().exists()) {
        written.problem = QStringLiteral("The folder %1 does not exist: no file was written.")
                              .arg(QDir::toNativeSeparators(target.absolutePath()));
        return written;
    }
    const QList<Sheet> sheets = openSheets(db, asAt);
    // With nothing to export, a file already at the path stays as it was instead of being replaced
    // by an empty calendar.
    if (sheets.isEmpty()) {
        written.problem = QStringLiteral("No open sheet has a due-back date: no file was written.");
        return written;
    }
    const QByteArray text = calendarText(sv.project, sv.projtitle, sheets, asAt, stamp);
    if (!writeFileAtomically(target.absoluteFilePath(), text)) {
        written.problem = QStringLiteral("The file %1 could not be written: nothing was changed.")
                              .arg(QDir::toNativeSeparators(target.absoluteFilePath()));
        return written;
    }
    written.events = int(sheets.size());
    return written;
}

} // namespace DueDatesExport
