/*
 * Drives CalendarScreen through its cells, buttons and keys and checks placement, colours,
 * selection, days off and the date handed back. Each test gets a new workplace with its own
 * project database. Most tests build the screen directly with open(). openAndReturn and
 * dateFieldOpensCalendar instead open it through the workplace's ui, where a registered handler
 * acts on the screen while it is up. Settings and results pass through m_wp->sv: the tests set
 * values such as inhibitdays and inhibithols before opening a screen, and find the returned date
 * in sv.date.
 */
#include "uiworkplace.h"

#include "core/calendar/calendarmonth.h"
#include "core/calendar/datefunctions.h"
#include "core/calendar/projectcalendar.h"
#include "storage/tables.h"
#include "ui/calendar/calendarscreen.h"
#include "ui/widgets/datefield.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// A text that is not in ISO form gives an invalid date rather than an error, so a mistyped row
// shows up only in the comparisons.
QDate day(const char *iso) {
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// "1:7,30:1": day of the month -> cell.
QList<QPair<int, int>> placements(const QString &text) {
    // There is no check of the format: each piece must hold a colon, or parts.at(1) is out of
    // range.
    QList<QPair<int, int>> list;
    for (const QString &pair : text.split(u',')) {
        const QStringList parts = pair.split(u':');
        list.append({parts.at(0).toInt(), parts.at(1).toInt()});
    }
    return list;
}

// The HDATE of every POPHOL row in row order, free rows as empty dates.
QList<QDate> holidayRows(Database &db) {
    QList<QDate> dates;
    // Ordering by rowid makes it visible whether a holiday took over a freed row or got a new one.
    // A freed row still counts in the length of the list.
    for (const Record &r : Tables::select(db, Schema::table(QStringLiteral("POPHOL")),
                                          QStringLiteral("ORDER BY rowid")))
        dates << r.date(QStringLiteral("HDATE"));
    return dates;
}

// Pixels of the blue of "Ok"'s caption.
int bluePixels(QWidget *widget) {
    const QImage image = widget->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Takes strong blue such as 0,0,255. Black, white and greys never match, because their
            // three channels are equal and cannot be above 180 and below 90 at once.
            if (c.blue() > 180 && c.red() < 90 && c.green() < 90)
                ++count;
        }
    }
    return count;
}

} // namespace

// The helpers colourOf and cellOf turn a date into its cell number through CalendarMonth::cellOf.
// They look only at the cell and not at the month, so the date has to belong to the month the
// screen is showing.
class TestCalendarScreen : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void cellPlacement_data();
    void cellPlacement();
    void colours();
    void navigation_data();
    void navigation();
    void navigationKeys_data();
    void navigationKeys();
    void rightClickTogglesHoliday();
    void lockedHolidaysOnlySelect();
    void doubleClick_data();
    void doubleClick();
    void okFollowsInhibithols_data();
    void okFollowsInhibithols();
    void openAndReturn_data();
    void openAndReturn();
    void keyboardFocusSelects();
    void dateFieldOpensCalendar();

private:
    // Builds the screen without showing it; tests that need it visible call show() themselves. The
    // caller owns the screen, which is gone at the end of the test, before cleanup() drops the
    // workplace.
    std::unique_ptr<CalendarScreen> open(const QVariantList &args = {});
    QColor colourOf(CalendarScreen &screen, const QDate &date) const {
        return screen.cellColour(CalendarMonth::cellOf(date));
    }
    QPushButton *cellOf(CalendarScreen &screen, const QDate &date) const {
        return screen.cell(CalendarMonth::cellOf(date));
    }

    std::unique_ptr<UiWorkplace> m_wp;
};

// Qt Test calls this before each test function and before each row of a data-driven one, so
// holidays and settings from one row do not reach the next.
void TestCalendarScreen::init() {
    m_wp = std::make_unique<UiWorkplace>();
    m_wp->makeProjectDatabase(m_wp->dataFolder());
    // Day names are in upper case and each is followed by a comma, the last one too.
    m_wp->sv.inhibitdays = QStringLiteral("SAT,SUN,");
}

