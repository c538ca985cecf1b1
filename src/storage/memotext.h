#pragma once

#include <QString>
#include <QStringList>

// Storage form of the multi-line texts POPTQ.DETAILS, POPTQ.FURTHER and POPTQACT.COMMENTS:
// the text laid out in lines, each ended by carriage return and line feed, with the line breaks
// and quote characters written as escapes so that the stored text holds none of them:
//   carriage return "%/C%", line feed "%/N%", apostrophe "%/L%", double quote "%/Q%"
// (read back in lower case too).
//
// Line layout, shared by every screen that shows such text:
// - the text breaks at its own line breaks (CR LF, a lone CR or a lone LF);
// - a line longer than memoLineWidth characters is wrapped: the break comes after the last blank
//   among the first memoLineWidth characters, and that blank stays at the end of the first line;
//   a line whose first memoLineWidth characters hold no blank is cut after them;
// - lines after the last one holding anything other than blanks are dropped.
// Characters are counted as Unicode characters (a surrogate pair is never split).
//
// There is no escape for "%" itself, so a "/" and an upper-case C, N, L or Q written in the text
// could, next to a "%" or to a character that is escaped, read back as an escape (a line ending
// in "%/C", for example). The layout keeps such a text readable exactly by putting a blank right
// after the letter there, and a wrap never breaks a line where it would form one. Hence the
// round trip uncodeText(encodeText(t)) == memoTrim(t) holds for every text, and encoding is
// idempotent: encodeText(encodeText(t)) == encodeText(t).

inline constexpr int memoLineWidth = 280;

// ENCODETEXT: decodes the escapes already present, lays the text out (MEMOTRIM) and escapes it.
// A text without any non-blank line becomes empty.
QString encodeText(const QString &text);

// UNCODETEXT: "%/C%", "%/N%", "%/L%", "%/Q%" in that order, then the same in lower case.
QString uncodeText(const QString &text);

// MEMOTRIM: decodes, then gives the laid-out lines up to the last non-blank one, each ended by
// carriage return and line feed.
QString memoTrim(const QString &text);

// The laid-out lines of a plain (already decoded) text, without their line ends; empty when the
// text holds nothing but blanks and line breaks.
QStringList memoLines(const QString &text);

// The form in which a typed search text is looked for in stored texts: in upper case, with the
// characters that the stored form escapes written as it writes them, so that "O'BRIEN" is found
// in a text that holds O'Brien.
QString storedSearchText(const QString &typed);
// Whether a stored text, taken in upper case (so that escapes in either case match), contains
// a search text made by storedSearchText(); an empty search text is contained in every text.
bool storedTextContains(const QString &stored, const QString &search);
