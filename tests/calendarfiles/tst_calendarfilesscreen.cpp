// The calendar screen's calendar files as a user works them: a holiday file chosen, its preview
// read and accepted or cancelled, a file that is none refused, and the due-back dates exported.

#include "core/calendar/calendarmonth.h"
#include "core/calendar/projectcalendar.h"
#include "icsfixtures.h"
#include "registerfixture.h"
#include "testfiles.h"
#include "ui/calendar/calendarscreen.h"
#include "ui/calendar/holidayimportscreen.h"
#include "uiworkplace.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace IcsFixtures;

namespace {

// A literal that is no ISO date gives a null QDate rather than an error, so a mistyped date shows
// up only in the comparisons that use it.
QDate day(const char *iso) {
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

const QColor red(255, 0, 0);

// Each test builds its own Place, so the holidays one test adds are never seen by the next. The
// register starts with a single holiday, 18 March 2024, and that date is what the tests compare
// with when nothing should have been written.
struct Place {
    RegisterFixture r{std::make_unique<UiWorkplace>()};
    // The cast is unchecked. It holds because r is built with a UiWorkplace just above, and a
    // different workplace there would make it undefined behaviour.
    UiWorkplace &w() { return static_cast<UiWorkplace &>(*r.w); }
    QString holidayFile;

    Place() {
        r.nameProject(QStringLiteral("P7"), QStringLiteral("North Depot"));
        r.addHoliday(day("2024-03-18"));
        holidayFile = w().root() + QStringLiteral("spring.ics");
        // Four events, one for each case of the import: a new single day, a span, a day already in
        // the table and a repeating event. DTEND is exclusive in iCalendar, so 20 to 23 March
        // stands for the 20th, 21st and 22nd. The file therefore yields 1 + 3 + 1 = 5 dates, of
        // which 4 are new.
        writeFile(
            holidayFile,
            calendar(vevent("Founders' Day", {"DTSTART;VALUE=DATE:20240313"}) +
                     vevent("Depot closed",
                            {"DTSTART;VALUE=DATE:20240320", "DTEND;VALUE=DATE:20240323"}) +
                     vevent("Regional holiday", {"DTSTART;VALUE=DATE:20240318"}) +
                     vevent("Team lunch", {"DTSTART;VALUE=DATE:20240301", "RRULE:FREQ=WEEKLY"})));
    }

    // The screen works on this Place's context, so tests declare the Place before the screen.
    // Locals are destroyed in reverse order, and the screen goes first.
    std::unique_ptr<CalendarScreen> open() {
        return std::make_unique<CalendarScreen>(*w().context, QVariantList{day("2024-03-04")});
    }
    // Loads the table afresh on each call, so a test sees what is stored at that moment, even
    // while the preview is still up.
    QStringList holidays() {
        QStringList dates;
        for (const QDate &d : Holidays::load(r.db()))
            dates << d.toString(Qt::ISODate);
        // ISO dates sort as text in date order, which makes the comparisons independent of the
        // order in which the dates are loaded.
        dates.sort();
        return dates;
    }
};

// Reads top-level items only and joins the cells of a row with " | ", so that a whole table can be
// compared in one go and a mismatch prints readably.
QStringList rowsOf(QTreeWidget *list) {
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << item->text(c);
        rows << cells.join(QStringLiteral(" | "));
    }
    return rows;
}

} // namespace

// The tests queue the user's part first and press the button last: the file the chooser will
// return, the message to expect, and a handler for the preview screen. Pressing the button then
// runs the whole import or export, and the checks after it look at the database, the message line
// and the file.
class TestCalendarFilesScreen : public QObject {
    Q_OBJECT

private slots:
    void importShowsThePreviewFirst_data();
    void importShowsThePreviewFirst();
    void refusesFilesThatAreNoHolidayCalendar_data();
    void refusesFilesThatAreNoHolidayCalendar();
    void tenThousandEventsImportWhole();
    void exportWritesTheDueDates();
    void buttonsBelongToTheHolidayTable();
};

// Each row holds the name of the button that ends the preview. Only OK may change the table.
void TestCalendarFilesScreen::importShowsThePreviewFirst_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("OK") << "okButton";
    QTest::newRow("Cancel") << "cancelButton";
    QTest::newRow("close button") << "closeButton";
}