void TestCalendarScreen::cleanup() {
    m_wp.reset();
}

std::unique_ptr<CalendarScreen> TestCalendarScreen::open(const QVariantList &args) {
    return std::make_unique<CalendarScreen>(*m_wp->context, args);
}

// The grid has 35 cells in rows of seven, from Sunday in cell 1 to Saturday in cell 7. Days that
// would need a sixth row wrap round to the top. With the 1st on a Saturday it takes cell 7, the
// 29th takes 35, and the 30th and 31st, which would be 36 and 37, take 1 and 2.
void TestCalendarScreen::cellPlacement_data() {
    QTest::addColumn<QDate>("month");
    QTest::addColumn<QString>("cells");
    QTest::addColumn<QList<int>>("empty");

    QTest::newRow("31 days from a Saturday")
        << day("2020-08-14") << "1:7,29:35,30:1,31:2" << QList<int>{3, 4, 5, 6};
    QTest::newRow("31 days from a Friday")
        << day("2021-01-01") << "1:6,2:7,30:35,31:1" << QList<int>{2, 3, 4, 5};
    QTest::newRow("30 days from a Saturday")
        << day("2025-11-30") << "1:7,29:35,30:1" << QList<int>{2, 3, 4, 5, 6};
    // 28 days from a Sunday fill exactly four rows, so the whole fifth row is hidden.
    QTest::newRow("28 days from a Sunday")
        << day("2015-02-10") << "1:1,7:7,8:8,28:28" << QList<int>{29, 30, 31, 32, 33, 34, 35};
    QTest::newRow("leap February from a Thursday")
        << day("2024-02-29") << "1:5,3:7,29:33" << QList<int>{1, 2, 3, 4, 34, 35};
    QTest::newRow("30 days from a Friday")
        << day("2024-11-05") << "1:6,30:35" << QList<int>{1, 2, 3, 4, 5};
}

void TestCalendarScreen::cellPlacement() {
    QFETCH(QDate, month);
    QFETCH(QString, cells);
    QFETCH(QList<int>, empty);

    auto screen = open({month});
    for (const auto &[d, cell] : placements(cells)) {
        QCOMPARE(CalendarMonth::cellOf(QDate(month.year(), month.month(), d)), cell);
        // A field width of 2 puts a blank before one-digit days, so the caption of the 1st is "
        // 1".
        QCOMPARE(screen->cell(cell)->text(), QStringLiteral("%1").arg(d, 2));
        // The screen itself is not shown, so isVisible() would be false for each cell. isHidden()
        // tells whether the cell was hidden on its own account.
        QVERIFY(!screen->cell(cell)->isHidden());
    }
    // Each day in exactly one visible cell; the others hidden.
    QSet<QString> shown;
    for (int cell = 1; cell <= 35; ++cell) {
        const bool hidden = screen->cell(cell)->isHidden();
        QCOMPARE(hidden, empty.contains(cell));
        // dateInCell has to agree with the screen: it gives an invalid date for exactly the cells
        // that are hidden.
        QCOMPARE(CalendarMonth::dateInCell(month, cell).isValid(), !hidden);
        if (!hidden)
            shown.insert(screen->cell(cell)->text());
    }
    // A set drops duplicates, so its size equals the length of the month only if no day is
    // missing.
    QCOMPARE(int(shown.size()), month.daysInMonth());
    // The argument is more than a month: its day becomes the selected day, as in 14 for
    // 2020-08-14.
    QCOMPARE(screen->findChild<QLineEdit *>("dayField")->text(), QString::number(month.day()));
    QCOMPARE(screen->findChild<QLineEdit *>("monthField")->text(),
             CalendarMonth::monthName(month.month()));
    QCOMPARE(screen->findChild<QLineEdit *>("yearField")->text(), QString::number(month.year()));
}

