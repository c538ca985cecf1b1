/*
 * Breaks text into lines and measures it, working in dots at a fixed resolution and returning
 * millimetres. lines() answers short texts from a cache and passes longer ones to longLines(),
 * which keeps results only while a LongTextCache is alive. Both reach linesOf() on a miss, which
 * treats keys apart from ordinary text; the shaper breaks the text itself where it can, and
 * QTextLayout handles the rest. The caches belong to the thread and use the shaper's address in
 * their keys, so they rely on a shaper staying in place with its font unchanged.
 */
#include "reportwriter/reportmetrics.h"

#include "reportwriter/reportshaper.h"

#include <QTextLayout>

#include <optional>

namespace {

constexpr int measuringDpi = 1200;
constexpr qreal mmPerInch = 25.4;

qreal toMm(qreal dots) {
    return dots * mmPerInch / measuringDpi;
}

// At 1200 dots to the inch, 10 mm is about 472.4 dots.
qreal toDots(qreal mm) {
    return mm * measuringDpi / mmPerInch;
}

// Text is measured on a paint device at print resolution.
ReportShaper &shaperFor(const ReportTextStyle &style) {
    return ReportShaper::of(style, measuringDpi);
}

QString normalised(const QString &text) {
    QString t = text;
    if (t.contains(u'\r') || t.contains(u'\n')) {
        // The pair must go first; otherwise its two characters would each become a separator and
        // leave a blank line between paragraphs.
        t.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
        t.replace(u'\r', QChar::LineSeparator);
        t.replace(u'\n', QChar::LineSeparator);
    }
    // Blanks and breaks at the end are dropped, so a closing newline adds no line and a text of
    // blanks alone has no lines. Leading blanks and empty lines in the middle stay.
    qsizetype end = t.size();
    while (end > 0 && (t.at(end - 1).isSpace() || t.at(end - 1) == QChar::LineSeparator))
        --end;
    t.truncate(end);
    return t;
}

// A broken line still includes the blank or separator it was broken at. An empty paragraph ends up
// as an empty string but keeps its line and height.
QString withoutTrailingBlanks(QStringView part) {
    qsizetype end = part.size();
    while (end > 0 && (part.at(end - 1).isSpace() || part.at(end - 1) == QChar::LineSeparator))
        --end;
    return part.first(end).toString();
}

// Any text, laid out by QTextLayout.
QList<ReportTextLine> layoutLines(const QString &t, const ReportTextStyle &style, qreal width,
                                  ReportShaper &shaper) {
    QList<ReportTextLine> result;
    QTextLayout layout(t, shaper.font(), shaper.device());
    QTextOption option;
    option.setWrapMode(style.wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                  : QTextOption::NoWrap);
    layout.setTextOption(option);
    // A zero or negative width still gives one dot, so the layout has a positive width to break
    // against.
    const qreal lineWidth = qMax<qreal>(toDots(width), 1);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        // Without wrapping the width is set far beyond real text, leaving the separators to end
        // lines.
        line.setLineWidth(style.wrap ? lineWidth : 1e9);
        line.setPosition(QPointF(0, y));
        result.append(
            {withoutTrailingBlanks(QStringView(t).mid(line.textStart(), line.textLength())),
             toMm(y), toMm(line.height())});
        y += line.height();
    }
    layout.endLayout();
    return result;
}

// Plain text, measured a word at a time; other text laid out by QTextLayout.
QList<ReportTextLine> measuredLines(const QString &text, const ReportTextStyle &style, qreal width,
                                    ReportShaper &shaper) {
    QList<ReportTextLine> result;
    const QString t = normalised(text);
    if (t.isEmpty())
        return result;
    QList<ReportShaper::Span> spans;
    // A false result means the shaper did not break this text, and `spans` is then not used.
    if (!shaper.breakLines(t, qMax<qreal>(toDots(width), 1), style.wrap, spans))
        return layoutLines(t, style, width, shaper);
    result.reserve(spans.size());
    const qreal height = shaper.lineHeight();
    qreal y = 0;
    for (const ReportShaper::Span &span : spans) {
        result.append({withoutTrailingBlanks(QStringView(t).mid(span.start, span.length)), toMm(y),
                       toMm(height)});
        y += height;
    }
    return result;
}

