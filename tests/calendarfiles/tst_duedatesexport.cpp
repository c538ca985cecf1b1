// The due-back dates of the open sheets as an iCalendar file: which sheets, what each event
// says, the file's form (read back by libical and by Python's icalendar module), and UIDs that
// stay the same from one export to the next.

#include "core/calendarexport/duedatesexport.h"
#include "registerfixture.h"
#include "testfiles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <libical/ical.h>

namespace {

QDate day(const char *iso) {
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// The day and the time stamp are fixed and passed in, so the expected statuses and texts do not
// depend on when the tests run. The stamp is in UTC, which the check on DTSTAMP requires.
const QDate asAt(2025, 6, 2);
const QDateTime stamp(QDate(2025, 6, 2), QTime(8, 30), Qt::UTC);

// A register with one sheet of each standing as at 2 June 2025.
void fillRegister(RegisterFixture &f) {
    // The hyphen in P-104 matters: hyphens also join the parts of a UID, so the project's own must
    // appear there as %2D.
    f.nameProject(QStringLiteral("P-104"), QStringLiteral("Harbour Wharf"));
    f.addCompany(QStringLiteral("ABC"), QStringLiteral("ABC"), 10, QStringLiteral("Abbot Build"));
    f.addCompany(QStringLiteral("ENG"), QStringLiteral("ENG"), 10, QStringLiteral("Engineers"));
    f.addType(QStringLiteral("RFI"));
    // The map is taken by value, so the lambda can add the dates and details common to all sheets.
    // It writes DATERECD, ISSUDATE and DETAILS last, so a caller's values for these would be
    // overwritten.
    const auto sheet = [&](const char *number, const char *details, QMap<QString, QVariant> dates) {
        dates[QStringLiteral("DATERECD")] = day("2025-05-01");
        dates[QStringLiteral("ISSUDATE")] = day("2025-05-02");
        dates[QStringLiteral("DETAILS")] = QString::fromUtf8(details);
        f.addSheetPlainText(QStringLiteral("ABC"), QStringLiteral("RFI"),
                            QString::fromLatin1(number), dates);
    };
    sheet("00001", "Door schedule clash\nLevel 2 doors D2.01 to D2.14",
          {{"RETNDATE", day("2025-05-20")}}); // overdue
    // A form feed pasted in from another program.
    sheet("00002", "\n  Façade bracket — spacing\nsee page\f2", {{"RETNDATE", day("2025-06-10")}});
    // RETEDATE without RETURNDATE means the answer came in but has not gone on, so the sheet stays
    // open under another status.
    sheet("00003", "Returned, not yet passed on",
          {{"RETNDATE", day("2025-05-20")}, {"RETEDATE", day("2025-05-19")}});
    sheet("00004", "Answered and passed on",
          {{"RETNDATE", day("2025-05-20")},
           {"RETEDATE", day("2025-05-19")},
           {"RETURNDATE", day("2025-05-21")}});
    sheet("00005", "No due date", {});
    // This sheet has the same overdue date as 00001, so only the DEALTWITH tick can keep it out of
    // the export.
    sheet("00006", "Ticked as dealt with", {{"RETNDATE", day("2025-05-20")}, {"DEALTWITH", true}});
    // Answered and passed on after the export day: as at that day it is still owed.
    sheet("00007", "Answer dated later",
          {{"RETNDATE", day("2025-05-30")},
           {"RETEDATE", day("2025-06-05")},
           {"RETURNDATE", day("2025-06-06")}});
    // The recipient gives sheet 00001 the name that its event's description must mention, "ENG -
    // Engineers".
    f.addRecipient(RegisterFixture::key("ABC", "RFI", "00001"), "A", "ENG");
}

// Sheet numbers are stored padded with spaces to eight characters, so they are trimmed before
// being joined to the status.
QStringList keysOf(const QList<DueDatesExport::Sheet> &sheets) {
    QStringList keys;
    for (const DueDatesExport::Sheet &s : sheets)
        keys << s.key.queryno.trimmed() + QLatin1Char(' ') + s.status;
    return keys;
}

struct Event {
    QString uid, summary, description;
    icaltimetype start, end, stamp;
};

// The calendar as libical reads it back; fails the test when it is no calendar.
QList<Event> readBack(const QByteArray &text, QString *prodid = nullptr) {
    QList<Event> events;
    icalcomponent *cal = icalparser_parse_string(text.constData());
    // qFail() records the failure but does not leave the function, so the return is needed to keep
    // a null or wrong component from being walked.
    if (!cal || icalcomponent_isa(cal) != ICAL_VCALENDAR_COMPONENT) {
        QTest::qFail("libical does not read the export as a calendar", __FILE__, __LINE__);
        return events;
    }
    // The text can parse as a calendar and still hold properties that libical rejected; those are
    // counted here. Reading goes on, so the caller's checks also report.
    if (icalcomponent_count_errors(cal) != 0)
        QTest::qFail("libical finds errors in the export", __FILE__, __LINE__);
    if (prodid)
        *prodid = QString::fromUtf8(
            icalproperty_get_prodid(icalcomponent_get_first_property(cal, ICAL_PRODID_PROPERTY)));
    // libical keeps the position of this walk inside the component, so a nested walk over the same
    // calendar would disturb it.
    for (icalcomponent *e = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); e;
         e = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT)) {
        // The strings belong to the component and are copied into QStrings here, before it is
        // freed below. A property that is absent comes back as null and becomes an empty string.
        events << Event{QString::fromUtf8(icalcomponent_get_uid(e)),
                        QString::fromUtf8(icalcomponent_get_summary(e)),
                        QString::fromUtf8(icalcomponent_get_description(e)),
                        icalcomponent_get_dtstart(e),
                        icalcomponent_get_dtend(e),
                        icalcomponent_get_dtstamp(e)};
    }
    icalcomponent_free(cal);
    return events;
}

