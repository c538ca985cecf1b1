/*
 * Leads keys, composed input, pastes and drops from outside into two routines, so that length,
 * letter case and refusals are handled alike. type() takes its input whole or refuses it, while
 * pasteText() cuts it to what fits. Both work out the expected text and compare it with the
 * result, which shows when a validator has turned the input down. refuse() then reports the
 * reason. The overwriting mode is one variable for all boxes, so the Insert key in one changes
 * them all.
 */
#include "ui/widgets/fieldedit.h"

#include "base/text.h"
#include "storage/schema.h"
#include "ui/framework/screenbase.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

namespace {

bool overwritingNow = true;

constexpr int noticeMilliseconds = 4000;

// The code units of the `count` characters from `from` on, a surrogate pair taken whole.
qsizetype unitsOfCharacters(const QString &text, qsizetype from, qsizetype count) {
    // For a text of A, a surrogate pair and B, two characters from position 1 make 3 units. The
    // count stops at the end of the text, where there is nothing left to overwrite.
    qsizetype pos = from;
    for (qsizetype i = 0; i < count && pos < text.size(); ++i) {
        const bool pair = text.at(pos).isHighSurrogate() && pos + 1 < text.size() &&
                          text.at(pos + 1).isLowSurrogate();
        pos += pair ? 2 : 1;
    }
    return pos - from;
}

// Whole characters only: the length of the part of `text` that fits in `room` code units.
qsizetype fittingUnits(const QString &text, qsizetype room) {
    if (room >= text.size())
        return text.size();
    // A cut after a high surrogate would split a pair, so it moves back by one: room 3 with a high
    // surrogate at index 2 gives 2. A negative room ends as 0.
    if (room > 0 && text.at(room - 1).isHighSurrogate())
        return room - 1;
    return qMax<qsizetype>(room, 0);
}

// Shows a notice on a screen's message line for a moment, then puts back what it showed,
// unless the screen has changed the line meanwhile.
void showNotice(QLabel *line, const QString &notice) {
    static const char savedProperty[] = "noticeSavedText";
    static const char shownProperty[] = "noticeShownText";
    // The line is saved only when no notice stands on it. Otherwise a second notice within the
    // four seconds would save the first one as the text to put back.
    if (!line->property(savedProperty).isValid() ||
        line->text() != line->property(shownProperty).toString())
        line->setProperty(savedProperty, line->text());
    line->setProperty(shownProperty, notice);
    line->setText(notice);

    auto *timer =
        line->findChild<QTimer *>(QStringLiteral("noticeTimer"), Qt::FindDirectChildrenOnly);
    // One timer per line is kept as its child, so a new notice restarts the wait and the timer
    // goes when the label does.
    if (!timer) {
        timer = new QTimer(line);
        timer->setObjectName(QStringLiteral("noticeTimer"));
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, line, [line] {
            if (line->text() == line->property(shownProperty).toString())
                line->setText(line->property(savedProperty).toString());
            // Invalid values remove the properties, so the next notice saves the line afresh.
            line->setProperty(savedProperty, QVariant());
            line->setProperty(shownProperty, QVariant());
        });
    }
    timer->start(noticeMilliseconds);
}

} // namespace

FieldEdit::FieldEdit(QWidget *parent)
    : QLineEdit(parent) {}

FieldEdit::FieldEdit(int width, LetterCase letterCase, QWidget *parent)
    : QLineEdit(parent)
    , m_upper(letterCase == LetterCase::Upper) {
    setFieldWidth(width);
}

void FieldEdit::setFieldWidth(int characters) {
    // Width 0 means no limit of its own: the length falls back to 32767, QLineEdit's default, and
    // value() returns the text unpadded.
    m_width = qMax(0, characters);
    setMaxLength(m_width > 0 ? m_width : 32767);
}

void FieldEdit::setValue(const QString &stored) {
    setText(withoutTrailingBlanks(stored));
    // setText() leaves the cursor at the end. At 0 a long text shows its beginning and overwriting
    // starts with the first character.
    setCursorPosition(0);
}

QString FieldEdit::value() const {
    return m_width > 0 ? padded(text(), m_width) : text();
}

bool FieldEdit::overwriting() {
    return overwritingNow;
}

void FieldEdit::setOverwriting(bool on) {
    overwritingNow = on;
}

QString FieldEdit::fullText(int width) {
    if (width == 1)
        return tr("This field takes one character");
    return tr("This field takes at most %1 characters").arg(width);
}

QString FieldEdit::entered(const QString &text) const {
    // The case is changed before any length is counted, so the checks see the text that really
    // goes in.
    return m_upper ? upperCase(text) : text;
}

void FieldEdit::type(const QString &raw) {
    const QString typed = entered(raw);
    const QString before = text();
    const bool hadSelection = hasSelectedText();
    qsizetype start = cursorPosition();
    qsizetype replaced = 0;
    if (hadSelection) {
        start = selectionStart();
        replaced = selectedText().size();
    } else if (overwritingNow) {
        // Counted in characters, not code units, so one typed surrogate pair overwrites one
        // character.
        replaced = unitsOfCharacters(before, start, typed.toUcs4().size());
    }
    // Checked first because insert() would silently cut the excess. With a limit of 5 and HELLO in
    // the box, one letter overwriting the last gives 5 - 1 + 1 = 5 and fits; in insert mode it
    // gives 6 and is refused.
    if (before.size() - replaced + typed.size() > maxLength()) {
        refuse(fullText(maxLength()));
        return;
    }
    // insert() replaces the selection, which is how overwriting is done.
    if (replaced > 0)
        setSelection(int(start), int(replaced));
    insert(typed);
    // The box's validator (digits only, say) undoes what it does not take.
    if (text() != QString(before).replace(start, replaced, typed)) {
        // Moving the cursor also drops the selection made above for overwriting; one that the user
        // made is left alone.
        if (!hadSelection)
            setCursorPosition(int(start));
        refuse(tr("\"%1\" cannot be typed in this field").arg(typed));
    }
}