// A key's lines unbroken when each fits the width, else broken as any text.
QList<ReportTextLine> wholeLines(const QString &text, const ReportTextStyle &style, qreal width,
                                 ReportShaper &shaper) {
    ReportTextStyle unbroken = style;
    unbroken.wrap = false;
    const QList<ReportTextLine> result = measuredLines(text, unbroken, width, shaper);
    const qreal room = toDots(width);
    for (const ReportTextLine &line : result) {
        // One line that is too wide sends the whole text through ordinary wrapping. In a width of
        // 20 mm there is room for about 944.9 dots, so a line of 950 is broken and one of 940
        // stays whole.
        if (shaper.horizontalAdvance(line.text) > room)
            return measuredLines(text, style, width, shaper);
    }
    return result;
}

QList<ReportTextLine> linesOf(const QString &text, const ReportTextStyle &style, qreal width,
                              ReportShaper &shaper) {
    // With wrapping off, paragraphs stay on one line anyway, so the width check is needed only
    // when both flags are set.
    if (style.keepWhole && style.wrap)
        return wholeLines(text, style, width, shaper);
    return measuredLines(text, style, width, shaper);
}

// The advances (dots) of the widest printable Latin-1 character and of the widest digit.
struct WidestCharacters {
    qreal any = 0;
    qreal digit = 0;
};

WidestCharacters widestCharacters(ReportShaper &shaper) {
    thread_local QHash<const ReportShaper *, WidestCharacters> known;
    auto it = known.constFind(&shaper);
    if (it != known.constEnd())
        return *it;
    WidestCharacters widest;
    for (char16_t ch = 0x21; ch <= 0xff; ++ch) {
        // Skips 0x7f to 0xa0 (control characters and the no-break space) and the soft hyphen,
        // which are not visible characters.
        if ((ch > 0x7e && ch < 0xa1) || ch == 0xad)
            continue;
        const qreal advance = shaper.horizontalAdvance(QString(QChar(ch)));
        widest.any = qMax(widest.any, advance);
        if (ch >= u'0' && ch <= u'9')
            widest.digit = qMax(widest.digit, advance);
    }
    return *known.insert(&shaper, widest);
}

// Short texts (dates, names, statuses, captions) come back again and again in a report; their
// lines are kept.
constexpr qsizetype cachedTextLength = 64;
constexpr qsizetype cachedTexts = 50000;

// Holds what line breaking depends on; the shaper stands for the font. Colour and alignment are
// left out because they do not move a break. A new style property that does must be added here and
// to qHash().
struct LinesKey {
    QString text;
    const ReportShaper *shaper;
    qreal width;
    bool wrap;
    bool keepWhole;
    bool operator==(const LinesKey &o) const = default;
};

size_t qHash(const LinesKey &k, size_t seed = 0) {
    return qHashMulti(seed, k.text, quintptr(k.shaper), k.width, k.wrap, k.keepWhole);
}

// Long texts are kept only while a body is laid out twice (ReportMetrics::LongTextCache), as
// where each line starts in the text, up to a number of characters of text in all.
constexpr qsizetype cachedLongCharacters = 24 * 1024 * 1024;

struct LineSpan {
    qsizetype start = 0;
    qsizetype length = 0;
    qreal top = 0;
    qreal height = 0;
};

struct LongTexts {
    // Number of live LongTextCache objects on this thread; `characters` is the total length of the
    // texts used as keys in `lines`.
    int users = 0;
    qsizetype characters = 0;
    QHash<LinesKey, QList<LineSpan>> lines;
};

thread_local LongTexts longTexts;