void TestCalendarFilesScreen::importShowsThePreviewFirst() {
    QFETCH(QString, answer);
    Place p;
    auto screen = p.open();
    p.w().ui.chooseNext(p.holidayFile);
    bool previewed = false;
    // The handler has to be in place before the button is pressed, because the preview opens
    // during that press. The flag proves that it ran; without it, a preview that never opened
    // would skip every check inside.
    p.w().screenUi().onScreen(QStringLiteral("HOLIDAYIMPORT"), [&](QDialog &dialog) {
        auto &preview = static_cast<HolidayImportScreen &>(dialog);
        previewed = true;
        // A failing QCOMPARE or QVERIFY executes a bare return. The inner lambda confines that
        // return to the checks, so the preview is still answered afterwards, and it lets the
        // macros be used inside a handler that must return a value.
        [&] {
            // Rows come in date order, not file order: the file has the 18th after the span that
            // starts on the 20th. The span takes one row for each day.
            QCOMPARE(rowsOf(preview.dateList()),
                     (QStringList{"13/03/2024 | Wed | Founders' Day | New",
                                  "18/03/2024 | Mon | Regional holiday | Already a holiday",
                                  "20/03/2024 | Wed | Depot closed | New",
                                  "21/03/2024 | Thu | Depot closed | New",
                                  "22/03/2024 | Fri | Depot closed | New"}));
            // The count of events read includes the repeating one that was left out, hence 4
            // events beside 5 dates. Only the start of the text is compared, as more follows the
            // semicolon.
            QVERIFY2(preview.summary()->text().startsWith(
                         QStringLiteral("New holidays: 4. Holidays already: 1. Events read: 4;")),
                     qPrintable(preview.summary()->text()));
            QVERIFY(preview.leftOutList());
            QCOMPARE(preview.leftOutList()->count(), 1);
            QVERIFY(preview.leftOutList()->item(0)->text().contains(QStringLiteral("weekly")));
            QVERIFY(preview.okButton()->isEnabled());
            // Nothing is written while the preview shows.
            QCOMPARE(p.holidays(), QStringList{"2024-03-18"});
        }();
        // The close button is reached through its accessor, while the other two are found by
        // object name, which is the value in the data row.
        if (answer == u"closeButton")
            preview.closeButton()->click();
        else
            press(dialog.findChild<QPushButton *>(answer));
        // The value returned is the same for all three answers, so the different results below
        // come from the button that was pressed.
        return QDialog::Rejected;
    });
    QVERIFY(press(screen->importHolidaysButton()));
    QVERIFY(previewed);
    QVERIFY(p.w().ui.allMessagesShown());

    // Leaving by Cancel or by the close button must keep the one original holiday and report
    // nothing.
    if (answer != u"okButton") {
        QCOMPARE(p.holidays(), QStringList{"2024-03-18"});
        QVERIFY(screen->messageLine()->text().isEmpty());
        return;
    }
    QCOMPARE(p.holidays(),
             (QStringList{"2024-03-13", "2024-03-18", "2024-03-20", "2024-03-21", "2024-03-22"}));
    QCOMPARE(screen->messageLine()->text(), QStringLiteral("Holidays added from spring.ics: 4."));
    // The colour is checked for a single day and for the middle day of the span, so the open month
    // has to be repainted after the import without being reopened.
    QCOMPARE(screen->cellColour(CalendarMonth::cellOf(day("2024-03-13"))), red);
    QCOMPARE(screen->cellColour(CalendarMonth::cellOf(day("2024-03-21"))), red);
}

void TestCalendarFilesScreen::refusesFilesThatAreNoHolidayCalendar_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("a list of dates") << QByteArray("25/12/2024 Christmas\r\n")
                                     << QString("upload.ics is not an iCalendar (.ics) file");
    // Forty bytes are more than a closing END:VCALENDAR line with its CRLF, which takes 15, so the
    // calendar loses its end while its beginning stays valid.
    QByteArray cut = publicHolidays();
    cut.chop(40);
    QTest::newRow("cut short") << cut << QString("may have been cut short");
}

void TestCalendarFilesScreen::refusesFilesThatAreNoHolidayCalendar() {
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    Place p;
    auto screen = p.open();
    const QString path = p.w().root() + QStringLiteral("upload.ics");
    QVERIFY(writeFile(path, content));
    p.w().ui.chooseNext(path);
    // The message is registered before the press that causes it, and allMessagesShown() afterwards
    // confirms that it did appear.
    p.w().ui.expect(message);
    QVERIFY(press(screen->importHolidaysButton()));
    QVERIFY(p.w().ui.allMessagesShown());
    // A refused file must be stopped before the preview, not shown there as an empty list.
    QVERIFY(!p.w().ui.screensOpened.contains(QStringLiteral("HOLIDAYIMPORT")));
    QCOMPARE(p.holidays(), QStringList{"2024-03-18"});

    // A cancelled chooser does nothing at all.
    QVERIFY(press(screen->importHolidaysButton()));
    // No file was queued for this second press, so the chooser counts as cancelled. The one
    // message shown is still the refusal from the first press.
    QCOMPARE(p.w().ui.shown.size(), 1);
}