void FieldEdit::pasteText(const QString &raw) {
    QString text = raw;
    // The pair goes first, so that a Windows line end becomes one blank and not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    text = entered(text);
    // Selected text gives up its room. With a limit of 10 and 8 units kept, ABCD is cut to AB and
    // the notice tells of the rest. The overwriting mode plays no part here.
    const qsizetype kept = this->text().size() - selectedText().size();
    const qsizetype fits = fittingUnits(text, maxLength() - kept);
    if (fits == 0 && !text.isEmpty()) {
        refuse(fullText(maxLength()));
        return;
    }
    // Worked out before insert(), which removes the selection and moves the cursor.
    QString expected = this->text();
    if (hasSelectedText())
        expected.replace(selectionStart(), selectedText().size(), text.left(fits));
    else
        expected.insert(cursorPosition(), text.left(fits));
    insert(text.left(fits));
    if (this->text() != expected)
        refuse(tr("The clipboard's text cannot be pasted in this field"));
    else if (fits < text.size())
        refuse(
            tr("Only %1 characters fit in this field: the rest was not pasted").arg(maxLength()));
}

// QLineEdit::paste() is not virtual, so the key and the menu have to be directed here explicitly.
void FieldEdit::paste() {
    if (!isReadOnly())
        pasteText(QApplication::clipboard()->text());
}

void FieldEdit::refuse(const QString &reason) {
    emit refused(reason);
    // The signal goes out in either case; the beep is for a window that is no ScreenBase or has no
    // message line.
    auto *screen = qobject_cast<ScreenBase *>(window());
    if (screen && screen->messageLine())
        showNotice(screen->messageLine(), reason);
    else
        QApplication::beep();
}

void FieldEdit::keyPressEvent(QKeyEvent *event) {
    if (isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
        setOverwriting(!overwritingNow);
        if (auto *screen = qobject_cast<ScreenBase *>(window()); screen && screen->messageLine())
            showNotice(screen->messageLine(),
                       overwritingNow ? tr("Typing overwrites") : tr("Typing inserts"));
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        paste();
        event->accept();
        return;
    }
    // Printable text as QLineEdit takes it: not with Ctrl (shortcuts) or Alt (access keys).
    const QString typed = event->text();
    const Qt::KeyboardModifiers held = event->modifiers();
    const bool command =
        (held & Qt::ControlModifier) || (held & Qt::AltModifier) || (held & Qt::MetaModifier);
    // Backspace, Tab and Enter also carry text, but as control characters, so they fall through to
    // QLineEdit.
    if (!typed.isEmpty() && !command && QChar::isPrint(typed.toUcs4().constFirst())) {
        type(typed);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void FieldEdit::inputMethodEvent(QInputMethodEvent *event) {
    // A composed character (a dead key, an input method) arrives whole: it is typed like a key.
    if (!isReadOnly() && !event->commitString().isEmpty() && event->preeditString().isEmpty() &&
        event->replacementLength() == 0) {
        type(event->commitString());
        event->accept();
        return;
    }
    QLineEdit::inputMethodEvent(event);
}

void FieldEdit::focusInEvent(QFocusEvent *event) {
    QLineEdit::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    // With everything selected, the first key typed replaces the whole content. A mouse click
    // keeps the cursor where it was put.
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
        reason == Qt::ShortcutFocusReason)
        selectAll();
}

void FieldEdit::focusOutEvent(QFocusEvent *event) {
    QLineEdit::focusOutEvent(event);
    // Leaving the box, not just opening a menu or another window.
    const Qt::FocusReason reason = event->reason();
    // This also drops the selection and brings the start of a long text back into view.
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
        setCursorPosition(0);
}

void FieldEdit::dropEvent(QDropEvent *event) {
    // A text moved within the box keeps its length; one dropped from elsewhere is pasted.
    if (isReadOnly() || event->source() == this || !event->mimeData()->hasText()) {
        QLineEdit::dropEvent(event);
        return;
    }
    // pasteText() replaces a selection and otherwise inserts at the cursor, so both are set for
    // the drop point first.
    deselect();
    setCursorPosition(cursorPositionAt(event->position().toPoint()));
    pasteText(event->mimeData()->text());
    event->acceptProposedAction();
    setFocus(Qt::MouseFocusReason);
}

void FieldEdit::contextMenuEvent(QContextMenuEvent *event) {
    QPointer<QMenu> menu = createStandardContextMenu();
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu's Paste pastes as the box does.
    for (QAction *action : menu->actions()) {
        if (action->objectName() == u"edit-paste") {
            // Without this QLineEdit's own paste would run as well, past the checks in
            // pasteText().
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, &FieldEdit::paste);
        }
    }
    menu->popup(event->globalPos());
}

int fieldWidthOf(const QString &table, const QString &field) {
    // The width is read from the schema at each call, so a caller need not repeat the number.
    return Schema::table(table).requireField(field).width;
}
