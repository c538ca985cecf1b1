#pragma once

#include <QString>

class QLabel;
class QWidget;

// The names that assistive technology (a screen reader, the desktop's accessibility tree) reads
// for the fields of a screen: each field is read under the caption a sighted user sees beside it.
namespace AccessibleNames {
// The text a label shows, as it is read out: without the access-key mark of a label that names a
// field ("&&" read as "&"), rich text as plain text, runs of blanks as one.
QString shownText(const QLabel *label);

// The caption that names `field` (or the widget whose focus it takes, as a list takes its
// grid's): the label whose buddy it is, the label of its row in a form layout, the nearest label
// left of it in its grid row, the label just before it in a row or column of widgets, or the
// caption of the tab page or group box it opens. Empty when no caption stands there.
QString caption(const QWidget *field);

// Gives every field of `screen` that takes the focus and has no accessible name its caption, a
// description of its page when fields on several pages share one caption, and each "..." button
// beside a field a description naming what it chooses. Texts it gave before are brought up to
// date with their captions; texts set by a screen are kept. ScreenBase calls it each time a
// screen shows; a screen that changes its captions while it shows calls it again.
void nameFields(QWidget *screen);
} // namespace AccessibleNames