// Works in the current month because the colour of today is part of the test. The sample days are
// therefore searched for, and each search steps round today where today would have another colour.
void TestCalendarScreen::colours() {
    const QDate today = QDate::currentDate();
    // A weekday of today's month that is not today, and a Saturday of it.
    QDate weekday = QDate(today.year(), today.month(), 1);
    while (weekday.dayOfWeek() > 5 || weekday == today)
        weekday = weekday.addDays(1);
    QDate plainWeekday = weekday.addDays(1);
    while (plainWeekday.dayOfWeek() > 5 || plainWeekday == today)
        plainWeekday = plainWeekday.addDays(1);
    QDate saturday = QDate(today.year(), today.month(), 1);
    while (saturday.dayOfWeek() != 6)
        saturday = saturday.addDays(1);
    // The first Saturday is the 7th at the latest, so this Sunday is the 8th at the latest. Even
    // moved on by a week it stays in the month on screen.
    QDate sunday = saturday.addDays(1);
    if (sunday == today)
        sunday = sunday.addDays(7);

    Database &db = m_wp->context->project();
    // Toggling a day that is not yet a holiday makes it one. The Sunday is marked as well to show
    // that red wins over the blue of a non-working day.
    Holidays::toggle(db, m_wp->sv, weekday);
    Holidays::toggle(db, m_wp->sv, sunday);

    auto screen = open();
    QCOMPARE(screen->selectedDate(), today);
    QCOMPARE(colourOf(*screen, weekday), QColor(255, 0, 0));
    QCOMPARE(colourOf(*screen, sunday), QColor(255, 0, 0));
    QCOMPARE(colourOf(*screen, plainWeekday), QColor(0, 0, 0));
    // When the Saturday is today, the check of today below expects the same blue.
    if (saturday != today)
        QCOMPARE(colourOf(*screen, saturday), QColor(0, 0, 255));
    const bool todayWorked = today.dayOfWeek() <= 5;
    // Green marks today only when it is a working day; on a weekend the blue of a non-working day
    // wins.
    QCOMPARE(colourOf(*screen, today), todayWorked ? QColor(0, 128, 0) : QColor(0, 0, 255));

    // Today on a non-working weekday shows blue; a holiday that is today shows red.
    const QString names[] = {"MON,", "TUE,", "WED,", "THU,", "FRI,", "SAT,", "SUN,"};
    // dayOfWeek() counts from 1 for Monday, hence the minus 1. This replaces the whole list, so
    // today's weekday is now the only one that is not worked.
    m_wp->sv.inhibitdays = names[today.dayOfWeek() - 1];
    screen = open();
    QCOMPARE(colourOf(*screen, today), QColor(0, 0, 255));
    Holidays::toggle(db, m_wp->sv, today);
    screen = open();
    QCOMPARE(colourOf(*screen, today), QColor(255, 0, 0));
    // Lower-case names name no day.
    m_wp->sv.inhibitdays = QStringLiteral("sat,sun,");
    // 2 March 2024 is a Saturday, which would be blue if the lower-case names counted.
    screen = open({QDate(2024, 3, 1)});
    QCOMPARE(colourOf(*screen, QDate(2024, 3, 2)), QColor(0, 0, 0));
}

// Moving by a month or a year keeps the day where the target month has it and otherwise takes that
// month's last day: 31 January 2023 goes to 28 February, and 29 February 2024 goes to 28 February
// 2025.
void TestCalendarScreen::navigation_data() {
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QDate>("expected");

    QTest::newRow("31 Jan to February")
        << day("2023-01-31") << "nextMonthButton" << day("2023-02-28");
    QTest::newRow("31 Jan to leap February")
        << day("2024-01-31") << "nextMonthButton" << day("2024-02-29");
    QTest::newRow("December to January")
        << day("2023-12-31") << "nextMonthButton" << day("2024-01-31");
    QTest::newRow("January to December")
        << day("2024-01-15") << "prevMonthButton" << day("2023-12-15");
    QTest::newRow("31 Mar back to February")
        << day("2024-03-31") << "prevMonthButton" << day("2024-02-29");
    QTest::newRow("29 Feb next year") << day("2024-02-29") << "nextYearButton" << day("2025-02-28");
    QTest::newRow("29 Feb previous year")
        << day("2024-02-29") << "prevYearButton" << day("2023-02-28");
    QTest::newRow("next year") << day("2023-06-10") << "nextYearButton" << day("2024-06-10");
    QTest::newRow("today") << day("1999-06-10") << "todayButton" << QDate::currentDate();
}

