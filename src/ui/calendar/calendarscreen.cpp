/*
 * Draws one month as a grid of day cells and turns clicks, focus moves and keys on them into a
 * selected date. A new selection ends in refresh(), which redraws the cells from the project's
 * calendar and puts the focus on the selected day; m_refreshing keeps the focus moves this causes
 * from being taken for picks. done() settles the date to hand back and puts it into the shared
 * value `date`, where CalendarPicker::pickDate() reads it once the screen has closed. The holiday
 * import and the due-date export run from here too, and report through the screen's message or an
 * error box.
 */
#include "ui/calendar/calendarscreen.h"

#include "core/app/appcontext.h"
#include "core/calendar/calendarmonth.h"
#include "core/calendar/datefunctions.h"
#include "core/calendar/holidayimport.h"
#include "core/calendar/projectcalendar.h"
#include "core/calendarexport/duedatesexport.h"
#include "ui/calendar/holidayimportscreen.h"
#include "ui/framework/buttons.h"
#include "ui/widgets/datefield.h"

#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Sunday comes first, as in the grid's columns; QDate::dayOfWeek() counts from Monday instead.
const char *const headings[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// A day cell: a button that also reports right clicks, keyboard focus and keys.
class DayCell : public QPushButton {
public:
    using QPushButton::QPushButton;

    // Each callback may be left unset. keyPressed returns true when it has used the key; otherwise
    // the button handles the key itself.
    std::function<void()> rightClicked;
    std::function<void()> keyboardFocus;
    std::function<bool(QKeyEvent *)> keyPressed;

protected:
    void mousePressEvent(QMouseEvent *event) override {
        if (event->button() == Qt::RightButton) {
            // The press is used up here, so it does not travel on to the parent widget.
            event->accept();
            if (rightClicked)
                rightClicked();
            return;
        }
        QPushButton::mousePressEvent(event);
    }
    // Only arrivals by Tab or Shift+Tab are reported. A mouse click brings the focus with another
    // reason and is handled through clicked(), so one click is not taken for two picks.
    void focusInEvent(QFocusEvent *event) override {
        QPushButton::focusInEvent(event);
        if ((event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) &&
            keyboardFocus)
            keyboardFocus();
    }
    void keyPressEvent(QKeyEvent *event) override {
        if (keyPressed && keyPressed(event)) {
            event->accept();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

QLineEdit *displayField(QWidget *parent, const QString &name, int width) {
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setReadOnly(true);
    // Keeps the box out of the Tab order, which then runs over the controls that can be used.
    field->setFocusPolicy(Qt::NoFocus);
    field->setAlignment(Qt::AlignCenter);
    field->setStyleSheet(QStringLiteral("color: rgb(0,0,255);"));
    field->setMinimumWidth(width);
    return field;
}

// The selected day differs only in its background, so its text keeps the colour that tells what
// kind of day it is.
QString cellStyle(const QColor &colour, bool selected) {
    return QStringLiteral("QPushButton { color: rgb(%1,%2,%3); font-family: monospace; "
                          "border: 1px solid rgb(190,190,190); background: %4; padding: 4px; }"
                          "QPushButton:focus { border: 2px solid rgb(0,0,160); }")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(selected ? QStringLiteral("rgb(255,255,192)") : QStringLiteral("white"));
}

} // namespace

CalendarScreen::CalendarScreen(AppContext &context, const QVariantList &args)
    : ScreenBase(context, QStringLiteral("CALENDAR"), tr("Calendar"))
    , m_clock([] { return tenthsSinceMidnight(); }) {
    const QDate today = QDate::currentDate();
    m_selected = today;
    m_cancelDate = today;
    // The type is tested apart from the value, so that an empty QDate, which must come back on
    // cancel, is told from an argument of some other type, which counts as none.
    if (!args.isEmpty() && args.first().metaType().id() == QMetaType::QDate) {
        const QDate given = args.first().toDate();
        if (given.isValid())
            m_selected = given;
        m_cancelDate = given.isValid() ? given : QDate();
    }
    m_returned = m_cancelDate;

    auto *top = new QHBoxLayout;
    m_day = displayField(this, QStringLiteral("dayField"), 40);
    m_month = displayField(this, QStringLiteral("monthField"), 110);
    m_year = displayField(this, QStringLiteral("yearField"), 60);
    // The boxes above the month and beside it carry no captions: each is read by what it shows.
    m_day->setAccessibleName(tr("Day"));
    m_month->setAccessibleName(tr("Month"));
    m_year->setAccessibleName(tr("Year"));
    top->addWidget(m_day);
    top->addWidget(m_month, 1);
    top->addWidget(m_year);

    auto *grid = new QGridLayout;
    grid->setSpacing(2);
    for (int column = 0; column < CalendarMonth::columnCount; ++column) {
        auto *heading = new QLabel(tr(headings[column]), this);
        heading->setAlignment(Qt::AlignCenter);
        grid->addWidget(heading, 0, column);
    }
    for (int i = 0; i < CalendarMonth::cellCount; ++i) {
        const int number = i + 1;
        auto *cell = new DayCell(this);
        cell->setObjectName(QStringLiteral("cell%1").arg(number));
        // Leaves the default role with "Ok": an auto-default cell would take it over on getting
        // the focus, and Enter would then click the cell.
        cell->setAutoDefault(false);
        cell->setMinimumSize(36, 28);
        QSizePolicy policy = cell->sizePolicy();
        // A hidden cell keeps its space, so the grid does not shift or resize from month to month.
        policy.setRetainSizeWhenHidden(true);
        cell->setSizePolicy(policy);
        cell->rightClicked = [this, number] { rightClickCell(number); };
        cell->keyboardFocus = [this, number] { focusArrived(number); };
        cell->keyPressed = [this, number](QKeyEvent *event) {
            return cellKey(number, event->key(), event->modifiers());
        };
        connect(cell, &QPushButton::clicked, this, [this, number] { clickCell(number); });
        // Row 0 holds the headings. Index 9, for example, goes to row 1 + 9 / 7 = 2 and column 9 %
        // 7 = 2, the Tuesday of the second week row.
        grid->addWidget(cell, 1 + i / CalendarMonth::columnCount, i % CalendarMonth::columnCount);
        m_cells[i] = cell;
    }

    auto *side = new QVBoxLayout;
    QPushButton *todayButton = makeButton(this, tr("Today"), QStringLiteral("todayButton"));
    m_today = displayField(this, QStringLiteral("todayField"), 90);
    m_today->setAccessibleName(tr("Today"));
    QPushButton *nextMonth = makeButton(this, tr("Next Month"), QStringLiteral("nextMonthButton"));
    QPushButton *prevMonth = makeButton(this, tr("Prev. Month"), QStringLiteral("prevMonthButton"));
    QPushButton *nextYear = makeButton(this, tr("Next Year"), QStringLiteral("nextYearButton"));
    QPushButton *prevYear = makeButton(this, tr("Prev. Year"), QStringLiteral("prevYearButton"));
    // Calendar files belong to the holiday table: a date picked for a report field (with
    // `inhibithols` off while it shows) has no use for them.
    if (sv().inhibithols) {
        m_importHolidays =
            makeButton(this, tr("Import Holidays..."), QStringLiteral("importHolidaysButton"));
        m_exportDueDates =
            makeButton(this, tr("Export Due Dates..."), QStringLiteral("exportDueDatesButton"));
        // In view-only mode the import button exists but stays hidden, while the export stays on
        // offer.
        m_importHolidays->setVisible(!sv().viewOnly());
    }
    m_ok = makeButton(this, tr("Ok"), QStringLiteral("okButton"));
    // Bold and blue while it can be pressed; disabled, it is drawn as the style draws disabled
    // text, so that it does not look pressable.
    m_ok->setStyleSheet(
        QStringLiteral("QPushButton { font-weight: bold; color: rgb(0,0,255); }"
                       "QPushButton:disabled { color: %1; }")
            .arg(m_ok->palette().color(QPalette::Disabled, QPalette::ButtonText).name()));
    m_ok->setDefault(true);
    side->addWidget(todayButton);
    side->addWidget(m_today);
    side->addSpacing(8);
    for (QPushButton *b : {nextMonth, prevMonth, nextYear, prevYear})
        side->addWidget(b);
    // The two buttons are made together or not at all, so this test covers m_exportDueDates as
    // well.
    if (m_importHolidays) {
        side->addSpacing(8);
        side->addWidget(m_importHolidays);
        side->addWidget(m_exportDueDates);
        connect(m_importHolidays, &QPushButton::clicked, this, &CalendarScreen::importHolidays);
        connect(m_exportDueDates, &QPushButton::clicked, this, &CalendarScreen::exportDueDates);
    }
    side->addStretch(1);
    side->addWidget(m_ok);

    auto *middle = new QHBoxLayout;
    middle->addLayout(grid, 1);
    middle->addSpacing(8);
    middle->addLayout(side);

    m_hint = new QLabel(tr("Use right mouse button to toggle\n'days off'."), this);
    m_hint->setObjectName(QStringLiteral("hint"));
    m_hint->setStyleSheet(QStringLiteral("color: rgb(255,0,0);"));

    body()->addLayout(top);
    body()->addLayout(middle, 1);
    body()->addWidget(m_hint);

    connect(todayButton, &QPushButton::clicked, this,
            [this] { setSelectedDate(QDate::currentDate()); });
    // addMonths() and addYears() fall back to the last day of a shorter month: 31 January 2023
    // plus one month is 28 February, and one month back from there is 28 January, not the 31st.
    connect(nextMonth, &QPushButton::clicked, this,
            [this] { setSelectedDate(m_selected.addMonths(1)); });
    connect(prevMonth, &QPushButton::clicked, this,
            [this] { setSelectedDate(m_selected.addMonths(-1)); });
    connect(nextYear, &QPushButton::clicked, this,
            [this] { setSelectedDate(m_selected.addYears(1)); });
    connect(prevYear, &QPushButton::clicked, this,
            [this] { setSelectedDate(m_selected.addYears(-1)); });
    connect(m_ok, &QPushButton::clicked, this, [this] { accept(); });

    // Must come after all the widgets are made, because refresh() writes to the fields, the cells,
    // the hint and "Ok" without testing them for null.
    refresh();
}

// Numbers count from 1 and the array from 0; a number out of range gives null.
QPushButton *CalendarScreen::cell(int number) const {
    if (number < 1 || number > CalendarMonth::cellCount)
        return nullptr;
    return m_cells[number - 1];
}

// An invalid colour means that the cell shows no day of the month, or that the number is out of
// range.
QColor CalendarScreen::cellColour(int number) const {
    if (number < 1 || number > CalendarMonth::cellCount)
        return {};
    return m_colours[number - 1];
}

void CalendarScreen::setSelectedDate(const QDate &date) {
    if (!date.isValid())
        return;
    m_selected = date;
    refresh();
}

// QDialog's accept() and reject() both end here. The date is stored before the base class closes
// the screen, so the opener finds it in place.
void CalendarScreen::done(int result) {
    m_returned = result == QDialog::Accepted ? m_selected : m_cancelDate;
    sv().date = m_returned;
    ScreenBase::done(result);
}

void CalendarScreen::activated() {
    refresh();
}

void CalendarScreen::refresh() {
    // Focus moving while cells change is the screen's own doing, never a pick.
    const bool nested = m_refreshing;
    m_refreshing = true;
    const WorkingCalendar &calendar = context().calendar();
    const QDate today = QDate::currentDate();

    m_ok->setEnabled(true);
    m_day->setText(QString::number(m_selected.day()));
    m_month->setText(CalendarMonth::monthName(m_selected.month()));
    m_year->setText(QString::number(m_selected.year()));
    m_today->setText(DateField::formatDate(today, sv().usDateFormat));
    m_hint->setVisible(!sv().calendarlck);

    // An invalid colour marks a cell as unused until a day claims it. The hiding loop below goes
    // by this mark, so dayColour() must give a valid colour for every day, or that day would
    // vanish.
    m_colours.fill(QColor());
    const QDate first = firstDay(m_selected);
    for (int d = 1; d <= first.daysInMonth(); ++d) {
        const QDate date(first.year(), first.month(), d);
        // The index is used unchecked, so cellOf() must stay within 1 to 35 for every date. A
        // 31-day month starting on a Saturday is the hardest case: laid out in plain weeks it
        // would take 6 + 31 = 37 cells.
        const int index = CalendarMonth::cellOf(date) - 1;
        const QColor colour = CalendarMonth::dayColour(calendar, date, today);
        m_colours[index] = colour;
        QPushButton *c = m_cells[index];
        c->setText(CalendarMonth::cellText(date));
        c->setStyleSheet(cellStyle(colour, date == m_selected));
        c->show();
    }
    // Cells of days that the month does not have are hidden, after the month's cells are
    // shown so that a hidden focus cell hands the focus to a day of this month.
    for (int i = 0; i < CalendarMonth::cellCount; ++i) {
        if (!m_colours[i].isValid())
            m_cells[i]->hide();
    }
    // Tested on each refresh, so a right click that changes the selected day's state also switches
    // "Ok" on or off at once.
    if (sv().inhibithols && CalendarMonth::isDayOff(calendar, m_selected))
        m_ok->setEnabled(false);
    focusSelectedCell();
    // The earlier value is put back rather than false, so that a refresh running inside another
    // does not lift the outer one's guard.
    m_refreshing = nested;
}

void CalendarScreen::focusSelectedCell() {
    m_cells[CalendarMonth::cellOf(m_selected) - 1]->setFocus(Qt::OtherFocusReason);
}

void CalendarScreen::clickCell(int number) {
    const QDate date = CalendarMonth::dateInCell(m_selected, number);
    if (!date.isValid())
        return;
    // The day is selected before the click is timed, so when two quick clicks fall on different
    // days, the second day is the one confirmed.
    setSelectedDate(date);
    if (dblclick(sv().lastclickt, m_clock()))
        accept();
}

void CalendarScreen::rightClickCell(int number) {
    const QDate date = CalendarMonth::dateInCell(m_selected, number);
    if (!date.isValid())
        return;
    // Set directly, not through setSelectedDate(), which would redraw the cells before the holiday
    // is toggled; the one refresh() below shows both changes.
    m_selected = date;
    Holidays::toggle(context().project(), sv(), date);
    refresh();
}

void CalendarScreen::focusArrived(int number) {
    // The first cell is where the focus lands before the screen first moves it to the selected
    // day; arriving there picks nothing.
    if (m_refreshing || number == 1)
        return;
    // m_selected is still the old day here, but it lies in the month on show, and that is what
    // turns a cell number into a date.
    const QDate date = CalendarMonth::dateInCell(m_selected, number);
    if (date.isValid() && date != m_selected)
        setSelectedDate(date);
}

// True means the key has been used. False hands it back to the button, so Space, for example,
// still presses the cell.
bool CalendarScreen::cellKey(int number, int key, Qt::KeyboardModifiers modifiers) {
    // The keypad modifier is not in this mask, so arrow keys on the keypad work as well.
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return false;
    switch (key) {
    case Qt::Key_Home:
        setSelectedDate(QDate::currentDate());
        return true;
    case Qt::Key_PageDown:
        setSelectedDate(m_selected.addMonths(1));
        return true;
    case Qt::Key_PageUp:
        setSelectedDate(m_selected.addMonths(-1));
        return true;
    // Arrow keys only move the focus; the day is then picked through focusArrived(). They count as
    // used even when the focus cannot move, as the button's own arrow handling would otherwise
    // send it to some other widget.
    case Qt::Key_Left:
        moveFocusBy(number, -1);
        return true;
    case Qt::Key_Right:
        moveFocusBy(number, 1);
        return true;
    case Qt::Key_Up:
        moveFocusBy(number, -7);
        return true;
    case Qt::Key_Down:
        moveFocusBy(number, 7);
        return true;
    default:
        return false;
    }
}

void CalendarScreen::moveFocusBy(int number, int days) {
    const QDate from = CalendarMonth::dateInCell(m_selected, number);
    if (!from.isValid())
        return;
    const QDate to = from.addDays(days);
    // The focus stays within the month: Down on 30 April would give 7 May and does nothing, while
    // Up on 10 April moves to the 3rd.
    if (to.month() != from.month() || to.year() != from.year())
        return;
    // This reason makes DayCell report the arrival, and the report is what selects the day. With
    // another reason the focus would move and the selection stay behind.
    m_cells[CalendarMonth::cellOf(to) - 1]->setFocus(Qt::TabFocusReason);
}

// Works in three steps: prepare() turns the file into a plan, the preview shows that plan, and
// apply() gets the same plan once it is accepted. Problems in the first or last step go to an
// error box and end the import.
void CalendarScreen::importHolidays() {
    const QString path = ui().chooseFile(tr("Import Holidays"), QDir::homePath(),
                                         tr("iCalendar files (*.ics *.ICS);;All files (*)"));
    if (path.isEmpty())
        return;
    // Clears the result of an earlier run, which would otherwise still stand there after an error
    // or a cancelled preview. Cancelling the file chooser leaves it alone.
    setMessage({});
    const HolidayImport::Prepared prepared = HolidayImport::prepare(context().project(), path);
    if (!prepared.ok()) {
        ui().error(prepared.problem);
        return;
    }
    HolidayImportScreen preview(context(), prepared.plan);
    if (runChild(preview) != QDialog::Accepted)
        return;
    const HolidayImport::Applied applied =
        HolidayImport::apply(context().project(), sv(), prepared.plan);
    if (!applied.ok()) {
        ui().error(applied.problem);
        return;
    }
    // Both values go in with one arg() call, so a file name that itself contains "%2" is not
    // mistaken for the place of the count.
    setMessage(tr("Holidays added from %1: %2.")
                   .arg(QFileInfo(path).fileName(), QString::number(applied.added)));
    refresh();
}

void CalendarScreen::exportDueDates() {
    // The outer trim matters when the project value is blank: " due dates.ics" loses its leading
    // space.
    const QString start = QDir::home().filePath(
        QStringLiteral("%1 due dates.ics").arg(sv().project.trimmed()).trimmed());
    QString path =
        ui().chooseSaveFile(tr("Export Due Dates"), start, tr("iCalendar files (*.ics *.ICS)"));
    if (path.isEmpty())
        return;
    // Only a name without a suffix is completed: "plan" becomes "plan.ics", but "plan.txt" stays
    // as chosen.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".ics");
    setMessage({});
    const DueDatesExport::Written written = DueDatesExport::write(context().project(), sv(), path);
    if (!written.ok()) {
        ui().error(written.problem);
        return;
    }
    setMessage(tr("Due-back dates written to %1: %2.")
                   .arg(QDir::toNativeSeparators(path), QString::number(written.events)));
}

namespace CalendarPicker {

bool pickDate(ScreenBase &screen, DateField *field, bool inhibithols) {
    SharedValues &values = screen.sv();
    // The destructor puts the old value back on each way out, also when the calendar is cancelled.
    // It must take its copy before the new value is set below.
    struct Restore {
        SharedValues &values;
        bool saved;
        ~Restore() { values.inhibithols = saved; }
    } restore{values, values.inhibithols};
    values.inhibithols = inhibithols;

    QVariantList args;
    if (field->isValid())
        args << QVariant(field->date());
    const int result = screen.openChild(QStringLiteral("CALENDAR"), args);
    if (result != QDialog::Accepted)
        return false;
    // CalendarScreen::done() has stored the confirmed date here before the child screen closed.
    field->setDate(values.date);
    field->setFocus();
    return true;
}

void attach(ScreenBase &screen, DateField *field, bool inhibithols) {
    field->setCalendarKey(true);
    // With the screen as context object the connection ends when the screen is destroyed, so the
    // captured reference is not used after that; destroying the field, the sender, ends it too.
    QObject::connect(field, &DateField::calendarRequested, &screen,
                     [&screen, field, inhibithols] { pickDate(screen, field, inhibithols); });
}

} // namespace CalendarPicker
