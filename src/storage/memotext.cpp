#include "storage/memotext.h"

#include <cstring>

namespace {

constexpr char16_t noChar = 0;

// Decoding order of the escapes that the stored form writes: C, N, L, Q.
int escapeOrder(char16_t c) {
    switch (c) {
    case u'\r':
        return 0;
    case u'\n':
        return 1;
    case u'\'':
        return 2;
    case u'"':
        return 3;
    default:
        return -1;
    }
}

int letterOrder(char16_t c) {
    switch (c) {
    case u'C':
        return 0;
    case u'N':
        return 1;
    case u'L':
        return 2;
    case u'Q':
        return 3;
    default:
        return -1;
    }
}

// Whether a "/" and the letter of decoding order `order`, written in the text between `left`
// and `right` (a CR or LF standing for the line ends), would read back as an escape once stored:
// the "%" of the text, or the "%" of a neighbouring escape that is decoded later than the
// letter's own escape, completes "%/X%" before the real escapes around it are decoded.
bool formsEscape(char16_t left, int order, char16_t right) {
    const int leftEscape = escapeOrder(left);
    const int rightEscape = escapeOrder(right);
    if (left == u'%')
        return rightEscape >= order;
    return leftEscape > order && (right == u'%' || rightEscape >= order);
}

bool isLetterPair(QStringView line, qsizetype i) {
    return i >= 0 && i + 1 < line.size() && line[i] == u'/' &&
           letterOrder(line[i + 1].unicode()) >= 0;
}

// Whether breaking the line part that begins at segStart (after a line end when lfBefore) at
// brk would make a "/X" at either side of the break read back as an escape.
bool breakFormsEscape(QStringView line, qsizetype segStart, qsizetype brk, bool lfBefore) {
    const qsizetype endPair = brk - 2;
    if (endPair >= segStart && isLetterPair(line, endPair)) {
        const char16_t left =
            endPair > segStart ? line[endPair - 1].unicode() : (lfBefore ? u'\n' : noChar);
        if (formsEscape(left, letterOrder(line[endPair + 1].unicode()), u'\r'))
            return true;
    }
    if (isLetterPair(line, brk)) {
        const char16_t right = brk + 2 < line.size() ? line[brk + 2].unicode() : u'\r';
        if (formsEscape(u'\n', letterOrder(line[brk + 1].unicode()), right))
            return true;
    }
    return false;
}

// The line with a blank after every "/X" that would read back as an escape; the line itself
// (without copy) when there is none.
QStringView neutralize(QStringView line, bool lfBefore, QString &buffer) {
    qsizetype from = line.indexOf(u'/');
    if (from < 0)
        return line;
    bool changed = false;
    qsizetype copied = 0;
    for (qsizetype i = from; i >= 0 && i + 1 < line.size(); i = line.indexOf(u'/', i + 1)) {
        if (!isLetterPair(line, i))
            continue;
        const char16_t left = i > 0 ? line[i - 1].unicode() : (lfBefore ? u'\n' : noChar);
        const char16_t right = i + 2 < line.size() ? line[i + 2].unicode() : u'\r';
        if (!formsEscape(left, letterOrder(line[i + 1].unicode()), right))
            continue;
        if (!changed) {
            buffer.clear();
            changed = true;
        }
        buffer.append(line.mid(copied, i + 2 - copied));
        buffer.append(u' ');
        copied = i + 2;
    }
    if (!changed)
        return line;
    buffer.append(line.mid(copied));
    return buffer;
}

bool startsPair(QStringView line, qsizetype i) {
    return i + 1 < line.size() && line[i].isHighSurrogate() && line[i + 1].isLowSurrogate();
}

bool hasSurrogates(QStringView line) {
    bool found = false;
    for (QChar c : line)
        found |= c.isSurrogate();
    return found;
}

// Carriage return, line feed, apostrophe and double quote; tested without branches, as blanks
// (which lie among them) are frequent.
constexpr quint64 escapedMask = (1ull << 10) | (1ull << 13) | (1ull << 34) | (1ull << 39);

bool isEscaped(char16_t c) {
    return (c < 64) & ((escapedMask >> (c & 63)) & 1);
}

// The letters of the escapes, in decoding order.
constexpr char16_t escapeLetters[4] = {u'C', u'N', u'L', u'Q'};

const char16_t *chars(QStringView text) {
    return reinterpret_cast<const char16_t *>(text.data());
}

// Collects the laid-out lines, plain or in the stored form, and drops the lines after the last
// non-blank one.
class LayoutWriter {
public:
    LayoutWriter(qsizetype sizeHint, bool escaped)
        : m_escaped(escaped) {
        m_out.reserve(sizeHint + sizeHint / 16 + 8);
    }

