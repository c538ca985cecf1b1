#pragma once

#include "core/calendar/holidayimport.h"
#include "ui/framework/screenbase.h"

class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;

// HOLIDAYIMPORT: what an iCalendar file would add to the project's holidays, before anything is
// written: each date with the names the file gives it, the dates that are holidays already, and
// the events left out with the reason. "OK" accepts (the caller then writes the new dates);
// "Cancel", the close button or Escape add nothing. Opened by the calendar screen with the plan
// it has read.
class HolidayImportScreen : public ScreenBase {
    Q_OBJECT
public:
    HolidayImportScreen(AppContext &context, const HolidayImport::Plan &plan);

    QTreeWidget *dateList() const { return m_dates; }
    QListWidget *leftOutList() const { return m_leftOut; }
    QLabel *summary() const { return m_summary; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QTreeWidget *m_dates = nullptr;
    QListWidget *m_leftOut = nullptr;
    QLabel *m_summary = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
