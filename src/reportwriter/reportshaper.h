#pragma once

#include "reportwriter/reportelement.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRawFont>
#include <QStringView>

#include <vector>

// Text of one report font at one resolution, measured and shaped a word at a time.
//
// A register report prints hundreds of thousands of lines made of a few thousand different
// words. Laying out every text with QTextLayout shapes every word again each time it is printed,
// and painting shapes it once more. The shaper keeps the glyphs and advances of each word (and
// of each run of spaces) it has shaped, adds the kerning between neighbouring runs, and breaks
// lines by the same rules as QTextLayout, so that the result is the one QTextLayout gives.
//
// Only plain text is handled here: printable Latin-1 characters that the font itself has, plain
// spaces and line separators, and no word wider than its line. For anything else the callers lay
// the text out with QTextLayout as before.
//
// Lengths are in 1/64 device dots, as the font engines measure them.
class ReportShaper {
public:
    // A line of broken text: where it starts in the text and how many characters it takes,
    // with its trailing blanks and line separator.
    struct Span {
        qsizetype start = 0;
        qsizetype length = 0;
    };

    // The shaper of a style's font at a resolution (dots per inch). Shapers are kept for the
    // life of the thread that asks for them.
    static ReportShaper &of(const ReportTextStyle &style, int dpi);

    ~ReportShaper();
    ReportShaper(const ReportShaper &) = delete;
    ReportShaper &operator=(const ReportShaper &) = delete;

    // The font on a paint device of the shaper's resolution.
    const QFont &font() const { return m_font; }
    // A paint device of the shaper's resolution.
    QPaintDevice *device() { return &m_device; }
    int dpi() const { return m_dpi; }
    // The height of one line of text as QTextLayout gives it (leading included), in dots.
    qreal lineHeight() const { return m_lineHeight; }
    // Distance from the top of a line to its baseline, in dots.
    qreal ascent() const { return m_ascent; }
    // The height of a line of text in dots from the font's metrics (height and leading).
    qreal metricsLineHeight() const { return m_metricsLineHeight; }
    qreal horizontalAdvance(const QString &text) const;

    // Breaks text (line breaks as QChar::LineSeparator, no trailing blanks) into lines at most
    // `width` dots wide at word boundaries, or at line separators only without wrapping. False
    // when the text is not plain or a word does not fit on a line: QTextLayout must do it.
    bool breakLines(QStringView text, qreal width, bool wrap, QList<Span> &lines);

    // The glyphs of one line of plain text from the left end of its baseline, and the line's
    // advance in dots; false when the text is not plain.
    bool shapeLine(QStringView text, QGlyphRun &glyphs, qreal &advance);

private:
    struct Run {
        bool plain = false;
        std::vector<quint32> glyphs; // one per character
        std::vector<int> advances;   // one per character, kerning inside the run included
    };
    enum class Plain : quint8 { Unknown, Yes, No };

    ReportShaper(const ReportTextStyle &style, int dpi);

    void limitCache();
    bool isPlain(char16_t ch);
    // The run of that text; the reference holds until the next run is looked up.
    const Run &run(QStringView text);
    bool shape(QStringView text, Run &out);
    // The change of the first character's advance that kerning makes when `b` follows `a`;
    // false when the pair is shaped otherwise.
    bool kerning(char16_t a, char16_t b, int &adjustment);
    // The amount (>= 0) by which a character's ink reaches past its advance.
    int negativeRightBearing(char16_t ch);
    // Advances of each character of plain text without line separators, kerning between runs
    // included, and glyphs when asked for; false when the text is not plain.
    bool advances(QStringView text, int *advances, quint32 *glyphs);

    int m_dpi;
    QImage m_device;
    QFont m_font;
    QRawFont m_rawFont;
    bool m_usable = false;
    qreal m_lineHeight = 0;
    qreal m_ascent = 0;
    qreal m_metricsLineHeight = 0;
    int m_minimumRightBearing = 0;
    Plain m_plain[256] = {};
    int m_rightBearing[256];
    // Runs of letters (or of spaces) by their text.
    QHash<QString, Run> m_runs;
    // Kerning of pairs of Latin-1 characters, made when first needed.
    std::vector<int> m_pairs;
};
