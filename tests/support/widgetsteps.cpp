/*
 * Drives widgets as a user's focus changes and typing would. leave() needs a window that can take
 * focus, so activate() comes first.
 */
#include "widgetsteps.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

bool activate(QWidget &screen) {
    screen.show();
    screen.activateWindow();
    return QTest::qWaitForWindowActive(&screen);
}

bool leave(QWidget *widget, QWidget *next) {
    widget->setFocus(Qt::OtherFocusReason);
    // Without focus at the start there would be no focus loss to test.
    if (!widget->hasFocus())
        return false;
    next->setFocus(Qt::OtherFocusReason);
    return !widget->hasFocus();
}

void typeInto(QWidget *widget, const QString &text) {
    for (const QChar c : text) {
        // The key code is unknown for each character, so the widget can act only on the event's
        // text.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &release);
    }
}
