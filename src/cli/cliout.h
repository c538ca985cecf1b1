#pragma once

#include <QString>

// What the command line prints: results on standard output, messages and progress on standard
// error.
namespace CliOut {

// The program's name as messages begin with it.
inline const QString programName = QStringLiteral("tollivant-cli");

// A message's text on one line: each run of line breaks (and the blanks around them) becomes one
// blank, a line ending in neither stop nor colon getting a colon first, so "Error\nSomething"
// reads "Error: Something".
QString oneLine(const QString &text);

// A file or folder as messages name it: in the platform's form, without a trailing separator.
QString shownPath(const QString &path);

// "tollivant-cli: {text}" on one line to standard error.
void error(const QString &text);
// Text to standard output as it is (UTF-8).
void out(const QString &text);
void flushOut();

// Whether standard error (standard output) is a terminal; progress is shown only there.
bool errorIsTerminal();
bool outputIsTerminal();
// Raw text to standard error, flushed (for progress lines).
void errorRaw(const QString &text);

} // namespace CliOut
