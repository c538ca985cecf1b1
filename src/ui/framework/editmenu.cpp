#include "ui/framework/editmenu.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace {
template <class Edit> bool act(QWidget *w, const char *method) {
    if (auto *edit = qobject_cast<Edit *>(w)) {
        QMetaObject::invokeMethod(edit, method);
        return true;
    }
    return false;
}

void editAction(QWidget *w, const char *method) {
    if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->lineEdit())
        w = combo->lineEdit();
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
        w = spin->findChild<QLineEdit *>();
    if (!w)
        return;
    if (auto *view = qobject_cast<QAbstractItemView *>(w)) {
        // The items of a list or table: only selecting them all applies.
        if (qstrcmp(method, "selectAll") == 0)
            view->selectAll();
        return;
    }
    const bool clear = qstrcmp(method, "clear") == 0;
    if (auto *line = qobject_cast<QLineEdit *>(w)) {
        if (line->isReadOnly() && qstrcmp(method, "copy") != 0 && qstrcmp(method, "selectAll") != 0)
            return;
        if (clear) {
            if (line->hasSelectedText())
                line->del();
        } else {
            QMetaObject::invokeMethod(line, method);
        }
        return;
    }
    if (clear) {
        if (auto *text = qobject_cast<QPlainTextEdit *>(w); text && !text->isReadOnly())
            text->textCursor().removeSelectedText();
        else if (auto *rich = qobject_cast<QTextEdit *>(w); rich && !rich->isReadOnly())
            rich->textCursor().removeSelectedText();
        return;
    }
    act<QPlainTextEdit>(w, method) || act<QTextEdit>(w, method);
}

// Alt+E opens the menu as a click on it does. The bar's own way puts the bar in keyboard mode,
// which takes the focus from the field and with it the field's selection, the very text that
// Cut, Copy and Clear act on.
class EditMenuBar : public QMenuBar {
public:
    using QMenuBar::QMenuBar;

protected:
    bool event(QEvent *event) override {
        if (event->type() == QEvent::Shortcut && !actions().isEmpty()) {
            setActiveAction(actions().constFirst());
            return true;
        }
        return QMenuBar::event(event);
    }
};
} // namespace

QMenuBar *makeEditMenuBar(QWidget *window) {
    auto *bar = new EditMenuBar(window);
    bar->setObjectName(QStringLiteral("menuBar"));
    // In the window itself, not in a desktop's global menu, which a modal screen cannot reach.
    bar->setNativeMenuBar(false);
    QMenu *edit = bar->addMenu(QObject::tr("&Edit"));
    edit->setObjectName(QStringLiteral("editMenu"));
    edit->menuAction()->setStatusTip(QObject::tr("Edits text or current selection"));
    struct Item {
        const char *caption;
        QKeySequence shortcut;
        const char *help;
        const char *method;
    };
    const Item items[] = {
        {"Cu&t", QKeySequence::Cut, "Removes the selection and places it onto the Clipboard",
         "cut"},
        {"&Copy", QKeySequence::Copy, "Copies the selection onto the Clipboard", "copy"},
        {"&Paste", QKeySequence::Paste, "Pastes the contents of the Clipboard", "paste"},
        {"Cle&ar", QKeySequence(), "Removes the selection and does not place it onto the Clipboard",
         "clear"},
        {nullptr, QKeySequence(), nullptr, nullptr},
        {"Se&lect All", QKeySequence::SelectAll, "Selects all text or items in the current window",
         "selectAll"},
    };
    for (const Item &item : items) {
        if (!item.caption) {
            edit->addSeparator();
            continue;
        }
        QAction *action = edit->addAction(QObject::tr(item.caption));
        action->setObjectName(QString::fromLatin1(item.method) + QStringLiteral("Action"));
        // Each window has its own bar: an application-wide shortcut would be ambiguous.
        action->setShortcut(item.shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        action->setStatusTip(QObject::tr(item.help));
        const char *method = item.method;
        QPointer<QWidget> owner = window;
        QObject::connect(action, &QAction::triggered, action, [owner, method] {
            if (owner)
                editAction(owner->focusWidget(), method);
        });
    }
    return bar;
}
