/*
 * Reads RTF bytes into per-story lists of characters and bookmark markers, each tied to the byte
 * range it came from, and edits by cutting and splicing those bytes instead of writing the
 * document anew. parse() fills the stories, the group list and the list of undelimited word ends;
 * the query methods read the stories. replace() turns a character range into byte cuts, joins the
 * kept pieces with the escaped new text and parses the result, since every stored offset is stale
 * after a splice. A result that does not parse is dropped, and the previous bytes are parsed
 * again.
 */
#include "rtf/rtfdocument.h"

#include "rtf/rtfwriter.h"

#include <QStringDecoder>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Where the content of the current group goes: Text adds characters to a story, the two bookmark
// values collect a name, Skip and Picture discard text. A nested group starts with its parent's
// value.
enum class Destination { Text, Skip, Picture, BookmarkStart, BookmarkEnd };

// Groups whose content is not text of any story. Destinations written with \* that are not
// listed elsewhere are skipped as well.
bool isSkippedDestination(const QByteArray &word) {
    // Some of these repeat something that is read elsewhere: nonshppict holds a second copy of a
    // picture, and fldinst the code of a field whose result is read as text. Counting them would
    // shift every later position.
    static const QList<QByteArray> words = {
        "fonttbl",   "colortbl",     "stylesheet", "info",       "listtable",  "listoverridetable",
        "revtbl",    "rsidtbl",      "filetbl",    "pntext",     "listtext",   "nonshppict",
        "shp",       "shprslt",      "fldinst",    "footnote",   "template",   "ftnsep",
        "ftnsepc",   "ftncn",        "aftnsep",    "aftnsepc",   "aftncn",     "do",
        "xe",        "tc",           "txe",        "annotation", "atnid",      "atnauthor",
        "upr",       "pgdsctbl",     "generator",  "xmlnstbl",   "themedata",  "colorschememapping",
        "datastore", "latentstyles", "mmathPr",    "objdata",    "blipuid",    "picprop",
        "author",    "operator",     "title",      "subject",    "keywords",   "comment",
        "doccomm",   "company",      "category",   "manager",    "hlinkbase",  "userprops",
        "docvar",    "formfield",    "falt",       "panose",     "background", "pn",
    };
    return words.contains(word);
}

// Returns 0 for a word that is not in the table, and parse() takes 0 as "no match", so no entry
// may map to 0. Values a word processor computes, such as the page number of chpgn, get a
// placeholder so that they still count as one position.
char16_t specialCharacter(const QByteArray &word) {
    static const QList<std::pair<QByteArray, char16_t>> table = {
        {"emdash", 0x2014},    {"endash", 0x2013},    {"emspace", 0x2003}, {"enspace", 0x2002},
        {"qmspace", 0x2005},   {"bullet", 0x2022},    {"lquote", 0x2018},  {"rquote", 0x2019},
        {"ldblquote", 0x201c}, {"rdblquote", 0x201d}, {"zwj", 0x200d},     {"zwnj", 0x200c},
        {"zwbo", 0x200b},      {"zwnbo", 0xfeff},     {"ltrmark", 0x200e}, {"rtlmark", 0x200f},
        {"chftn", 0x0002},     {"chatn", 0x0005},     {"chpgn", 0xfffc},   {"chdate", 0xfffc},
        {"chdpl", 0xfffc},     {"chdpa", 0xfffc},     {"chtime", 0xfffc},  {"sectnum", 0xfffc},
        {"column", 0x000e},
    };
    for (const auto &[name, ch] : table) {
        if (name == word)
            return ch;
    }
    return 0;
}

// Windows-1252 for bytes 0x80 to 0x9f; the rest of the upper half is Latin-1.
char16_t windows1252(unsigned char byte) {
    // The index is the byte minus 0x80, so 0x97 picks entry 23, U+2014. Bytes without a character
    // in this code page hold U+FFFD.
    static const char16_t high[32] = {
        0x20ac, 0xfffd, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xfffd, 0x017d, 0xfffd, 0xfffd, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
        0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0xfffd, 0x017e, 0x0178};
    if (byte >= 0x80 && byte < 0xa0)
        return high[byte - 0x80];
    return byte;
}