// The events fall on 10,000 consecutive days, from 1 January 2030 to 18 May 2057. No two share a
// date and none meets the fixture's holiday in 2024, so the table must end with 10,000 + 1
// entries.
void TestCalendarFilesScreen::tenThousandEventsImportWhole() {
    Place p;
    QStringList events;
    for (int i = 0; i < 10000; ++i)
        events << vevent(QStringLiteral("Day %1").arg(i),
                         {"DTSTART;VALUE=DATE:" +
                          day("2030-01-01").addDays(i).toString(QStringLiteral("yyyyMMdd"))});
    const QString path = p.w().root() + QStringLiteral("many.ics");
    QVERIFY(writeFile(path, calendar(events)));
    auto screen = p.open();
    p.w().ui.chooseNext(path);
    int rows = 0;
    p.w().screenUi().onScreen(QStringLiteral("HOLIDAYIMPORT"), [&](QDialog &dialog) {
        auto &preview = static_cast<HolidayImportScreen &>(dialog);
        // The count is carried out of the handler and compared after the press, because the test
        // macros cannot return from a lambda that yields a value.
        rows = preview.dateList()->topLevelItemCount();
        press(preview.okButton());
        return QDialog::Rejected;
    });
    QVERIFY(press(screen->importHolidaysButton()));
    QCOMPARE(rows, 10000);
    QCOMPARE(p.holidays().size(), 10001);
}

void TestCalendarFilesScreen::exportWritesTheDueDates() {
    Place p;
    p.r.addCompany(QStringLiteral("ABC"), QStringLiteral("ABC"));
    p.r.addType(QStringLiteral("RFI"));
    // The export button takes no date, so the sheets are dated relative to the current day:
    // received three days ago and due in seven.
    const QDate today = QDate::currentDate();
    p.r.addSheetPlainText("ABC", "RFI", "00001",
                          {{"DATERECD", today.addDays(-3)},
                           {"RETNDATE", today.addDays(7)},
                           {"DETAILS", QStringLiteral("Pump room ventilation\nsecond line")}});
    p.r.addSheet("ABC", "RFI", "00002", {{"DATERECD", today.addDays(-3)}}); // no due date
    auto screen = p.open();

    // A name typed without its extension gets one.
    p.w().ui.chooseNext(p.w().root() + QStringLiteral("due dates"));
    QVERIFY(press(screen->exportDueDatesButton()));
    const QString written = p.w().root() + QStringLiteral("due dates.ics");
    const QByteArray text = readFile(written);
    // Two sheets are open but only 00001 has a due date, so there is exactly one event.
    QCOMPARE(text.count("BEGIN:VEVENT"), 1);
    // The details have two lines, and the summary stops at the end of the first.
    QVERIFY(text.contains("SUMMARY:RFI ABC00001: Pump room ventilation\r\n"));
    QVERIFY(text.contains("UID:tq-P7-ABC-RFI-00001@tollivant\r\n"));
    QVERIFY2(screen->messageLine()->text().startsWith(QStringLiteral("Due-back dates written to ")),
             qPrintable(screen->messageLine()->text()));

    // The folder "gone" is never created, so the export must refuse the path and say so.
    p.w().ui.chooseNext(p.w().root() + QStringLiteral("gone/due.ics"));
    p.w().ui.expect(QStringLiteral("does not exist: no file was written"));
    QVERIFY(press(screen->exportDueDatesButton()));
    QVERIFY(p.w().ui.allMessagesShown());
}

// Three states are checked in turn, each with a freshly opened screen, because the settings are
// changed between screens. A missing button is tested as a null accessor, a hidden one through
// isVisibleTo(). That call asks whether the button would show if the screen did, so it works
// although the tests never show the screen.
void TestCalendarFilesScreen::buttonsBelongToTheHolidayTable() {
    Place p;
    {
        auto screen = p.open();
        QVERIFY(screen->importHolidaysButton()->isVisibleTo(screen.get()));
        QVERIFY(screen->exportDueDatesButton()->isVisibleTo(screen.get()));
    }
    // Picking a date for a report field.
    p.w().sv.inhibithols = false;
    {
        auto screen = p.open();
        QVERIFY(!screen->importHolidaysButton());
        QVERIFY(!screen->exportDueDatesButton());
    }
    // View only: the holidays cannot change, the due dates can still be exported.
    p.w().sv.inhibithols = true;
    p.w().sv.userid = QStringLiteral("U");
    auto screen = p.open();
    QVERIFY(!screen->importHolidaysButton()->isVisibleTo(screen.get()));
    QVERIFY(screen->exportDueDatesButton()->isVisibleTo(screen.get()));
}

QTEST_MAIN(TestCalendarFilesScreen)
#include "tst_calendarfilesscreen.moc"