// Takes the calendar date alone and ignores time and zone, which is enough for all-day values and
// for a stamp already in UTC.
QDate dateOf(const icaltimetype &t) {
    return QDate(t.year, t.month, t.day);
}

// Tries the system's Python first and then the one on the search path, and accepts the first that
// can import the module. An interpreter that does not start, fails or takes over 20 seconds is
// passed over; an empty result means there is none.
QString python3WithIcalendar() {
    for (const QString &candidate : {QStringLiteral("/usr/bin/python3"),
                                     QStandardPaths::findExecutable(QStringLiteral("python3"))}) {
        if (candidate.isEmpty())
            continue;
        QProcess probe;
        probe.start(candidate, {QStringLiteral("-c"), QStringLiteral("import icalendar")});
        if (probe.waitForFinished(20000) && probe.exitStatus() == QProcess::NormalExit &&
            probe.exitCode() == 0)
            return candidate;
    }
    return {};
}

} // namespace

// Each test fills its own register. openSheets() selects the sheets as at a given day,
// calendarText() turns them into the file's bytes, and write() does both and saves the result. The
// tests take these stages in turn and then check that UIDs last and that a refused export harms no
// existing file.
class TestDueDatesExport : public QObject {
    Q_OBJECT

private slots:
    void openSheetsFollowTheRegister();
    void eventsReadBackByLibical();
    void fileFormIsFoldedCrlf();
    void readBackByPythonIcalendar();
    void reExportKeepsTheUids();
    void uidsAreSafeAndDistinct();
    void refusalsLeaveTheFileAsItWas();
};

void TestDueDatesExport::openSheetsFollowTheRegister() {
    RegisterFixture f;
    fillRegister(f);
    // Four of the seven sheets are owed on 2 June. 00004 has been passed on, 00005 has no due date
    // and 00006 is ticked. 00002, due on 10 June, is outstanding but not yet overdue.
    QCOMPARE(keysOf(DueDatesExport::openSheets(f.db(), asAt)),
             (QStringList{"00001 Overdue from Actionee", "00002 Outstanding from Actionee",
                          "00003 Overdue Return to Orig.", "00007 Overdue from Actionee"}));
    // A week later the seventh is answered and passed on.
    QCOMPARE(keysOf(DueDatesExport::openSheets(f.db(), day("2025-06-09"))).size(), 3);
}

