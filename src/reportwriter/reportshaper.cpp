#include "reportwriter/reportshaper.h"

#include "reportwriter/reportfonts.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QThread>
#include <QVarLengthArray>

#include <climits>

namespace {

constexpr char16_t lineSeparator = QChar::LineSeparator;
constexpr int notMeasured = INT_MIN;
constexpr int notKnown = INT_MIN + 1;
// Words kept per shaper before the cache starts afresh. The words that repeat (captions,
// statuses, common words) are found again at once; references and dates hardly repeat, and a
// long register would otherwise fill every painting thread's cache with them.
constexpr qsizetype maximumRuns = 20000;

// As QFixed::fromReal: 1/64 units, cut towards zero.
int toFixed(qreal value) {
    return int(value * 64);
}

qreal fromFixed(qint64 value) {
    return qreal(value) / 64;
}

struct ShaperKey {
    QString family;
    qreal pointSize;
    bool bold;
    bool italic;
    bool underline;
    int dpi;
    // Of ReportFonts: a shaper made before the printed family changed has another font.
    int fontGeneration;
    bool operator==(const ShaperKey &o) const = default;
};

size_t qHash(const ShaperKey &k, size_t seed = 0) {
    return qHashMulti(seed, k.family, k.pointSize, k.bold, k.italic, k.underline, k.dpi,
                      k.fontGeneration);
}

bool isLetter(char16_t ch) {
    return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z');
}

bool isSimpleBreaking(char16_t ch) {
    return isLetter(ch) || (ch >= u'0' && ch <= u'9') || ch == u' ' || ch == lineSeparator;
}

// Full stops, commas, colons, semicolons and apostrophes give no break opportunity when they
// follow a letter and a letter, a space or the end of a paragraph follows them ("engineer's",
// "walls, floors"); elsewhere (after digits, at the start of a word) they may.
bool isInnerPunctuation(char16_t ch) {
    return ch == u'.' || ch == u',' || ch == u';' || ch == u':' || ch == u'\'';
}

bool isLetterOrDigit(char16_t ch) {
    return isLetter(ch) || (ch >= u'0' && ch <= u'9');
}

// True when the line breaking rules find the text's break opportunities where simpleBreak()
// says: after its runs of spaces, and after a hyphen between letters or digits that a letter
// follows ("Marked-|up", "C-101" whole).
bool hasSimpleBreaks(QStringView text) {
    const qsizetype n = text.size();
    for (qsizetype k = 0; k < n; ++k) {
        const char16_t ch = text.at(k).unicode();
        if (isSimpleBreaking(ch))
            continue;
        const char16_t before = k > 0 ? text.at(k - 1).unicode() : u' ';
        const char16_t after = k + 1 < n ? text.at(k + 1).unicode() : u' ';
        if (ch == u'-') {
            if (!isLetterOrDigit(before) || !isLetterOrDigit(after))
                return false;
            continue;
        }
        if (!isInnerPunctuation(ch) || !isLetter(before))
            return false;
        if (!isLetter(after) && after != u' ' && after != lineSeparator)
            return false;
    }
    return true;
}

// Inside a word of a text with simple breaks: whether a line may break before `pos`.
bool simpleBreak(QStringView text, qsizetype pos) {
    return text.at(pos - 1) == u'-' && isLetter(text.at(pos).unicode());
}

} // namespace

namespace {

// The shapers of one thread. A thread that paints part of a PDF file frees its shapers when it
// ends; those of a thread that outlives the application (the main thread) are kept until the
// program ends: fonts must not be freed after the application is gone.
struct ThreadShapers {
    ThreadShapers() {
        const QCoreApplication *app = QCoreApplication::instance();
        keep = !app || QThread::currentThread() == app->thread();
    }
    ~ThreadShapers() {
        if (!keep)
            qDeleteAll(shapers);
    }
    QHash<ShaperKey, ReportShaper *> shapers;
    bool keep = true;
};

} // namespace

