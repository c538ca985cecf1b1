#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// A piece of text to put into a document. A run without bold or italic set takes the
// formatting of the place it goes into.
struct RtfRun {
    QString text;
    std::optional<bool> bold;
    std::optional<bool> italic;
};
using RtfFragment = QList<RtfRun>;

// An RTF document read as a word processor sees it: the characters of each story (main
// text, headers, footers), the bookmarks and the bold and italic of each character. Anything
// else in the file (font, colour and style tables, information, pictures' data, field codes,
// destinations it does not know) is kept byte for byte and never looked into.
//
// Positions count characters the way a word processor's ranges do: every letter, and every
// paragraph mark, line break, tab, cell mark and row mark, counts as one; so does an inline
// picture. Characters outside the Basic Multilingual Plane count as two (UTF-16).
//
// text() shows each character as one QChar: paragraph mark "\r", line break "\v", tab "\t",
// cell and row marks "\a", page and section breaks "\f", an inline picture U+0001.
class RtfDocument {
public:
    enum class Story { Body, Header, Footer };

    struct Bookmark {
        QString name;     // as written in the document
        int position = 0; // where the bookmark starts
    };

    struct Format {
        bool bold = false;
        bool italic = false;
    };

    RtfDocument() = default;
    explicit RtfDocument(const QByteArray &rtf);

    // False when the bytes are not an RTF document (no {\rtf header, unbalanced braces).
    bool isValid() const { return m_valid; }
    QString errorString() const { return m_error; }

    QByteArray rtf() const { return m_rtf; }
    QString text(Story story = Story::Body) const;
    int length(Story story = Story::Body) const;
    Format format(int position, Story story = Story::Body) const;

    // The starts of the story's bookmarks in document order; a name that occurs twice is
    // listed twice.
    QList<Bookmark> bookmarks(Story story = Story::Body) const;
    // Where the first bookmark of that name (compared without regard to case) starts; -1 when
    // the story has none.
    int bookmarkStart(const QString &name, Story story = Story::Body) const;

    // Replaces the characters [start, end) of the main text with the fragment. The new text
    // takes the formatting of the first replaced character; into an empty range it goes after
    // the bookmarks that stand there, with their formatting. Bookmarks inside the range stay
    // and end up behind the new text; cell, row and section marks are never removed. The
    // inserted text is escaped and its line breaks become line breaks inside the paragraph,
    // so it cannot change the document's structure. False when the
    // range does not lie inside the text (start must name an existing character).
    bool replace(int start, int end, const RtfFragment &fragment);

private:
    struct Char {
        qsizetype begin = 0; // bytes of the character in the file, fallback text included
        qsizetype end = 0;
        char16_t ch = 0;
        bool removable = true;
        bool bold = false;
        bool italic = false;
        int unicodeSkip = 1;
    };
    struct Marker {
        QString name;
        bool start = true;
        int position = 0;
        qsizetype begin = 0; // the marker's group
        qsizetype end = 0;
        int unicodeSkip = 1; // in force around the marker
    };
    struct Group {
        qsizetype begin = 0;
        qsizetype end = 0;
        Story story = Story::Body;
        bool keep = false; // holds a bookmark or a mark that may not go
    };
    struct StoryData {
        QList<Char> chars;
        QList<Marker> markers;
    };

    void parse();
    const StoryData &data(Story story) const { return m_stories[int(story)]; }

    QByteArray m_rtf;
    bool m_valid = false;
    QString m_error;
    std::array<StoryData, 3> m_stories;
    QList<Group> m_groups;
    QList<qsizetype> m_openWordEnds; // offsets right after control words without delimiter
};