void TestDueDatesExport::eventsReadBackByLibical() {
    RegisterFixture f;
    fillRegister(f);
    const QByteArray text = DueDatesExport::calendarText(
        f.w->sv.project, f.w->sv.projtitle, DueDatesExport::openSheets(f.db(), asAt), asAt, stamp);
    QString prodid;
    const QList<Event> events = readBack(text, &prodid);
    QCOMPARE(events.size(), 4);
    QCOMPARE(prodid, QStringLiteral("-//Tollivant//Due-back dates//EN"));
    QVERIFY(text.contains("VERSION:2.0\r\n"));

    const Event &first = events.at(0);
    QCOMPARE(first.uid, QStringLiteral("tq-P%2D104-ABC-RFI-00001@tollivant"));
    QCOMPARE(first.summary, QStringLiteral("RFI ABC00001: Door schedule clash"));
    // Both ends must be plain dates. DTEND is exclusive, so a sheet due on 20 May ends on 21 May
    // and fills just that one day.
    QVERIFY(first.start.is_date);
    QVERIFY(first.end.is_date);
    QCOMPARE(dateOf(first.start), day("2025-05-20"));
    QCOMPARE(dateOf(first.end), day("2025-05-21"));
    QVERIFY(icaltime_is_utc(first.stamp));
    // Seconds are left out of the rebuilt time, which is harmless as the fixed stamp has none.
    QCOMPARE(QDateTime(dateOf(first.stamp), QTime(first.stamp.hour, first.stamp.minute), Qt::UTC),
             stamp);
    QVERIFY2(first.description.contains(QStringLiteral("Overdue from Actionee")),
             qPrintable(first.description));
    QVERIFY(first.description.contains(QStringLiteral("Due back: 20 May 2025")));
    QVERIFY(first.description.contains(QStringLiteral("ENG - Engineers")));
    QVERIFY(first.description.contains(QStringLiteral("Level 2 doors D2.01 to D2.14")));
    // Looks at the raw bytes as well, because the value read back does not show how the property
    // was spelled in the file.
    QVERIFY(text.contains("DTSTART;VALUE=DATE:20250520\r\n"));

    // The first line that holds anything, non-ASCII text kept.
    QCOMPARE(events.at(1).summary, QStringLiteral("RFI ABC00002: Façade bracket — spacing"));
    // The form feed between "page" and "2" must come out as a space, while the real line break
    // before "see page" stays.
    QVERIFY(events.at(1).description.endsWith(QStringLiteral("spacing\nsee page 2")));
    QVERIFY(!text.contains('\f'));
}

void TestDueDatesExport::fileFormIsFoldedCrlf() {
    RegisterFixture f;
    fillRegister(f);
    // A long first line of accented and wide characters forces folds inside UTF-8 sequences.
    f.db().execute(QStringLiteral("UPDATE POPTQ SET DETAILS = ? WHERE QUERYNO = ?"),
                   {QString::fromUtf8("Réponse attendue — 東京の設計事務所へ ").repeated(6),
                    QStringLiteral("00001   ")});
    // This goes through the text itself and not a file, so the line endings are checked exactly as
    // they are generated.
    const QByteArray text = DueDatesExport::calendarText(
        f.w->sv.project, f.w->sv.projtitle, DueDatesExport::openSheets(f.db(), asAt), asAt, stamp);
    QVERIFY(text.endsWith("END:VCALENDAR\r\n"));
    const QList<QByteArray> lines = text.split('\n');
    int folded = 0;
    // The text ends with a line feed, so split() adds an empty last element. The bound i + 1 <
    // size leaves it out, as it would fail the check for a carriage return.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        QVERIFY2(line.endsWith('\r'), line.constData());
        // The limit of 75 is in bytes, not characters, and leaves out the line break. The line
        // feed went with the split, so only the carriage return is subtracted; the leading space
        // of a continuation line does count.
        QVERIFY2(line.size() - 1 <= 75, line.constData());
        // No fold splits a character.
        QVERIFY2(QString::fromUtf8(line).toUtf8() == line, line.constData());
        if (line.startsWith(' '))
            ++folded;
    }
    // Makes sure the long text really was folded; without this, the checks in the loop could pass
    // on short lines alone.
    QVERIFY(folded > 5);
    // Unfolded, the text is whole again.
    QByteArray unfolded = text;
    // A fold is a CRLF followed by one space, and removing just these three bytes must restore the
    // text. Spaces that belong to the text have to survive it.
    unfolded.replace("\r\n ", "");
    QVERIFY(QString::fromUtf8(unfolded).contains(
        QString::fromUtf8("Réponse attendue — 東京の設計事務所へ ").repeated(6).trimmed()));
    QCOMPARE(readBack(text).size(), 4);
}

