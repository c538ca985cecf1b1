#pragma once

#include <QString>

// Text in fixed-width fields. A text field is stored padded with blanks to its width; a box
// for it takes at most that many characters, so that whatever is typed fits when it is stored.

// Each character in upper case, one for one, so that the text keeps its length and a field's
// width still holds. Decided per character with QChar::toUpper (the simple case mapping): "ß"
// stays "ß", where QString::toUpper would make it "SS", and a character whose upper case would
// not be a single character stays as it is. Characters outside the Basic Multilingual Plane
// (surrogate pairs) are turned too and stay two code units.
QString upperCase(const QString &text);

// The text without its trailing blanks (the padding of a stored field). Other white space (a
// tab, a line break, a no-break space) is part of the text and stays.
QString withoutTrailingBlanks(const QString &text);
// Empty or only blanks.
bool isBlank(const QString &text);
// Text padded with blanks, or cut, to a width.
QString padded(const QString &text, int width);

// The text without trailing white space of any kind (blanks, tabs, line breaks): for memo texts,
// whose last lines may end in line breaks. Fields take withoutTrailingBlanks.
QString withoutTrailingWhiteSpace(const QString &text);
