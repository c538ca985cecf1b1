#pragma once

#include <QString>
#include <QStringList>

struct SharedValues;

// The command line: up to nine words joined with one blank each, so that a folder path with
// blanks needs no quotes. The whole joined text is one option:
//   -P<folder>  the workstation folder (`doclocation`); `docdefault` becomes false
//   -I<days>    the non-working weekdays forced on every project (`fixdays`); "UKSTD..." means
//               "SAT,SUN," followed by 16 blanks
// The option letter may be given in either case. Any other text changes nothing.

// The words after the program's own name, at most nine of them, joined with one blank each.
QString joinCommandLine(const QStringList &words);

// Applies the joined text to the shared values. Blanks between the option letter and its value
// are dropped. A -P folder loses one leading and one trailing apostrophe and is kept in the
// platform's form, ending with a separator; a relative one is taken from `startFolder` (the
// current folder at start-up), since the current folder changes later on. An empty -P value
// changes nothing.
void applyCommandLine(const QString &text, SharedValues &values, const QString &startFolder);

// Both steps for the program's arguments (arguments.first() is the program itself).
void applyArguments(const QStringList &arguments, SharedValues &values);

// True when `fixdays` names all seven weekdays (SUN ... SAT, upper case), so that no day of the
// week would be a working day and no due date could ever be counted.
bool leavesNoWorkingDay(const QString &fixdays);

// The refusal shown at start-up for such a command line.
QString noWorkingDayMessage(const SharedValues &values);