void TestCalendarScreen::navigation() {
    QFETCH(QDate, start);
    QFETCH(QString, button);
    QFETCH(QDate, expected);

    auto screen = open({start});
    QTest::mouseClick(screen->findChild<QPushButton *>(button), Qt::LeftButton);
    QCOMPARE(screen->selectedDate(), expected);
    QCOMPARE(screen->findChild<QLineEdit *>("monthField")->text(),
             CalendarMonth::monthName(expected.month()));
    // Shows that the grid was refilled for the new month and that the selection did not move
    // alone.
    QCOMPARE(cellOf(*screen, expected)->text(), QStringLiteral("%1").arg(expected.day(), 2));
    QVERIFY(screen->isVisible() == false);
}

// The keys act only when pressed without a modifier, so the rows with Shift, Ctrl or Alt expect
// the start date unchanged.
void TestCalendarScreen::navigationKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QDate>("expected");

    const QDate start = day("2024-01-31");
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 0 << day("2024-02-29");
    QTest::newRow("Page Up") << int(Qt::Key_PageUp) << 0 << day("2023-12-31");
    QTest::newRow("Home") << int(Qt::Key_Home) << 0 << QDate::currentDate();
    QTest::newRow("Shift+Page Down") << int(Qt::Key_PageDown) << int(Qt::ShiftModifier) << start;
    QTest::newRow("Ctrl+Page Up") << int(Qt::Key_PageUp) << int(Qt::ControlModifier) << start;
    QTest::newRow("Alt+Home") << int(Qt::Key_Home) << int(Qt::AltModifier) << start;
}

void TestCalendarScreen::navigationKeys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QDate, expected);

    auto screen = open({day("2024-01-31")});
    // The key goes to a day cell and not to the screen, because that is where the focus sits while
    // someone uses the calendar.
    QTest::keyClick(cellOf(*screen, day("2024-01-31")), Qt::Key(key),
                    Qt::KeyboardModifiers(modifiers));
    QCOMPARE(screen->selectedDate(), expected);
}

// A right click both selects the day and switches its holiday state. The table is read after each
// click to show that the change is written at once, without "Ok".
void TestCalendarScreen::rightClickTogglesHoliday() {
    Database &db = m_wp->context->project();
    const QDate wednesday = day("2024-03-13");
    auto screen = open({day("2024-03-04")});
    QVERIFY(!screen->hint()->isHidden());
    QCOMPARE(screen->hint()->text(),
             QStringLiteral("Use right mouse button to toggle\n'days off'."));

    QTest::mouseClick(cellOf(*screen, wednesday), Qt::RightButton);
    QCOMPARE(screen->selectedDate(), wednesday);
    QCOMPARE(colourOf(*screen, wednesday), QColor(255, 0, 0));
    QCOMPARE(holidayRows(db), QList<QDate>{wednesday});
    // The project's calendar must see the new holiday too, not only the screen and the table.
    QVERIFY(m_wp->context->calendar().isHoliday(wednesday));

    QTest::mouseClick(cellOf(*screen, wednesday), Qt::RightButton);
    QCOMPARE(colourOf(*screen, wednesday), QColor(0, 0, 0));
    // One empty date, not an empty list: removing a holiday clears HDATE and keeps the row.
    QCOMPARE(holidayRows(db), QList<QDate>{QDate()});

    // The freed row is reused for the next holiday; a weekend day turns from blue to red.
    const QDate saturday = day("2024-03-16");
    QCOMPARE(colourOf(*screen, saturday), QColor(0, 0, 255));
    QTest::mouseClick(cellOf(*screen, saturday), Qt::RightButton);
    QCOMPARE(colourOf(*screen, saturday), QColor(255, 0, 0));
    QCOMPARE(holidayRows(db), QList<QDate>{saturday});

    // Changes stay when the screen is cancelled.
    screen->closeButton()->click();
    QCOMPARE(holidayRows(db), QList<QDate>{saturday});
}