ReportShaper &ReportShaper::of(const ReportTextStyle &style, int dpi) {
    thread_local ThreadShapers cache;
    const ShaperKey key{
        style.family, style.pointSize,          style.bold, style.italic, style.underline,
        dpi,          ReportFonts::generation()};
    ReportShaper *&shaper = cache.shapers[key];
    if (!shaper)
        shaper = new ReportShaper(style, dpi);
    return *shaper;
}

ReportShaper::ReportShaper(const ReportTextStyle &style, int dpi)
    : m_dpi(dpi)
    , m_device(1, 1, QImage::Format_ARGB32) {
    const int dotsPerMeter = qRound(dpi / 0.0254);
    m_device.setDotsPerMeterX(dotsPerMeter);
    m_device.setDotsPerMeterY(dotsPerMeter);
    m_font = QFont(style.font(), &m_device);
    std::fill(std::begin(m_rightBearing), std::end(m_rightBearing), notMeasured);

    const QFontMetricsF metrics(m_font);
    m_metricsLineHeight = metrics.height() + qMax<qreal>(metrics.leading(), 0);
    m_minimumRightBearing = qMin(0, toFixed(metrics.minRightBearing()));

    // One line of a letter gives the line height and baseline of every plain line.
    QTextLayout sample(QStringLiteral("x"), m_font, &m_device);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    sample.setTextOption(option);
    sample.beginLayout();
    QTextLine line = sample.createLine();
    line.setLeadingIncluded(true);
    line.setLineWidth(1e9);
    line.setPosition(QPointF(0, 0));
    sample.endLayout();
    const QList<QGlyphRun> runs = sample.glyphRuns();
    if (line.isValid() && runs.size() == 1 && runs.first().positions().size() == 1) {
        m_lineHeight = line.height();
        m_ascent = runs.first().positions().first().y();
        m_rawFont = runs.first().rawFont();
        m_usable = m_rawFont.isValid();
    }
}

ReportShaper::~ReportShaper() = default;

qreal ReportShaper::horizontalAdvance(const QString &text) const {
    return QFontMetricsF(m_font).horizontalAdvance(text);
}

bool ReportShaper::isPlain(char16_t ch) {
    if (ch >= 256)
        return false;
    Plain &plain = m_plain[ch];
    if (plain == Plain::Unknown) {
        const bool printable =
            (ch >= 0x20 && ch < 0x7f) || (ch >= 0xa1 && ch <= 0xff && ch != 0xad);
        plain = printable && m_usable && m_rawFont.supportsCharacter(QChar(ch)) ? Plain::Yes
                                                                                : Plain::No;
    }
    return plain == Plain::Yes;
}

bool ReportShaper::shape(QStringView text, Run &out) {
    out.plain = false;
    const qsizetype n = text.size();
    for (QChar ch : text) {
        if (!isPlain(ch.unicode()))
            return false;
    }
    QTextLayout layout(text.toString(), m_font, &m_device);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return false;
    }
    line.setLineWidth(1e9);
    line.setPosition(QPointF(0, 0));
    const bool oneLine = !layout.createLine().isValid();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (!oneLine || runs.size() != 1 || runs.first().rawFont() != m_rawFont)
        return false;
    const QList<quint32> glyphs = runs.first().glyphIndexes();
    const QList<QPointF> positions = runs.first().positions();
    if (glyphs.size() != n || positions.size() != n || positions.first().x() != 0)
        return false;
    // Each character has its own glyph, as the font's character map gives it.
    if (m_rawFont.glyphIndexesForString(text.toString()) != glyphs)
        return false;
    out.glyphs.assign(glyphs.begin(), glyphs.end());
    out.advances.resize(size_t(n));
    const qreal baseline = positions.first().y();
    int x = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (positions.at(i).y() != baseline || toFixed(positions.at(i).x()) != x ||
            fromFixed(x) != positions.at(i).x())
            return false;
        const qreal next = i + 1 < n ? positions.at(i + 1).x() : line.horizontalAdvance();
        out.advances[size_t(i)] = toFixed(next) - x;
        x = toFixed(next);
    }
    if (fromFixed(x) != line.horizontalAdvance())
        return false;
    out.plain = true;
    return true;
}

