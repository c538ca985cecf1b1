#pragma once

#include <QDate>
#include <QLineEdit>

#include <optional>

class DateValidator;

// A line edit for one date. The text is day/month/year (or month/day/year in US format) with a
// four-digit year. Typing overwrites what stands at the cursor and puts in the separators after
// the day and the month. An empty field is a valid value: the null date. A one- or two-digit year
// is read as 2000-2059 (00-59) or 1960-1999 (60-99) and is shown with four digits once the field is
// left.
//
// An impossible date (31/02/2024, 29/02/1900) is never changed or dropped: the text stays as
// typed, isValid() and hasAcceptableInput() are false, and on leaving the field (or Enter) the
// text turns red and invalidDate() is emitted so that the screen can say so. The focus is not
// held in the field: holding it would fight with message boxes and with the close button, and
// the red text with the screen's message is clear enough.
//
// F8 types the start-up date; F7 emits calendarRequested() when setCalendarKey(true).
class DateField : public QLineEdit {
    Q_OBJECT
public:
    explicit DateField(QWidget *parent = nullptr);
    ~DateField() override;

    // The date shown; the null date when the field is empty or its text is not a date (tell the
    // two apart with isValid()).
    QDate date() const;
    // Shows the date; a null date empties the field.
    void setDate(const QDate &date);
    // True when the field is empty or holds a real date.
    bool isValid() const;

    bool isUsFormat() const { return m_us; }
    // Month/day/year when true; day/month/year otherwise (the default). A date shown is kept.
    void setUsFormat(bool us);

    bool calendarKey() const { return m_calendarKey; }
    void setCalendarKey(bool enabled) { m_calendarKey = enabled; }

    // The date F8 types in every date field: the date the program started. Until it is set, the
    // date of the first call.
    static QDate startupDate();
    static void setStartupDate(const QDate &date);

    // Reads a date text as the field does (Dates::parse). No value: not a date. A null QDate:
    // an empty text (blanks and separators only).
    static std::optional<QDate> parseDate(const QString &text, bool us);
    // The text of a date in the field's form (Dates::text); the empty text for a null date.
    static QString formatDate(const QDate &date, bool us);

signals:
    // The date changed: by setDate(), by F8, or by typing once the field is left or Enter is
    // pressed. Not emitted for an invalid text.
    void dateChanged(const QDate &date);
    // editingFinished() is emitted each time the field is left (or Enter is pressed) with an
    // empty field or a date, whether it was edited or not; never for a text that is not a date.
    // The field was left (or Enter pressed) with a text that is not a date.
    void invalidDate();
    // F7 was pressed and the calendar key is enabled.
    void calendarRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Takes the text as final: a date is shown in full form and reported, a bad text is marked.
    void commit(bool reportInvalid);
    void setMarkedInvalid(bool invalid);

    DateValidator *m_validator = nullptr;
    bool m_us = false;
    bool m_calendarKey = false;
    bool m_markedInvalid = false;
    bool m_finishedSent = false;
    QDate m_reported;
    QColor m_normalText[3];
};
