#pragma once

class QMenuBar;
class QWidget;

// The program's menu bar: the single menu "Edit" (Alt+E), whose Cut, Copy, Paste, Clear and
// Select All act on the entry field that has the focus in the window the bar belongs to. Every
// screen carries one, since a modal screen keeps the input from every other window.
QMenuBar *makeEditMenuBar(QWidget *window);