// The lines as places in the text: each line is the text that follows the last one, less the
// blanks and line breaks between them.
std::optional<QList<LineSpan>> spansOf(const QString &text, const QList<ReportTextLine> &lines) {
    QList<LineSpan> spans;
    spans.reserve(lines.size());
    qsizetype from = 0;
    for (const ReportTextLine &line : lines) {
        // Searching from the end of the last line steps over the blanks or breaks between them, in
        // the original text and not the normalised one. "ab cd\r\nef" with lines "ab cd" and "ef"
        // gives start 0, length 5 and start 7, length 2. A line that is not found gives no spans,
        // and the caller then returns its result without keeping it.
        const qsizetype start = text.indexOf(line.text, from);
        if (start < 0)
            return std::nullopt;
        spans.append({start, line.text.size(), line.top, line.height});
        from = start + line.text.size();
    }
    return spans;
}

QList<ReportTextLine> linesFrom(const QString &text, const QList<LineSpan> &spans) {
    QList<ReportTextLine> result;
    result.reserve(spans.size());
    for (const LineSpan &span : spans)
        result.append({text.mid(span.start, span.length), span.top, span.height});
    return result;
}

QList<ReportTextLine> longLines(const QString &text, const ReportTextStyle &style, qreal width,
                                ReportShaper &shaper) {
    if (longTexts.users == 0)
        return linesOf(text, style, width, shaper);
    LinesKey key{text, &shaper, width, style.wrap, style.keepWhole};
    auto it = longTexts.lines.constFind(key);
    if (it != longTexts.lines.constEnd())
        return linesFrom(text, *it);
    QList<ReportTextLine> result = linesOf(text, style, width, shaper);
    // A full cache drops nothing: texts already kept go on being served, and this one is measured
    // again next time.
    if (longTexts.characters + text.size() > cachedLongCharacters)
        return result;
    if (std::optional<QList<LineSpan>> spans = spansOf(text, result)) {
        longTexts.characters += text.size();
        longTexts.lines.insert(std::move(key), std::move(*spans));
    }
    return result;
}

} // namespace

namespace ReportMetrics {

LongTextCache::LongTextCache() {
    ++longTexts.users;
}

LongTextCache::~LongTextCache() {
    // Caches may nest, and the last to go empties the table. The counter belongs to the thread, so
    // an object must be destroyed on the thread that made it.
    if (--longTexts.users == 0) {
        longTexts.lines.clear();
        longTexts.characters = 0;
    }
}

QList<ReportTextLine> lines(const QString &text, const ReportTextStyle &style, qreal width) {
    ReportShaper &shaper = shaperFor(style);
    if (text.size() > cachedTextLength)
        return longLines(text, style, width, shaper);
    thread_local QHash<LinesKey, QList<ReportTextLine>> cache;
    LinesKey key{text, &shaper, width, style.wrap, style.keepWhole};
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    // At the limit the whole table is emptied instead of tracking which entries are old, which
    // bounds it at 50000 texts a thread.
    if (cache.size() >= cachedTexts)
        cache.clear();
    return *cache.insert(std::move(key), linesOf(text, style, width, shaper));
}

qreal textHeight(const QString &text, const ReportTextStyle &style, qreal width) {
    const QList<ReportTextLine> l = lines(text, style, width);
    // Lines are stacked from 0, so the bottom of the last is the height of all; a text without
    // lines is 0 high.
    return l.isEmpty() ? 0 : l.last().top + l.last().height;
}

qreal lineHeight(const ReportTextStyle &style) {
    return toMm(shaperFor(style).metricsLineHeight());
}

qreal textWidth(const QString &text, const ReportTextStyle &style) {
    // The text is measured as given, without the trimming and breaking that lines() does.
    return toMm(shaperFor(style).horizontalAdvance(text));
}

qreal keyWidth(const ReportTextStyle &style, int characters, int digits) {
    const WidestCharacters widest = widestCharacters(shaperFor(style));
    // Adds up separate widest advances, so a column fits keys of that make-up in Latin-1
    // characters. If the widest character is 3 mm and the widest digit 2 mm, 3 characters and 6
    // digits need 21 mm.
    return toMm(characters * widest.any + digits * widest.digit);
}

} // namespace ReportMetrics