// ASCII only, whatever the locale, because a byte above 0x7f must end a control word.
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Gives -1 for anything but a hex digit, so that the caller can tell a damaged escape from the
// value 0.
int hexValue(char c) {
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// Bytes that fail to parse stay available through rtf(), but all stories are then empty.
RtfDocument::RtfDocument(const QByteArray &rtf)
    : m_rtf(rtf) {
    parse();
}

void RtfDocument::parse() {
    m_valid = false;
    m_error.clear();
    for (StoryData &story : m_stories) {
        story.chars.clear();
        story.markers.clear();
    }
    m_groups.clear();
    m_openWordEnds.clear();

    struct State {
        Destination destination = Destination::Text;
        Story story = Story::Body;
        int unicodeSkip = 1;
        bool bold = false;
        bool italic = false;
        bool star = false;
        // An index into m_groups, not a pointer, since appending to that list may move its
        // elements. It is -1 only outside the root group.
        int group = -1;
        int picture = -1;            // index of the picture's character
        qsizetype emittedAtOpen = 0; // characters and bookmarks read before the group began
        QString name;
    };

    const char *p = m_rtf.constData();
    const qsizetype size = m_rtf.size();
    qsizetype i = 0;
    // Blanks before the header are accepted and stay in m_rtf, so all offsets count from the first
    // byte of the data, not from the first brace.
    while (i < size && (p[i] == ' ' || p[i] == '\r' || p[i] == '\n' || p[i] == '\t'))
        ++i;
    if (size - i < 5 || qstrncmp(p + i, "{\\rtf", 5) != 0) {
        m_error = QStringLiteral("The file is not an RTF document.");
        return;
    }

    std::vector<State> stack;
    State state;
    qsizetype emitted = 0; // characters and bookmarks read so far, in every story
    bool rootClosed = false;
    int codePage = 1252;
    std::optional<QStringDecoder> decoder;
    // Fallback units still to be passed over. A brace of either kind sets this to 0, so a fallback
    // that is too short cannot eat text beyond its group.
    int pendingSkip = 0;
    qsizetype pendingChar = -1; // character in state.story whose fallback text follows
    Story pendingStory = Story::Body;

    const auto decode = [&](unsigned char byte) -> char16_t {
        // The built-in table serves code page 1252 and also any page for which no decoder was
        // found.
        if (byte < 0x80 || codePage == 1252 || !decoder || !decoder->isValid())
            return windows1252(byte);
        const char raw = char(byte);
        const QString s = (*decoder)(QByteArrayView(&raw, 1));
        return s.isEmpty() ? char16_t(0xfffd) : s.at(0).unicode();
    };
    const auto addChar = [&](char16_t ch, qsizetype begin, qsizetype end, bool removable) {
        if (state.destination == Destination::BookmarkStart ||
            state.destination == Destination::BookmarkEnd) {
            // A bookmark's name is collected in the group's state and takes up no position in the
            // story.
            state.name += QChar(ch);
            return;
        }
        if (state.destination != Destination::Text)
            return;
        Char c;
        c.begin = begin;
        c.end = end;
        c.ch = ch;
        c.removable = removable;
        c.bold = state.bold;
        c.italic = state.italic;
        c.unicodeSkip = state.unicodeSkip;
        QList<Char> &chars = m_stories[int(state.story)].chars;
        chars.append(c);
        ++emitted;
        // A group holding a mark that must stay may not be cut as a whole. Only the innermost
        // group is flagged here; each closing brace passes the flag on to the group around it.
        if (!removable && state.group >= 0)
            m_groups[state.group].keep = true;
        pendingStory = state.story;
        pendingChar = chars.size() - 1;
    };
    // "\*" marks the group as a destination that a reader may skip when it does not know the
    // control word that follows. When text, a symbol or a group follows instead, the
    // destination names nothing this reader knows: the group is skipped as a whole, so that
    // none of it turns into text that a later control word could take away again.
    const auto endMarkWithoutWord = [&] {
        if (!state.star)
            return;
        state.star = false;
        if (state.destination != Destination::Picture)
            state.destination = Destination::Skip;
    };
    // Fallback text after \u belongs to the character before it.
    const auto swallowFallback = [&](qsizetype end) {
        if (pendingSkip <= 0)
            return false;
        --pendingSkip;
        if (pendingChar >= 0) {
            QList<Char> &chars = m_stories[int(pendingStory)].chars;
            if (pendingChar < chars.size())
                chars[pendingChar].end = end;
        }
        return true;
    };

    while (i < size && !rootClosed) {
        const char c = p[i];
        if (c == '{') {
            pendingSkip = 0;
            // Must run before the push: the skipping then applies to the outer group as well, and
            // still holds there once the nested group closes.
            endMarkWithoutWord();
            stack.push_back(state);
            state.star = false;
            state.picture = -1;
            state.emittedAtOpen = emitted;
            state.name.clear();
            Group group;
            group.begin = i;
            group.story = state.story;
            m_groups.append(group);
            state.group = int(m_groups.size()) - 1;
            ++i;
            continue;
        }
        if (c == '}') {
            pendingSkip = 0;
            if (stack.empty()) {
                m_error = QStringLiteral("The document has more closing than opening braces.");
                return;
            }
            // From here on, closed describes the group that ends and state the one around it; the
            // steps below compare the two.
            const State closed = state;
            state = stack.back();
            stack.pop_back();
            Group &group = m_groups[closed.group];
            group.end = i + 1;
            if (closed.destination == Destination::BookmarkStart ||
                closed.destination == Destination::BookmarkEnd) {
                // Only a bookmark directly in text gives a marker. A group nested inside the name
                // inherits the bookmark destination, and the state around it is then not Text.
                if (state.destination == Destination::Text) {
                    Marker marker;
                    marker.name = closed.name.trimmed();
                    marker.start = closed.destination == Destination::BookmarkStart;
                    StoryData &story = m_stories[int(closed.story)];
                    // The count of characters so far is the index of the next one, so a bookmark
                    // right after "ab" gets position 2.
                    marker.position = int(story.chars.size());
                    marker.begin = group.begin;
                    marker.end = group.end;
                    marker.unicodeSkip = state.unicodeSkip;
                    story.markers.append(marker);
                    ++emitted;
                }
                group.keep = true;
            }
            if (closed.picture >= 0) {
                QList<Char> &chars = m_stories[int(closed.story)].chars;
                if (closed.picture < chars.size())
                    chars[closed.picture].end = group.end;
            }
            // A header or footer word changes the story inside its own group, so the two differ
            // exactly where that group closes. The flag stops a cut in the main text from taking
            // the whole header or footer along.
            if (closed.story != state.story)
                group.keep = true;
            if (group.keep && state.group >= 0)
                m_groups[state.group].keep = true;
            // Bytes behind the root group are not read, but they stay in m_rtf and replace()
            // copies them.
            if (stack.empty())
                rootClosed = true;
            ++i;
            continue;
        }
        // Raw line ends only lay out the file. They are neither text nor units of fallback.
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            endMarkWithoutWord();
            if (!swallowFallback(i + 1)) {
                if (c == '\t')
                    addChar(u'\t', i, i + 1, true);
                else if (c != 0)
                    addChar(decode(static_cast<unsigned char>(c)), i, i + 1, true);
            }
            ++i;
            continue;
        }
        // A lone backslash as the last byte leaves the root group open, which is reported after
        // the loop.
        if (i + 1 >= size)
            break;
        const char d = p[i + 1];
        if (!isLetter(d)) {
            // Control symbols.
            qsizetype end = i + 2;
            if (d != '*')
                endMarkWithoutWord();
            if (d == '\'') {
                // In code page 1252, \'97 gives 9 * 16 + 7 = 151, an em dash. An escape with bad
                // digits, or one cut short by the end of the data, is passed over without adding a
                // character.
                end = std::min(size, i + 4);
                if (swallowFallback(end)) {
                    i = end;
                    continue;
                }
                const int high = end - i == 4 ? hexValue(p[i + 2]) : -1;
                const int low = end - i == 4 ? hexValue(p[i + 3]) : -1;
                if (high >= 0 && low >= 0)
                    addChar(decode(static_cast<unsigned char>(high * 16 + low)), i, end, true);
                i = end;
                continue;
            }
            if (d == '*') {
                state.star = true;
                i = end;
                continue;
            }
            if (swallowFallback(end)) {
                i = end;
                continue;
            }
            // A backslash before a line end counts as \par. Symbols not named here are passed over
            // and take no position.
            if (d == '\\' || d == '{' || d == '}')
                addChar(char16_t(d), i, end, true);
            else if (d == '~')
                addChar(0x00a0, i, end, true);
            else if (d == '-')
                addChar(0x00ad, i, end, true);
            else if (d == '_')
                addChar(0x2011, i, end, true);
            else if (d == '\r' || d == '\n')
                addChar(u'\r', i, end, true);
            i = end;
            continue;
        }

        // Control words.
        qsizetype j = i + 1;
        while (j < size && isLetter(p[j]))
            ++j;
        const QByteArray word(p + i + 1, j - i - 1);
        bool hasParam = false;
        qint64 param = 0;
        bool negative = false;
        // The "-" belongs to the word only when a digit follows; "\b-" is the word b and then a
        // hyphen of text.
        if (j < size && p[j] == '-' && j + 1 < size && isDigit(p[j + 1])) {
            negative = true;
            ++j;
        }
        int digits = 0;
        // Digits after the tenth are consumed but not used, which keeps the value within qint64
        // however long the number is.
        while (j < size && isDigit(p[j])) {
            if (digits < 10)
                param = param * 10 + (p[j] - '0');
            ++digits;
            hasParam = true;
            ++j;
        }
        if (negative)
            param = -param;
        // One space ends a word and is part of it. Without that space the end is recorded, because
        // replace() must know where a following letter or digit would run into the word. The
        // offsets are added in rising order, which its binary search relies on.
        if (j < size && p[j] == ' ')
            ++j;
        else
            m_openWordEnds.append(j);
        // Raw bytes after \bin may look like braces or backslashes, so they are stepped over
        // before the destination is tested, in skipped groups and pictures too. A length beyond
        // the end of the data stops at the end.
        if (word == "bin" && hasParam && param > 0)
            j = std::min(size, j + qsizetype(param));
        const qsizetype begin = i;
        // Moves on before the branches below, since several of them leave through continue.
        i = j;

        if (swallowFallback(j))
            continue;

        if (state.destination == Destination::BookmarkStart ||
            state.destination == Destination::BookmarkEnd) {
            if (state.star) {
                // An optional destination inside a bookmark's name is no part of the name.
                state.star = false;
                state.destination = Destination::Skip;
            } else if (word == "u" && hasParam) {
                state.name += QChar(char16_t(int(param < 0 ? param + 65536 : param) & 0xffff));
                pendingSkip = state.unicodeSkip;
                // A name has no Char whose byte range the fallback could widen; it is only
                // swallowed.
                pendingChar = -1;
            } else if (word == "uc" && hasParam) {
                state.unicodeSkip = int(std::clamp<qint64>(param, 0, 16));
            }
            continue;
        }
        // Words in skipped groups and pictures are still read up to here, for \bin and the word
        // ends, but have no effect.
        if (state.destination != Destination::Text)
            continue;

        // shppict leaves the destination at Text, so that the \pict group nested in it is read as
        // a picture.
        if (state.star) {
            state.star = false;
            if (word == "bkmkstart")
                state.destination = Destination::BookmarkStart;
            else if (word == "bkmkend")
                state.destination = Destination::BookmarkEnd;
            else if (word != "shppict")
                state.destination = Destination::Skip;
            continue;
        }
        if (word == "bkmkstart") {
            state.destination = Destination::BookmarkStart;
        } else if (word == "bkmkend") {
            state.destination = Destination::BookmarkEnd;
        } else if (isSkippedDestination(word)) {
            state.destination = Destination::Skip;
        } else if (word == "pict") {
            state.destination = Destination::Picture;
            // The picture is its whole group; in a damaged group that holds text or bookmarks
            // before the word, it starts at the word, so that those keep their places.
            const qsizetype groupBegin = state.group >= 0 && emitted == state.emittedAtOpen
                                             ? m_groups[state.group].begin
                                             : begin;
            QList<Char> &chars = m_stories[int(state.story)].chars;
            Char ch;
            ch.begin = groupBegin;
            // A provisional end. The group's closing brace moves it behind the picture's data,
            // finding the character through state.picture.
            ch.end = j;
            ch.ch = 0x0001;
            ch.bold = state.bold;
            ch.italic = state.italic;
            ch.unicodeSkip = state.unicodeSkip;
            chars.append(ch);
            ++emitted;
            state.picture = int(chars.size()) - 1;
        } else if (word == "header" || word == "headerl" || word == "headerr" ||
                   word == "headerf") {
            // All header variants share one story, in the order of the file. The story is set in
            // this group's state only, so the closing brace returns to the story outside.
            state.story = Story::Header;
        } else if (word == "footer" || word == "footerl" || word == "footerr" ||
                   word == "footerf") {
            state.story = Story::Footer;
        } else if (word == "uc") {
            if (hasParam)
                state.unicodeSkip = int(std::clamp<qint64>(param, 0, 16));
        } else if (word == "u") {
            if (hasParam) {
                const int code = int(param < 0 ? param + 65536 : param) & 0xffff;
                addChar(char16_t(code), begin, j, true);
                // Set after addChar(), which has just pointed pendingChar at this character.
                pendingSkip = state.unicodeSkip;
            }
        } else if (word == "par") {
            addChar(u'\r', begin, j, true);
        } else if (word == "line") {
            addChar(u'\v', begin, j, true);
        } else if (word == "tab") {
            addChar(u'\t', begin, j, true);
        } else if (word == "page") {
            addChar(u'\f', begin, j, true);
        } else if (word == "cell" || word == "nestcell" || word == "row" || word == "nestrow") {
            // False makes replace() leave these bytes in place. Without its \cell a row would have
            // fewer cells than its definition.
            addChar(u'\a', begin, j, false);
        } else if (word == "sect") {
            addChar(u'\f', begin, j, false);
        } else if (word == "plain") {
            state.bold = false;
            state.italic = false;
        } else if (word == "b") {
            state.bold = !hasParam || param != 0;
        } else if (word == "i") {
            state.italic = !hasParam || param != 0;
        } else if (word == "ansicpg" && hasParam) {
            codePage = int(param);
            // The number is tried under two decoder names: 1251 becomes "windows-1251", then
            // "cp1251". If neither is known, decode() uses the 1252 table.
            if (codePage != 1252) {
                decoder.emplace(QByteArray("windows-" + QByteArray::number(codePage)).constData());
                if (!decoder->isValid())
                    decoder.emplace(QByteArray("cp" + QByteArray::number(codePage)).constData());
            }
        } else if (const char16_t special = specialCharacter(word)) {
            addChar(special, begin, j, true);
        }
    }

    if (!rootClosed) {
        m_error = QStringLiteral("The document ends before its last group is closed.");
        // Drops what was read so far, so that queries on an invalid document see empty stories and
        // not a part of the text.
        for (StoryData &story : m_stories) {
            story.chars.clear();
            story.markers.clear();
        }
        return;
    }
    m_valid = true;
}