const ReportShaper::Run &ReportShaper::run(QStringView text) {
    // Looked up without copying the text.
    const QString key = QString::fromRawData(text.data(), text.size());
    auto it = m_runs.constFind(key);
    if (it != m_runs.constEnd())
        return *it;
    Run r;
    shape(text, r);
    return *m_runs.insert(text.toString(), std::move(r));
}

bool ReportShaper::kerning(char16_t a, char16_t b, int &adjustment) {
    if (a >= 256 || b >= 256)
        return false;
    if (m_pairs.empty())
        m_pairs.assign(256 * 256, notKnown);
    int &value = m_pairs[size_t(a) * 256 + b];
    if (value == notKnown) {
        value = notMeasured;
        const char16_t pair[2] = {a, b};
        // Copied out: a run looked up later may move the cache.
        const Run first = run(QStringView(pair, 1));
        const Run second = run(QStringView(pair + 1, 1));
        Run both;
        if (first.plain && second.plain && shape(QStringView(pair, 2), both) &&
            both.advances[1] == second.advances[0] && both.glyphs[0] == first.glyphs[0] &&
            both.glyphs[1] == second.glyphs[0])
            value = both.advances[0] - first.advances[0];
    }
    adjustment = value;
    return adjustment != notMeasured;
}

int ReportShaper::negativeRightBearing(char16_t ch) {
    int &bearing = m_rightBearing[ch & 0xff];
    if (bearing == notMeasured)
        bearing = -qMin(0, toFixed(QFontMetricsF(m_font).rightBearing(QChar(ch))));
    return bearing;
}

bool ReportShaper::advances(QStringView text, int *advances, quint32 *glyphs) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const bool spaces = text.at(i) == u' ';
        qsizetype end = i + 1;
        while (end < n && (text.at(end) == u' ') == spaces)
            ++end;
        const Run &r = run(text.mid(i, end - i));
        if (!r.plain)
            return false;
        std::copy(r.advances.begin(), r.advances.end(), advances + i);
        if (glyphs)
            std::copy(r.glyphs.begin(), r.glyphs.end(), glyphs + i);
        if (i > 0) {
            int adjustment = 0;
            if (!kerning(text.at(i - 1).unicode(), text.at(i).unicode(), adjustment))
                return false;
            advances[i - 1] += adjustment;
        }
        i = end;
    }
    return true;
}

void ReportShaper::limitCache() {
    if (m_runs.size() >= maximumRuns)
        m_runs.clear();
}