// With calendarlck set, a right click still selects the day but changes no holiday, and the hint
// about the right button is hidden.
void TestCalendarScreen::lockedHolidaysOnlySelect() {
    m_wp->sv.calendarlck = true;
    const QDate wednesday = day("2024-03-13");
    auto screen = open({day("2024-03-04")});
    QVERIFY(screen->hint()->isHidden());
    QTest::mouseClick(cellOf(*screen, wednesday), Qt::RightButton);
    QCOMPARE(screen->selectedDate(), wednesday);
    QCOMPARE(colourOf(*screen, wednesday), QColor(0, 0, 0));
    // No row at all, not even a free one, so the day was not switched on and off again.
    QVERIFY(holidayRows(m_wp->context->project()).isEmpty());
}

// Times are in tenths of a second and the first click comes at 1000. A gap of 4 still makes a
// double click, while a gap of 5 is two single clicks.
void TestCalendarScreen::doubleClick_data() {
    QTest::addColumn<qint64>("secondClick");
    QTest::addColumn<bool>("closes");

    QTest::newRow("4 tenths later") << qint64(1004) << true;
    QTest::newRow("5 tenths later") << qint64(1005) << false;
}

void TestCalendarScreen::doubleClick() {
    QFETCH(qint64, secondClick);
    QFETCH(bool, closes);

    // Saturday 16 March is non-working: "Ok" is disabled, a double click still closes.
    auto screen = open({day("2024-03-04")});
    qint64 now = 1000;
    // The clock reads `now` by reference, so assigning to it later moves the time between the
    // clicks without waiting.
    screen->setClock([&now] { return now; });
    screen->show();
    QTest::mouseClick(cellOf(*screen, day("2024-03-12")), Qt::LeftButton);
    QVERIFY(screen->isVisible());
    QCOMPARE(screen->selectedDate(), day("2024-03-12"));
    now = secondClick;
    // The second click is on another day than the first. Only the time between them counts, and
    // the day of the second click is the one returned.
    QTest::mouseClick(cellOf(*screen, day("2024-03-16")), Qt::LeftButton);
    QCOMPARE(screen->selectedDate(), day("2024-03-16"));
    QVERIFY(!screen->okButton()->isEnabled());
    // The time of the click is recorded whether or not it closed the screen, as the next click is
    // measured against it.
    QCOMPARE(m_wp->sv.lastclickt, secondClick);
    QCOMPARE(screen->isVisible(), !closes);
    if (closes) {
        QCOMPARE(screen->result(), int(QDialog::Accepted));
        QCOMPARE(screen->returnedDate(), day("2024-03-16"));
        QCOMPARE(m_wp->sv.date, day("2024-03-16"));
    }
}

// While inhibithols is true, "Ok" is refused for weekends and holidays. While it is false, as in
// the report rows, any of these days may be confirmed.
void TestCalendarScreen::okFollowsInhibithols_data() {
    QTest::addColumn<bool>("inhibithols");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("okEnabled");

    QTest::newRow("working day") << true << day("2024-03-12") << true;
    QTest::newRow("Saturday") << true << day("2024-03-16") << false;
    QTest::newRow("holiday") << true << day("2024-03-13") << false;
    QTest::newRow("report: Saturday") << false << day("2024-03-16") << true;
    QTest::newRow("report: holiday") << false << day("2024-03-13") << true;
}