// Adds exactly one QChar per character, so an index into the result is a position that format()
// and, for the main text, replace() accept.
QString RtfDocument::text(Story story) const {
    const QList<Char> &chars = data(story).chars;
    QString out;
    out.reserve(chars.size());
    for (const Char &c : chars)
        out += QChar(c.ch);
    return out;
}

int RtfDocument::length(Story story) const {
    return int(data(story).chars.size());
}

RtfDocument::Format RtfDocument::format(int position, Story story) const {
    const QList<Char> &chars = data(story).chars;
    // Outside the story the answer is neither bold nor italic.
    if (position < 0 || position >= chars.size())
        return {};
    return {chars.at(position).bold, chars.at(position).italic};
}

QList<RtfDocument::Bookmark> RtfDocument::bookmarks(Story story) const {
    QList<Bookmark> out;
    for (const Marker &marker : data(story).markers) {
        if (marker.start)
            out.append({marker.name, marker.position});
    }
    return out;
}

int RtfDocument::bookmarkStart(const QString &name, Story story) const {
    const QString upper = name.toUpper();
    for (const Marker &marker : data(story).markers) {
        if (marker.start && marker.name.toUpper() == upper)
            return marker.position;
    }
    return -1;
}

// Collects the byte ranges to cut, builds the bytes to insert and copies everything else around
// them. An empty fragment makes it a plain deletion.
bool RtfDocument::replace(int start, int end, const RtfFragment &fragment) {
    if (!m_valid)
        return false;
    const StoryData &body = m_stories[int(Story::Body)];
    const QList<Char> &chars = body.chars;
    const int count = int(chars.size());
    // In a text of 5 characters, (4, 5) and (4, 4) pass but (5, 5) does not: the insertion point
    // is taken from the character at start, so there must be one.
    if (start < 0 || start >= count || end < start || end > count)
        return false;

    qsizetype insertAt = chars.at(start).begin;
    int unicodeSkip = chars.at(start).unicodeSkip;
    QList<std::pair<qsizetype, qsizetype>> cuts;
    if (start == end) {
        // Into an empty place: behind every bookmark standing there, in their group, so
        // the text continues the formatting the bookmarks were typed in.
        qsizetype best = -1;
        for (const Marker &marker : body.markers) {
            if (marker.position == start && marker.end <= insertAt && marker.end > best) {
                best = marker.end;
                unicodeSkip = marker.unicodeSkip;
            }
        }
        if (best >= 0)
            insertAt = best;
    } else {
        int last = end;
        // Never split a surrogate pair: its high half stays with the character behind it.
        if (last < count && QChar::isLowSurrogate(chars.at(last).ch) &&
            QChar::isHighSurrogate(chars.at(last - 1).ch) && last - 1 > start)
            --last;
        const qsizetype from = chars.at(start).begin;
        // Reaches up to the next character that stays, so that groups without characters in
        // between count as inside the range.
        const qsizetype to = last < count ? chars.at(last).begin : chars.at(last - 1).end;
        for (int k = start; k < last; ++k) {
            if (chars.at(k).removable)
                cuts.append({chars.at(k).begin, chars.at(k).end});
        }
        // Drops groups lying wholly in the range, such as {\b x}, together with content that is no
        // character, such as a field's code. A group the range covers only in part keeps both its
        // braces, so they stay balanced.
        for (const Group &group : std::as_const(m_groups)) {
            if (group.begin >= from && group.end <= to && !group.keep)
                cuts.append({group.begin, group.end});
        }
    }
    std::sort(cuts.begin(), cuts.end());
    QList<std::pair<qsizetype, qsizetype>> merged;
    for (const auto &cut : std::as_const(cuts)) {
        // Characters inside a dropped group are listed twice, so overlapping and touching cuts are
        // joined: (10, 30), (14, 15) and (30, 31) become (10, 31).
        if (!merged.isEmpty() && cut.first <= merged.last().second)
            merged.last().second = std::max(merged.last().second, cut.second);
        else
            merged.append(cut);
    }

    QByteArray inserted;
    for (const RtfRun &run : fragment) {
        const QByteArray text =
            RtfWriter::escapeText(run.text, RtfWriter::Breaks::Lines, unicodeSkip);
        if (!run.bold && !run.italic) {
            inserted += text;
            continue;
        }
        // The braces end the run's formatting with the run. \b0 and \i0 are needed where the
        // surrounding text is already bold or italic.
        inserted += '{';
        if (run.bold)
            inserted += *run.bold ? "\\b" : "\\b0";
        if (run.italic)
            inserted += *run.italic ? "\\i" : "\\i0";
        inserted += ' ' + text + '}';
    }

    QByteArray out;
    out.reserve(m_rtf.size() + inserted.size() + 16);
    bool openWord = false;
    const auto append = [&](const QByteArray &piece, bool endsOpen) {
        // An empty piece leaves openWord as it is, so that a plain deletion still sees the word in
        // front of the cut.
        if (piece.isEmpty())
            return;
        const char first = piece.at(0);
        // If a cut brings "\b" and "x" together, "\bx" would be another word, so a space goes
        // between. A piece starting with a space needs one as well, or its own would be taken as
        // the delimiter.
        if (openWord && (isLetter(first) || isDigit(first) || first == ' ' || first == '-'))
            out += ' ';
        out += piece;
        openWord = endsOpen;
    };
    const auto keep = [&](qsizetype from, qsizetype to) {
        if (from >= to)
            return;
        append(m_rtf.mid(from, to - from),
               std::binary_search(m_openWordEnds.cbegin(), m_openWordEnds.cend(), to));
    };
    qsizetype pos = 0;
    bool done = false;
    for (const auto &[cutFrom, cutTo] : std::as_const(merged)) {
        if (!done && insertAt <= cutFrom) {
            keep(pos, insertAt);
            // False, because escapeText() ends each control word it writes with a space or
            // fallback marks, and a formatted run ends with a brace.
            append(inserted, false);
            pos = insertAt;
            done = true;
        }
        keep(pos, cutFrom);
        pos = std::max(pos, cutTo);
    }
    // Reached when there was nothing to cut: an empty range, or one holding only marks that stay.
    if (!done) {
        keep(pos, insertAt);
        append(inserted, false);
        pos = std::max(pos, insertAt);
    }
    keep(pos, m_rtf.size());

    // body and chars must not be used from here on, since parse() refills the lists they refer to.
    const QByteArray previous = m_rtf;
    m_rtf = out;
    parse();
    if (!m_valid) {
        m_rtf = previous;
        parse();
        return false;
    }
    return true;
}