bool ReportShaper::breakLines(QStringView text, qreal width, bool wrap, QList<Span> &lines) {
    lines.clear();
    if (!m_usable)
        return false;
    limitCache();
    const qsizetype n = text.size();
    if (n == 0)
        return true;

    // Advances paragraph by paragraph: line separators are items of their own, so nothing is
    // kerned across them.
    QVarLengthArray<int, 1024> advance(n);
    for (qsizetype start = 0; start < n;) {
        qsizetype end = start;
        while (end < n && text.at(end) != lineSeparator)
            ++end;
        if (end > start && !advances(text.mid(start, end - start), advance.data() + start, nullptr))
            return false;
        if (end < n)
            advance[end] = 0;
        start = end + 1;
    }

    if (!wrap) {
        qsizetype start = 0;
        for (qsizetype k = 0; k < n; ++k) {
            if (text.at(k) == lineSeparator) {
                lines.append({start, k + 1 - start});
                start = k + 1;
            }
        }
        if (start < n)
            lines.append({start, n - start});
        return true;
    }

    // Break opportunities inside runs of letters (after hyphens, slashes, ...) as QTextLayout
    // finds them; between letters and digits there are none. They depend on what comes before,
    // even across spaces (numbers), so the whole text is looked at.
    const bool simpleBreaking = hasSimpleBreaks(text);
    QVarLengthArray<bool, 1024> breakAt;
    if (!simpleBreaking) {
        breakAt.resize(n + 1);
        std::fill(breakAt.begin(), breakAt.end(), false);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text.data(), n);
        for (qsizetype p = finder.toNextBoundary(); p > 0 && p <= n; p = finder.toNextBoundary())
            breakAt[p] = true;
    }

    // The line filling of QTextLine::setLineWidth() for QTextOption::WrapAtWordBoundaryOrAnywhere.
    const int lineWidth = toFixed(qMin<qreal>(qMax<qreal>(width, 1), INT_MAX / 256));
    const int nearEdge = -m_minimumRightBearing;
    qsizetype from = 0;
    while (from < n) {
        qint64 lineW = 0;
        qsizetype lineLength = 0;
        qint64 spaceW = 0;
        qsizetype spaceLength = 0;
        qsizetype lastInk = -1; // the last character of the last word taken
        qsizetype lastWordStart = -1;
        qsizetype pos = from;
        // The widest the line can be once the right bearing of its last glyph is added.
        const auto fits = [&](qint64 textWidth) {
            int bearing = lastInk >= 0 ? negativeRightBearing(text.at(lastInk).unicode()) : 0;
            if (lastWordStart > 0)
                bearing = qMax(bearing, negativeRightBearing(text.at(lastWordStart - 1).unicode()));
            return textWidth + bearing <= lineWidth;
        };
        for (;;) {
            if (pos == n) {
                if (!fits(lineW + spaceW))
                    return false;
                lines.append({from, n - from});
                from = n;
                break;
            }
            const char16_t c = text.at(pos).unicode();
            if (c == lineSeparator) {
                if (!fits(lineW))
                    return false;
                lines.append({from, pos + 1 - from});
                from = pos + 1;
                break;
            }
            if (c == u' ') {
                while (pos < n && text.at(pos) == u' ') {
                    spaceW += advance[pos];
                    ++spaceLength;
                    ++pos;
                }
                if (spaceW > lineWidth)
                    return false;
                continue;
            }
            const qsizetype wordStart = pos;
            qint64 wordW = 0;
            do {
                wordW += advance[pos];
                ++pos;
            } while (pos < n && text.at(pos) != u' ' && text.at(pos) != lineSeparator &&
                     !(simpleBreaking ? simpleBreak(text, pos) : breakAt[pos]));
            const qint64 newW = lineW + wordW + spaceW;
            const int bearing =
                newW + nearEdge > lineWidth ? negativeRightBearing(text.at(pos - 1).unicode()) : 0;
            if (lineLength > 0 && newW + bearing > lineWidth) {
                if (!fits(lineW))
                    return false;
                lines.append({from, wordStart - from});
                from = wordStart;
                break;
            }
            lineW = newW;
            lineLength += spaceLength + (pos - wordStart);
            spaceW = 0;
            spaceLength = 0;
            lastInk = pos - 1;
            lastWordStart = wordStart;
        }
    }
    return true;
}

bool ReportShaper::shapeLine(QStringView text, QGlyphRun &glyphs, qreal &advance) {
    if (!m_usable)
        return false;
    limitCache();
    const qsizetype n = text.size();
    QVarLengthArray<int, 256> widths(n);
    QList<quint32> indexes(n);
    for (qsizetype k = 0; k < n; ++k) {
        if (text.at(k) == lineSeparator)
            return false;
    }
    if (!advances(text, widths.data(), indexes.data()))
        return false;
    QList<QPointF> positions(n);
    qint64 x = 0;
    for (qsizetype k = 0; k < n; ++k) {
        positions[k] = QPointF(fromFixed(x), 0);
        x += widths[k];
    }
    glyphs.setRawFont(m_rawFont);
    glyphs.setGlyphIndexes(indexes);
    glyphs.setPositions(positions);
    advance = fromFixed(x);
    return true;
}