// Reads the file with a second, independent parser. The test is skipped, not failed, on a machine
// without the module.
void TestDueDatesExport::readBackByPythonIcalendar() {
    const QString python = python3WithIcalendar();
    if (python.isEmpty())
        QSKIP("Python 3 with the icalendar module is not installed");
    RegisterFixture f;
    fillRegister(f);
    const QString path = f.w->root() + QStringLiteral("due dates.ics");
    const DueDatesExport::Written w = DueDatesExport::write(f.db(), f.w->sv, path, asAt, stamp);
    QVERIFY2(w.ok(), qPrintable(w.problem));
    QCOMPARE(w.events, 4);

    QProcess py;
    // With -c, Python puts the arguments that follow the program text in sys.argv from index 1, so
    // the path needs no quoting inside the script, although it contains a space.
    py.start(python,
             {QStringLiteral("-c"),
              QStringLiteral("import sys, json, icalendar\n"
                             "cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())\n"
                             "print(json.dumps({'version': str(cal['VERSION']),\n"
                             "  'events': [{'uid': str(e['UID']), 'summary': str(e['SUMMARY']),\n"
                             "  'start': e['DTSTART'].dt.isoformat(),\n"
                             "  'end': e['DTEND'].dt.isoformat(),\n"
                             "  'description': str(e['DESCRIPTION'])}\n"
                             "  for e in cal.walk('VEVENT')]}))\n"),
              path});
    QVERIFY(py.waitForFinished(60000));
    QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
    const QJsonObject out = QJsonDocument::fromJson(py.readAllStandardOutput()).object();
    QCOMPARE(out.value("version").toString(), QStringLiteral("2.0"));
    const QJsonArray events = out.value("events").toArray();
    QCOMPARE(events.size(), 4);
    // Events keep the order of openSheets(), so index 1 is sheet 00002.
    const QJsonObject second = events.at(1).toObject();
    QCOMPARE(second.value("uid").toString(), QStringLiteral("tq-P%2D104-ABC-RFI-00002@tollivant"));
    QCOMPARE(second.value("summary").toString(),
             QStringLiteral("RFI ABC00002: Façade bracket — spacing"));
    // All-day: dates, not date-times, and the end the day after.
    QCOMPARE(second.value("start").toString(), QStringLiteral("2025-06-10"));
    QCOMPARE(second.value("end").toString(), QStringLiteral("2025-06-11"));
    // The parser has undone the escaping, so the line break typed in the details must come back as
    // a real one.
    QVERIFY(events.at(0)
                .toObject()
                .value("description")
                .toString()
                .contains(QStringLiteral("Door schedule clash\nLevel 2 doors")));
}

void TestDueDatesExport::reExportKeepsTheUids() {
    RegisterFixture f;
    fillRegister(f);
    const QString path = f.w->root() + QStringLiteral("due.ics");
    QVERIFY(DueDatesExport::write(f.db(), f.w->sv, path, asAt, stamp).ok());
    const QList<Event> first = readBack(readFile(path));

    // The details change and the due date moves: the next export names the same events.
    f.db().execute(QStringLiteral("UPDATE POPTQ SET DETAILS = ?, RETNDATE = ? WHERE QUERYNO = ?"),
                   {QStringLiteral("Door schedule clash (revised)"), QStringLiteral("20250625"),
                    QStringLiteral("00001   ")});
    QVERIFY(DueDatesExport::write(f.db(), f.w->sv, path, asAt, stamp.addDays(1)).ok());
    const QList<Event> second = readBack(readFile(path));
    // The sizes are compared first, and a mismatch ends the test here, so the loop never reads
    // past the end of the second list.
    QCOMPARE(second.size(), first.size());
    for (qsizetype i = 0; i < first.size(); ++i)
        QCOMPARE(second.at(i).uid, first.at(i).uid);
    // Sheet 00001 is now due on 25 June, later than the others, and is still the first event: the
    // order does not follow the due date.
    QCOMPARE(second.at(0).summary, QStringLiteral("RFI ABC00001: Door schedule clash (revised)"));
    QCOMPARE(dateOf(second.at(0).start), day("2025-06-25"));
    // The stamp moves on with each export while the UID stays, so a calendar program can tell a
    // newer state of the same event.
    QCOMPARE(dateOf(second.at(0).stamp), day("2025-06-03"));
}

