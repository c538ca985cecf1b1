#pragma once

#include "ui/framework/screenbase.h"

#include <QColor>
#include <QDate>
#include <array>
#include <functional>

class DateField;
class QLabel;
class QLineEdit;
class QPushButton;

// CALENDAR: one month at a time in 35 day cells (five rows of Sunday to Saturday), with the
// non-working weekdays, today and the project's holidays marked by colour. A left click picks a
// day (a second click within half a second, on any day, confirms it); a right click makes the
// day a holiday or a working day again. Opened for the holiday table or to pick a date.
//
// The argument is the date to open on: none, or a value that is not a date, opens on today; an
// empty date opens on today but gives the empty date back when cancelled. "Ok" or a double
// click returns the selected date, the close button or Escape the date to return on cancel;
// either way the returned date is also put into the shared value `date`. While `inhibithols`
// is set a non-working weekday or a holiday cannot be confirmed with "Ok". Kept for the holiday
// table, it also imports holidays from an iCalendar file (with a preview first) and exports the
// due-back dates of the open sheets to one.
class CalendarScreen : public ScreenBase {
    Q_OBJECT
public:
    CalendarScreen(AppContext &context, const QVariantList &args = {});

    QDate selectedDate() const { return m_selected; }
    QDate cancelDate() const { return m_cancelDate; }
    // The date handed back: the cancel date until the screen is confirmed.
    QDate returnedDate() const { return m_returned; }
    // Shows the month of a date with that date selected (the empty date is ignored).
    void setSelectedDate(const QDate &date);

    // Day cells 1 to 35.
    QPushButton *cell(int number) const;
    QColor cellColour(int number) const;
    QPushButton *okButton() const { return m_ok; }
    // Shown while the calendar keeps the holiday table (not while a report field picks a date).
    QPushButton *importHolidaysButton() const { return m_importHolidays; }
    QPushButton *exportDueDatesButton() const { return m_exportDueDates; }
    QLabel *hint() const { return m_hint; }

    // The clock that double clicks are timed by, in tenths of a second since midnight.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

    void done(int result) override;

protected:
    void activated() override;

private:
    void refresh();
    void clickCell(int number);
    void rightClickCell(int number);
    void focusArrived(int number);
    bool cellKey(int number, int key, Qt::KeyboardModifiers modifiers);
    void moveFocusBy(int number, int days);
    void focusSelectedCell();
    // Holidays from an iCalendar file, shown first and written only when accepted.
    void importHolidays();
    // The due-back dates of the open sheets to an iCalendar file.
    void exportDueDates();

    QDate m_selected;
    QDate m_cancelDate;
    QDate m_returned;
    bool m_refreshing = false;
    std::function<qint64()> m_clock;

    QLineEdit *m_day = nullptr;
    QLineEdit *m_month = nullptr;
    QLineEdit *m_year = nullptr;
    QLineEdit *m_today = nullptr;
    QLabel *m_hint = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_importHolidays = nullptr;
    QPushButton *m_exportDueDates = nullptr;
    std::array<QPushButton *, 35> m_cells{};
    std::array<QColor, 35> m_colours{};
};

// Date fields that open the calendar to pick their date.
namespace CalendarPicker {
// Opens CALENDAR from a screen on the date of a field and, when the user confirms a date, puts it
// into the field; cancelling leaves the field as it was (also a text that is not a date). The
// shared value `inhibithols` is set as given while the calendar shows and restored afterwards:
// false keeps "Ok" enabled on every day. True when a date was confirmed.
bool pickDate(ScreenBase &screen, DateField *field, bool inhibithols = false);
// Makes F7 in the field open the calendar through pickDate().
void attach(ScreenBase &screen, DateField *field, bool inhibithols = false);
} // namespace CalendarPicker
