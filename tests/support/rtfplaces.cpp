/*
 * Reads a document's text by its bookmarks: a place starts at a bookmark and ends one character
 * before the bookmark named "End" plus the same name. placeText() returns one place,
 * outsidePlaces() what is left without them.
 */
#include "rtfplaces.h"

#include "rtf/rtfdocument.h"

#include <QList>

#include <algorithm>
#include <utility>

QString placeText(const RtfDocument &document, const QString &name) {
    const int start = document.bookmarkStart(name);
    const int end = document.bookmarkStart(QStringLiteral("End") + name);
    if (start < 0 || end <= start)
        return QStringLiteral("<no place>");
    // With start 10 and end 15 this takes the 4 characters 10 to 13; the one at 14 is the
    // placeholder.
    return document.text().mid(start, end - 1 - start);
}

QString outsidePlaces(const RtfDocument &document) {
    QString text = document.text();
    QList<std::pair<int, int>> places;
    for (const RtfDocument::Bookmark &bookmark : document.bookmarks()) {
        if (bookmark.name.startsWith(u"END", Qt::CaseInsensitive))
            continue;
        const int end = document.bookmarkStart(QStringLiteral("End") + bookmark.name);
        if (end > bookmark.position)
            places.append({bookmark.position, end - 1});
    }
    std::sort(places.begin(), places.end());
    // Cutting from the last place to the first keeps the positions of the places still to be cut
    // valid.
    for (auto it = places.crbegin(); it != places.crend(); ++it)
        text.remove(it->first, it->second - it->first);
    return text;
}