void TestDueDatesExport::uidsAreSafeAndDistinct() {
    using Key = QuerySheets::SheetKey;
    // The keys differ in places that careless joining or cleaning could blur: hyphens inside a
    // part, "A&B" beside "AB", which would be equal if the sign were dropped, and the same sheet
    // key in projects P and Q.
    const QStringList uids{
        DueDatesExport::uidOf("P 1", Key::of("AB-C", "RFI", "00001")),
        DueDatesExport::uidOf("P", Key::of("1-AB", "C", "00001")),
        DueDatesExport::uidOf("P", Key::of("A&B", "RFI", "00001")),
        DueDatesExport::uidOf("P", Key::of("AB", "RFI", "00001")),
        DueDatesExport::uidOf("Q", Key::of("AB", "RFI", "00001")),
    };
    QCOMPARE(QSet<QString>(uids.begin(), uids.end()).size(), uids.size());
    for (const QString &uid : uids) {
        // Anything outside letters, digits and these few signs must have been escaped.
        // isLetterOrNumber() also accepts letters beyond ASCII, so the check does not demand pure
        // ASCII.
        for (const QChar c : uid)
            QVERIFY2(c.isLetterOrNumber() || QStringLiteral("-.%_~@").contains(c), qPrintable(uid));
    }
    // The space in "P 1" becomes %20 and the hyphen in "AB-C" becomes %2D, so the hyphens left
    // over are the ones that separate the parts.
    QCOMPARE(uids.at(0), QStringLiteral("tq-P%201-AB%2DC-RFI-00001@tollivant"));
}

// Three exports are refused in turn, for want of open sheets, for a missing folder and for a path
// that is itself a folder. The file from the start must still hold its old content after the
// first.
void TestDueDatesExport::refusalsLeaveTheFileAsItWas() {
    RegisterFixture f;
    fillRegister(f);
    const QString path = f.w->root() + QStringLiteral("due.ics");
    QVERIFY(writeFile(path, "earlier export"));
    // Every sheet answered: nothing to export, and the earlier file stays.
    f.db().execute(QStringLiteral("UPDATE POPTQ SET DEALTWITH = 1"));
    const DueDatesExport::Written none = DueDatesExport::write(f.db(), f.w->sv, path, asAt, stamp);
    QVERIFY2(none.problem.contains(QStringLiteral("No open sheet")), qPrintable(none.problem));
    QCOMPARE(readFile(path), QByteArray("earlier export"));

    // Opens the sheets again, so the next two refusals come from the path and not from an empty
    // selection.
    f.db().execute(QStringLiteral("UPDATE POPTQ SET DEALTWITH = 0"));
    const DueDatesExport::Written noFolder = DueDatesExport::write(
        f.db(), f.w->sv, f.w->root() + QStringLiteral("gone/due.ics"), asAt, stamp);
    QVERIFY2(noFolder.problem.contains(QStringLiteral("does not exist")),
             qPrintable(noFolder.problem));
    const DueDatesExport::Written folder =
        DueDatesExport::write(f.db(), f.w->sv, f.w->root(), asAt, stamp);
    QVERIFY(!folder.ok());
    // The missing folder must not have been created on the way to the refusal.
    QVERIFY(!QFile::exists(f.w->root() + QStringLiteral("gone")));
    // Nothing but the file itself is left beside it.
    QCOMPARE(filesBelow(f.w->root()).filter(QStringLiteral(".ics")),
             QStringList{QStringLiteral("due.ics")});
}

QTEST_MAIN(TestDueDatesExport)
#include "tst_duedatesexport.moc"
