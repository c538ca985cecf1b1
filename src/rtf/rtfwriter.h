#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// Writes an RTF document the way a word processor's insertion point builds one: formatting is
// set first and applies to what is typed after it; tables, pictures, bookmarks and fields are
// added where the insertion point stands. Each story (main text, page footer) has its own
// insertion point. Character formatting carries over from one cell to the next and out of a
// table; paragraph alignment belongs to the paragraph, and every new cell and the paragraph
// after a table start left-aligned.
//
// Tables are A4 text width wide, their cells of equal width, with single 0.5 pt borders unless
// setTableOuterBorders() makes the outer ones wider. Tables added one after the other without
// text between them stand directly below each other.
class RtfWriter {
public:
    enum class Alignment { Left, Centre, Right };

    RtfWriter();
    ~RtfWriter();
    RtfWriter(const RtfWriter &) = delete;
    RtfWriter &operator=(const RtfWriter &) = delete;

    // The font table names the font as given, and its metric-compatible family as the font
    // to take in its place (Arial: {\*\falt Liberation Sans}).
    void setFontName(const QString &name);
    void setFontSize(double points);
    void setBold(bool on);
    void setItalic(bool on);
    void setAlignment(Alignment alignment);

    // Types text: "\n", "\r" and "\r\n" end a paragraph, "\v" is a line break, "\t" a tab.
    void typeText(const QString &text);
    void typeParagraph();
    void typeLineBreak();

    // Adds a table at the insertion point, which moves into its first cell. Adding a table
    // while the insertion point is in a table first moves out of it.
    void addTable(int rows, int columns);
    // Moves to the next cell (the first cell of the next row after a row's last cell); false
    // in the table's last cell or outside a table.
    bool moveRight();
    // Moves one line down: to the next row, or out of the table from its last row.
    void moveDown();
    bool inTable() const;
    void setTableOuterBorders(double points);
    void setCellVerticalCentre();
    void setCellShading(const QColor &background);

    // Adds an inline picture from PNG, JPEG or BMP bytes (anything else QImage reads is
    // turned into PNG), scaled down to fit the cell or the text width. False when the bytes
    // are not a picture; nothing is added then.
    bool addPicture(const QByteArray &imageBytes);

    // A point bookmark: {\*\bkmkstart NAME}{\*\bkmkend NAME}.
    void addBookmark(const QString &name);
    void addPageNumberField();
    void addTotalPagesField();

    void selectFooter();
    void selectMainText();

    // The finished document. Open tables are closed; the writer can go on afterwards.
    QByteArray toRtf();

    enum class Breaks { Paragraphs, Lines };

    // Text as RTF: backslash and braces escaped, characters above 127 as \uN followed by
    // `unicodeSkip` question marks (UTF-16 surrogate pairs as two \u), line breaks ("\r\n",
    // "\r", "\n") as \par or, with Breaks::Lines, as \line; "\v" as \line, tabs as \tab,
    // other control characters left out. Every control word it writes is closed, so the
    // result can be put in front of any text.
    static QByteArray escapeText(const QString &text, Breaks breaks = Breaks::Paragraphs,
                                 int unicodeSkip = 1);

    // Width of the text area in twips (A4 with 2 cm margins).
    static constexpr int textWidth = 9638;

private:
    struct Story;
    struct Table;
    struct Cell;

    Story &story();
    const Story &story() const;
    QByteArray &target();
    void ensureFormat();
    void finishTable(Story &story);
    int colourIndex(const QColor &colour);
    int availableWidth() const;

    struct CharFormat {
        int font = 0;
        int halfPoints = 20;
        bool bold = false;
        bool italic = false;
        bool operator==(const CharFormat &) const = default;
    };

    std::unique_ptr<Story> m_main;
    std::unique_ptr<Story> m_footer;
    bool m_inFooter = false;
    CharFormat m_format;
    QStringList m_fonts;
    QList<QColor> m_colours;
};