    void addLine(QStringView line) {
        bool blank = true;
        for (QChar c : line) {
            if (c != u' ') {
                blank = false;
                break;
            }
        }
        if (m_escaped)
            appendEscaped(line);
        else
            m_out.append(line).append(u"\r\n");
        if (!blank)
            m_keep = m_out.size();
    }

    // One line of the text (without its line end), wrapped at memoLineWidth characters.
    void addWrapped(QStringView line, bool lfBefore) {
        qsizetype start = 0;
        const qsizetype len = line.size();
        const bool pairs = len > memoLineWidth && hasSurrogates(line);
        while (len - start > memoLineWidth) {
            qsizetype p = start + memoLineWidth;
            if (pairs) {
                p = start;
                for (int count = 0; count < memoLineWidth && p < len; ++count)
                    p += startsPair(line, p) ? 2 : 1;
                if (p >= len)
                    break; // the rest fits
            }
            qsizetype brk = -1;
            for (qsizetype b = p - 1; b >= start; --b) {
                if (line[b] == u' ' && !breakFormsEscape(line, start, b + 1, lfBefore)) {
                    brk = b + 1;
                    break;
                }
            }
            if (brk < 0) {
                brk = p;
                while (brk > start + 1 && breakFormsEscape(line, start, brk, lfBefore))
                    brk -= (brk - 2 > start && line[brk - 1].isLowSurrogate() &&
                            line[brk - 2].isHighSurrogate())
                               ? 2
                               : 1;
            }
            addLine(line.mid(start, brk - start));
            start = brk;
            lfBefore = true;
        }
        addLine(line.mid(start));
    }

    QString take() {
        m_out.truncate(m_keep);
        return std::move(m_out);
    }

private:
    void appendEscaped(QStringView line) {
        static constexpr char16_t lineEnd[8] = {u'%', u'/', u'C', u'%', u'%', u'/', u'N', u'%'};
        const char16_t *d = chars(line);
        const qsizetype len = line.size();
        qsizetype escapes = 0;
        for (qsizetype i = 0; i < len; ++i)
            escapes += isEscaped(d[i]) ? 1 : 0;
        const qsizetype old = m_out.size();
        m_out.resize(old + len + 3 * escapes + 8);
        char16_t *w = reinterpret_cast<char16_t *>(m_out.data()) + old;
        if (escapes == 0) {
            if (len > 0) // an empty line's view may have no characters at all (null)
                std::memcpy(w, d, size_t(len) * sizeof(char16_t));
            w += len;
        } else {
            for (qsizetype i = 0; i < len; ++i) {
                const char16_t c = d[i];
                if (!isEscaped(c)) {
                    *w++ = c;
                    continue;
                }
                *w++ = u'%';
                *w++ = u'/';
                *w++ = escapeLetters[escapeOrder(c)];
                *w++ = u'%';
            }
        }
        std::memcpy(w, lineEnd, sizeof(lineEnd));
    }

