#pragma once

#include <QLineEdit>

// The entry box of one fixed-width text field. Stored values are padded with blanks to the
// field's width; the box shows them without the padding, from their start, and hands them back
// padded.
//
// Typing overwrites the character at the cursor; Insert switches between overwriting and
// inserting for every box of the program. A selection is replaced by what is typed, and Tab
// (or an access key) into the box selects its content. The box takes at most its field's width:
// typing that does not fit is refused, and the screen's message line says so for a moment (a
// box outside a screen beeps); a paste that does not fit keeps what fits and says so. A box
// that is left shows its value from the start again.
//
// A forced-upper-case box turns what is typed or pasted into upper case one character for one
// (base/text.h), so that "ß" stays one character and the width still holds; text put in by the
// screen (setValue, setText) is shown as it is.
class FieldEdit : public QLineEdit {
    Q_OBJECT
public:
    enum class LetterCase { AsTyped, Upper };

    explicit FieldEdit(QWidget *parent = nullptr);
    FieldEdit(int width, LetterCase letterCase, QWidget *parent = nullptr);

    // The field's width in characters (UTF-16 code units, as storage pads); 0 for none.
    int fieldWidth() const { return m_width; }
    void setFieldWidth(int characters);
    bool isUpperCase() const { return m_upper; }
    void setUpperCase(bool upper) { m_upper = upper; }

    // Shows a stored value: without its trailing blanks, the cursor at its start.
    void setValue(const QString &stored);
    // The text padded with blanks to the field's width, as it is stored.
    QString value() const;

    // Whether typing overwrites (the start-up setting) or inserts; one setting for all boxes.
    static bool overwriting();
    static void setOverwriting(bool on);

    // The notice shown when typing does not fit a box of `width` characters.
    static QString fullText(int width);

public slots:
    // Pastes the clipboard's text at the cursor, replacing the selection, as far as it fits.
    // Hides QLineEdit::paste, so that the Edit menu and Ctrl+V paste the same way.
    void paste();

signals:
    // Typing or pasting was refused or cut short; `reason` is what the screen was told.
    void refused(const QString &reason);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // Puts `typed` in at the cursor as typing does: over the selection, else over the characters
    // at the cursor when overwriting. Refuses it whole when it does not fit or the box's
    // validator turns it down.
    void type(const QString &typed);
    // Puts `text` in at the cursor over the selection, as much of it as fits.
    void pasteText(const QString &text);
    void refuse(const QString &reason);
    QString entered(const QString &text) const;

    int m_width = 0;
    bool m_upper = false;
};

// The width of a Char field of a table (a project table or DTAFILES), from the schema.
int fieldWidthOf(const QString &table, const QString &field);
