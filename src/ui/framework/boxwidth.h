#pragma once

#include <QChar>

class QLineEdit;

// The width of a box that shows `characters` of `sample` (the widest character it takes), with
// its frame and inner margins: for a box sized to its field's width.
int boxWidth(const QLineEdit *box, int characters, QChar sample);
