#pragma once

#include <QString>

class QWidget;

// What a user does to widgets, for the tests of screens.

// Shows a screen and makes it the active window, so that focus moves as the user's would.
bool activate(QWidget &screen);
// Puts the focus on a widget and takes it away again (onto `next`).
bool leave(QWidget *widget, QWidget *next);
// Types text key by key as a user would, any character included.
void typeInto(QWidget *widget, const QString &text);
