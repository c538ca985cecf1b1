#pragma once

#include <QString>

class RtfDocument;

// The places of a sheet document: the text between a bookmark and its End bookmark.

// The text of a filled place: from its bookmark up to the placeholder before the end bookmark;
// "<no place>" when the document has no such place.
QString placeText(const RtfDocument &document, const QString &name);
// The text with every place cut out: what filling a document must leave as it is.
QString outsidePlaces(const RtfDocument &document);