void TestCalendarScreen::okFollowsInhibithols() {
    QFETCH(bool, inhibithols);
    QFETCH(QDate, date);
    QFETCH(bool, okEnabled);

    // 13 March 2024 is a Wednesday, so only this holiday makes it a non-working day.
    Holidays::toggle(m_wp->context->project(), m_wp->sv, day("2024-03-13"));
    m_wp->sv.inhibithols = inhibithols;
    auto screen = open({day("2024-03-04")});
    // 4 March is a Monday, so "Ok" starts enabled in each row and a disabled button later is the
    // effect of the click.
    QVERIFY(screen->okButton()->isEnabled());
    screen->show();
    QTest::mouseClick(cellOf(*screen, date), Qt::LeftButton);
    QCOMPARE(screen->okButton()->isEnabled(), okEnabled);
    // Its caption is blue only while it can be pressed.
    QCOMPARE(bluePixels(screen->okButton()) > 0, okEnabled);
    // Back on a working day "Ok" is enabled again.
    screen->findChild<QPushButton *>("nextMonthButton")->click();
    // The same day in April is Friday the 12th, Tuesday the 16th or Saturday the 13th. In the
    // holiday row with inhibithols true "Ok" therefore has to stay disabled, which the weekday
    // part of the condition allows for.
    QCOMPARE(screen->selectedDate().dayOfWeek() < 6 || !inhibithols,
             screen->okButton()->isEnabled());
}

// On cancel, sv.date gets back the date that was passed in, even an empty one, or today if no date
// was passed. An empty date selects today on the screen, so "Ok" returns today where cancel
// returns the empty date.
void TestCalendarScreen::openAndReturn_data() {
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QDate>("selected");
    QTest::addColumn<QDate>("returned");

    const QDate today = QDate::currentDate();
    const QDate given = day("2024-05-20");
    QTest::newRow("no argument, cancel") << QVariantList{} << false << today << today;
    // The argument has to be a QDate; a text that looks like a date is not read and counts as no
    // argument.
    QTest::newRow("not a date, cancel")
        << QVariantList{QStringLiteral("20/05/2024")} << false << today << today;
    QTest::newRow("a date, cancel") << QVariantList{given} << false << given << given;
    QTest::newRow("a date, Ok") << QVariantList{given} << true << given << given;
    QTest::newRow("empty date, cancel") << QVariantList{QDate()} << false << today << QDate();
    QTest::newRow("empty date, Ok") << QVariantList{QDate()} << true << today << today;
}