    QString m_out;
    qsizetype m_keep = 0;
    bool m_escaped;
};

// Lays a plain text out in lines, each ended by CR LF, up to the last non-blank line; in the
// stored form when escaped.
QString layOut(QStringView text, bool escaped) {
    LayoutWriter writer(text.size(), escaped);
    QString buffer;
    const char16_t *d = chars(text);
    const qsizetype n = text.size();
    qsizetype pos = 0;
    for (bool first = true;; first = false) {
        qsizetype end = pos;
        while (end < n && d[end] != u'\r' && d[end] != u'\n')
            ++end;
        writer.addWrapped(neutralize(text.mid(pos, end - pos), !first, buffer), !first);
        if (end == n)
            break;
        pos = end + ((d[end] == u'\r' && end + 1 < n && d[end + 1] == u'\n') ? 2 : 1);
    }
    return writer.take();
}

// Replaces every "%/<letter>%" by `replacement`, left to right, in place.
void decodeEscape(QString &text, char16_t letter, char16_t replacement) {
    const auto matchesAt = [&](const QChar *d, qsizetype i, qsizetype n) {
        return i + 3 < n && d[i + 1] == u'/' && d[i + 2] == letter && d[i + 3] == u'%';
    };
    const qsizetype n = text.size();
    qsizetype read = QStringView(text).indexOf(u'%');
    while (read >= 0 && !matchesAt(text.constData(), read, n))
        read = QStringView(text).indexOf(u'%', read + 1);
    if (read < 0)
        return;

    QChar *d = text.data();
    qsizetype write = read;
    while (read < n) {
        if (d[read] == u'%' && matchesAt(d, read, n)) {
            d[write++] = QChar(replacement);
            read += 4;
            continue;
        }
        // Copy up to the next "%" in one move.
        qsizetype next = QStringView(d + read + 1, n - read - 1).indexOf(u'%');
        next = next < 0 ? n : read + 1 + next;
        std::memmove(d + write, d + read, size_t(next - read) * sizeof(QChar));
        write += next - read;
        read = next;
    }
    text.truncate(write);
}

// Decoding pass by pass, in the order the stored form prescribes.
QString uncodeByPasses(const QString &text) {
    QString result = text;
    decodeEscape(result, u'C', u'\r');
    decodeEscape(result, u'N', u'\n');
    decodeEscape(result, u'L', u'\'');
    decodeEscape(result, u'Q', u'"');
    decodeEscape(result, u'c', u'\r');
    decodeEscape(result, u'n', u'\n');
    decodeEscape(result, u'l', u'\'');
    decodeEscape(result, u'q', u'"');
    return result;
}

char16_t escapedCharacter(char16_t letter) {
    switch (letter) {
    case u'C':
    case u'c':
        return u'\r';
    case u'N':
    case u'n':
        return u'\n';
    case u'L':
    case u'l':
        return u'\'';
    case u'Q':
    case u'q':
        return u'"';
    default:
        return 0;
    }
}

// The character that the escape at i stands for, or 0 when no escape begins there.
inline char16_t escapeAt(const char16_t *d, qsizetype i, qsizetype n) {
    if (d[i] != u'%' || i + 3 >= n || d[i + 1] != u'/' || d[i + 3] != u'%')
        return 0;
    return escapedCharacter(d[i + 2]);
}

} // namespace

QString uncodeText(const QString &text) {
    const char16_t *d = chars(text);
    const qsizetype n = text.size();
    const QStringView view(text);
    qsizetype i = view.indexOf(u'%');
    while (i >= 0 && !escapeAt(d, i, n))
        i = view.indexOf(u'%', i + 1);
    if (i < 0)
        return text;

    // One pass gives the same result as a pass per escape unless two escapes share a "%"
    // ("%/N%/C%"), where the order of the passes decides.
    QString out(n, Qt::Uninitialized);
    char16_t *w = reinterpret_cast<char16_t *>(out.data());
    std::memcpy(w, d, size_t(i) * sizeof(char16_t));
    w += i;
    while (i < n) {
        const char16_t c = d[i] == u'%' ? escapeAt(d, i, n) : 0;
        if (!c) {
            *w++ = d[i++];
            continue;
        }
        if (i + 6 < n && escapeAt(d, i + 3, n))
            return uncodeByPasses(text);
        *w++ = c;
        i += 4;
    }
    out.truncate(w - reinterpret_cast<char16_t *>(out.data()));
    return out;
}

QString memoTrim(const QString &text) {
    return layOut(uncodeText(text), false);
}

QString encodeText(const QString &text) {
    return layOut(uncodeText(text), true);
}

QStringList memoLines(const QString &text) {
    QStringList lines = layOut(text, false).split(QStringLiteral("\r\n"));
    lines.removeLast(); // the laid-out text ends with a line end, or is empty
    return lines;
}

QString storedSearchText(const QString &typed) {
    const QString upper = typed.toUpper();
    QString search;
    search.reserve(upper.size());
    for (QChar c : upper) {
        if (!isEscaped(c.unicode())) {
            search.append(c);
            continue;
        }
        const char16_t escape[4] = {u'%', u'/', escapeLetters[escapeOrder(c.unicode())], u'%'};
        search.append(QStringView(escape, 4));
    }
    return search;
}

bool storedTextContains(const QString &stored, const QString &search) {
    if (search.isEmpty())
        return true;
    return stored.toUpper().contains(search);
}
