#pragma once

#include "ui/framework/screenbase.h"

#include <QDate>

class DateField;
class QPushButton;

// SELDATES, "Select Range of Dates": a from-date and a to-date, either of which may be empty.
// The arguments are the dates to start from (QDate, null for empty). "Ok" accepts the two
// fields; the close button (also Escape) gives nothing back, so the caller keeps its range. The
// dates are not compared with each other. Beside each field a calendar button (F7 in the field
// does the same) picks the date on any day, and "Clear" empties the field.
class DateRangeScreen : public ScreenBase {
    Q_OBJECT
public:
    DateRangeScreen(AppContext &context, const QVariantList &args = {});

    QDate fromDate() const;
    QDate toDate() const;

    DateField *fromField() const { return m_from; }
    DateField *toField() const { return m_to; }
    QPushButton *fromCalendarButton() const { return m_fromCalendar; }
    QPushButton *toCalendarButton() const { return m_toCalendar; }
    QPushButton *fromClearButton() const { return m_fromClear; }
    QPushButton *toClearButton() const { return m_toClear; }
    QPushButton *okButton() const { return m_ok; }

    // Accepts when both fields hold a date or nothing; says so otherwise.
    void confirm();

private:
    DateField *m_from;
    DateField *m_to;
    QPushButton *m_fromCalendar;
    QPushButton *m_toCalendar;
    QPushButton *m_fromClear;
    QPushButton *m_toClear;
    QPushButton *m_ok;
};