void TestCalendarScreen::openAndReturn() {
    QFETCH(QVariantList, args);
    QFETCH(bool, confirm);
    QFETCH(QDate, selected);
    QFETCH(QDate, returned);

    // Some rows confirm today, which may fall on a weekend, and "Ok" would then be disabled.
    m_wp->sv.inhibithols = false;
    // A date that no row expects, so a screen that leaves sv.date alone fails the test.
    m_wp->sv.date = day("1990-01-01");
    int result = -1;
    m_wp->ui.onScreen(QStringLiteral("CALENDAR"), [&](QDialog &dialog) {
        auto &screen = static_cast<CalendarScreen &>(dialog);
        // Neither -1 nor -2 equals Accepted (1) or Rejected (0), so a value returned from here
        // cannot pass for the expected result below.
        if (screen.selectedDate() != selected || !screen.isVisible())
            return -1;
        if (confirm)
            QTest::mouseClick(screen.okButton(), Qt::LeftButton);
        else
            QTest::keyClick(&screen, Qt::Key_Escape);
        return -2;
    });
    result = m_wp->ui.openScreen(QStringLiteral("CALENDAR"), args);
    QCOMPARE(result, confirm ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(m_wp->sv.date, returned);
}

void TestCalendarScreen::keyboardFocusSelects() {
    auto screen = open({day("2015-02-03")}); // February 2015 begins on a Sunday, in cell 1
    screen->show();
    screen->activateWindow();
    // The focus checks need an active window, as QApplication::focusWidget() is null without one.
    QVERIFY(QTest::qWaitForWindowActive(screen.get()));
    // The focus starts on the selected day, so the keys work without a click first.
    QCOMPARE(QApplication::focusWidget(), cellOf(*screen, day("2015-02-03")));

    // Tab, Left and Right move by a day, Up and Down by a week. As the 1st is in cell 1, day and
    // cell number are the same throughout, and Down goes from 4 to 11.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(screen->selectedDate(), day("2015-02-04"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(screen->selectedDate(), day("2015-02-11"));
    QCOMPARE(QApplication::focusWidget(), cellOf(*screen, day("2015-02-11")));
    // Shift+Tab reaches a widget as Key_Backtab, so that is the key to send.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(screen->selectedDate(), day("2015-02-10"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QCOMPARE(screen->selectedDate(), day("2015-02-03"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QCOMPARE(screen->selectedDate(), day("2015-02-02"));
    // Focus arriving on the first cell selects nothing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QCOMPARE(QApplication::focusWidget(), screen->cell(1));
    QCOMPARE(screen->selectedDate(), day("2015-02-02"));
    // Arrows stop at the edges of the month.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), screen->cell(1));
    // Leads from cell 1 to the 2nd, which had stayed selected all along, so focus and selection
    // agree again before Enter.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), cellOf(*screen, day("2015-02-02")));
    // Enter confirms through "Ok".
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(screen->result(), int(QDialog::Accepted));
    QCOMPARE(m_wp->sv.date, day("2015-02-02"));
}

void TestCalendarScreen::dateFieldOpensCalendar() {
    ScreenBase host(*m_wp->context, QStringLiteral("HOST"), QStringLiteral("Host"));
    // The host is the parent and deletes the field, so the field must not be deleted here.
    auto *field = new DateField(&host);
    CalendarPicker::attach(host, field);
    QVERIFY(field->calendarKey());
    host.show();

    // Starts with the value that the checks refuse, so the test also fails if the handler never
    // runs.
    bool inhibitholsWhileShown = true;
    bool confirm = true;
    QDate openedOn;
    // Confirmed: the field takes the date; `inhibithols` is false only while the calendar shows.
    // Cancelled: the field is left as it was, an empty field and a text that is not a date too.
    m_wp->ui.onScreen(QStringLiteral("CALENDAR"), [&](QDialog &dialog) {
        auto &screen = static_cast<CalendarScreen &>(dialog);
        inhibitholsWhileShown = m_wp->sv.inhibithols;
        openedOn = screen.selectedDate();
        // Moves away from the opening date first, so that in the cancelled runs there is a changed
        // selection that must not reach the field.
        screen.findChild<QPushButton *>("nextMonthButton")->click();
        if (!confirm) {
            screen.closeButton()->click();
            return 0;
        }
        // Puts the last click ten seconds back. The next click could otherwise count as the second
        // half of a double click and close the screen before "Ok" is pressed.
        m_wp->sv.lastclickt = tenthsSinceMidnight() - 100;
        QTest::mouseClick(cellOf(screen, openedOn.addMonths(1)), Qt::LeftButton);
        screen.okButton()->click();
        return 0;
    });
    field->setDate(day("2024-05-15"));
    // The checks that follow rely on F7 returning only after the calendar has closed.
    QTest::keyClick(field, Qt::Key_F7);
    QCOMPARE(openedOn, day("2024-05-15"));
    QVERIFY(!inhibitholsWhileShown);
    // The flag must be back to true afterwards, or screens opened later would let non-working days
    // through.
    QVERIFY(m_wp->sv.inhibithols);
    QCOMPARE(field->date(), day("2024-06-15")); // a Saturday: "Ok" stays enabled

    confirm = false;
    field->setDate(QDate());
    QTest::keyClick(field, Qt::Key_F7);
    // An empty field opens the calendar on today, yet cancelling returns the empty date and not
    // today.
    QCOMPARE(openedOn, QDate::currentDate());
    QCOMPARE(field->text(), QString());
    QCOMPARE(m_wp->sv.date, QDate());

    // There is no 31 February, so the calendar opens on today as for an empty field, and the typed
    // text must survive the cancel. pickDate is called directly here to see that it returns false
    // when nothing was chosen.
    field->setText(QStringLiteral("31/02/2024"));
    QVERIFY(!CalendarPicker::pickDate(host, field));
    QCOMPARE(openedOn, QDate::currentDate());
    QCOMPARE(field->text(), QStringLiteral("31/02/2024"));
    // Two openings by F7 and one by pickDate: each request opened the calendar exactly once.
    QCOMPARE(m_wp->ui.screensOpened.count(QStringLiteral("CALENDAR")), 3);
}

QTEST_MAIN(TestCalendarScreen)
#include "tst_calendarscreen.moc"
