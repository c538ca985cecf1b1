/*
 * Joins several PDF files into one without decoding their streams. parse() splits a part into
 * views of its objects by means of the cross-reference table and turns down any layout it does not
 * expect. Joiner::add() then gives the objects new numbers and writes them out at once, noting
 * their offsets, while the page tree of the first part is held back. Joiner::finish() fills that
 * tree with the pages of all parts and ends the file with a table made from the noted offsets. So
 * add() runs once per part, in the order the parts are numbered, and finish() runs once after the
 * last of them.
 */
#include "reportwriter/reportpdfjoiner.h"

#include <QBuffer>
#include <QFile>

#include <QByteArrayView>
#include <QHash>

#include <algorithm>
#include <map>
#include <optional>

namespace {

// The objects of the joined file that are made anew.
constexpr int infoObject = 1;
// The numbers 1 to 3 are shared by all parts; the other objects are numbered from 4 (see m_next).
constexpr int catalogObject = 2;
constexpr int pagesObject = 3;

bool isWhite(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// White space counts as well, so this tells whether a token can begin or end here: the 1 in "[12"
// starts a number, the 1 in "/F12" belongs to a name.
bool isDelimiter(char c) {
    return isWhite(c) || c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' ||
           c == '{' || c == '}' || c == '/' || c == '%';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A PDF file as QPdfWriter writes it: a header, numbered objects, one cross-reference table and
// a trailer.
struct Document {
    // The views here and in `objects` point into the caller's bytes, which must outlive the
    // Document.
    QByteArrayView data;
    QByteArrayView header;
    QByteArrayView trailer;
    std::map<int, QByteArrayView> objects; // the whole "n 0 obj ... endobj"
    QList<int> order;                      // object numbers as the file holds them
    // For root, info and pages, 0 means that no reference was found.
    int root = 0;
    int info = 0;
    int pages = 0;
    QList<int> kids;
};

// Reads an unsigned number after optional white space and leaves `pos` behind its digits. Without
// a number the result is empty, but `pos` has still moved over the white space; a value too large
// for 64 bits is empty too, with `pos` behind the digits.
std::optional<qint64> numberAt(QByteArrayView data, qsizetype &pos) {
    while (pos < data.size() && isWhite(data.at(pos)))
        ++pos;
    const qsizetype start = pos;
    while (pos < data.size() && isDigit(data.at(pos)))
        ++pos;
    if (pos == start)
        return std::nullopt;
    bool ok = false;
    const qint64 value = data.sliced(start, pos - start).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// The object number of the reference ("n 0 R") that follows `key` in a dictionary.
int referenceAfter(QByteArrayView dict, QByteArrayView key) {
    // The key is matched as plain text and its first occurrence counts.
    const qsizetype at = dict.indexOf(key);
    if (at < 0)
        return 0;
    qsizetype pos = at + key.size();
    const auto number = numberAt(dict, pos);
    const auto generation = numberAt(dict, pos);
    while (pos < dict.size() && isWhite(dict.at(pos)))
        ++pos;
    // Without the R these are plain numbers and no reference; the 0 returned then stands for
    // "none".
    if (!number || !generation || pos >= dict.size() || dict.at(pos) != 'R')
        return 0;
    return int(*number);
}

// The object numbers referred to in the array that follows `key`.
QList<int> referencesInArray(QByteArrayView dict, QByteArrayView key) {
    // "/Kids [4 0 R 9 0 R]" gives 4 and 9.
    QList<int> result;
    const qsizetype at = dict.indexOf(key);
    if (at < 0)
        return result;
    qsizetype pos = dict.indexOf('[', at);
    const qsizetype end = pos < 0 ? -1 : dict.indexOf(']', pos);
    if (end < 0)
        return result;
    ++pos;
    while (pos < end) {
        const auto number = numberAt(dict, pos);
        const auto generation = numberAt(dict, pos);
        while (pos < end && isWhite(dict.at(pos)))
            ++pos;
        // One element that is not a reference discards the whole list, so that parse() rejects the
        // part instead of losing a page.
        if (!number || !generation || pos >= end || dict.at(pos) != 'R')
            return {};
        result.append(int(*number));
        ++pos;
        // Skipping the white space here brings `pos` to the bracket after the last element, which
        // ends the loop; otherwise another number would be looked for and the list discarded.
        while (pos < end && isWhite(dict.at(pos)))
            ++pos;
    }
    return result;
}

// The dictionary of an object (without its stream).
QByteArrayView dictionaryOf(QByteArrayView object) {
    // Stream bytes can hold any text, so keys are looked for only ahead of the first "stream".
    const qsizetype stream = object.indexOf("stream");
    return stream < 0 ? object : object.first(stream);
}

// Fills `doc` from one part. On false `doc` may be half filled and is not to be used.
bool parse(QByteArrayView data, Document &doc) {
    doc.data = data;
    // The last occurrence is the one that counts, as the keyword stands at the end of the file and
    // the same text may turn up earlier in a stream.
    const qsizetype startxref = data.lastIndexOf("startxref");
    if (startxref < 0)
        return false;
    qsizetype pos = startxref + 9;
    const auto xref = numberAt(data, pos);
    if (!xref || *xref <= 0 || *xref + 4 > data.size() || data.sliced(*xref, 4) != "xref")
        return false;
    pos = *xref + 4;
    std::vector<std::pair<qint64, int>> offsets; // offset, object
    // Each round reads one section of the table: the first object number, a count, then that many
    // entries. A word in place of a number, normally "trailer", ends the table.
    for (;;) {
        const qsizetype before = pos;
        const auto first = numberAt(data, pos);
        if (!first) {
            pos = before;
            break;
        }
        const auto count = numberAt(data, pos);
        if (!count)
            return false;
        for (qint64 k = 0; k < *count; ++k) {
            const auto offset = numberAt(data, pos);
            const auto generation = numberAt(data, pos);
            while (pos < data.size() && isWhite(data.at(pos)))
                ++pos;
            if (!offset || !generation || pos >= data.size())
                return false;
            const char type = data.at(pos++);
            if (type == 'n') {
                // Objects must lie ahead of the table and have generation 0, since renumbered()
                // finds and writes the object header as " 0 obj". Free entries ('f') are passed
                // over.
                if (*generation != 0 || *offset <= 0 || *offset >= *xref)
                    return false;
                offsets.emplace_back(*offset, int(*first + k));
            } else if (type != 'f') {
                return false;
            }
        }
    }
    while (pos < data.size() && isWhite(data.at(pos)))
        ++pos;
    if (pos + 7 >= startxref || data.sliced(pos, 7) != "trailer")
        return false;
    doc.trailer = data.sliced(pos + 7, startxref - pos - 7);
    if (offsets.empty())
        return false;
    // In file order an object ends where the next one begins, and the last one ends at the table.
    // With offsets 15 and 200 and the table at 450, the header is bytes 0 to 14 and the objects
    // are 15 to 199 and 200 to 449.
    std::sort(offsets.begin(), offsets.end());
    doc.header = data.first(offsets.front().first);
    for (size_t k = 0; k < offsets.size(); ++k) {
        const qint64 start = offsets[k].first;
        const qint64 end = k + 1 < offsets.size() ? offsets[k + 1].first : *xref;
        const QByteArrayView object = data.sliced(start, end - start);
        qsizetype p = 0;
        const auto number = numberAt(object, p);
        // The number in the object itself must agree with the table. Two entries with the same
        // offset fail here as well, because the first of them gets an empty slice.
        if (!number || *number != offsets[k].second || !object.sliced(p).startsWith(" 0 obj") ||
            !object.contains("endobj"))
            return false;
        doc.objects[offsets[k].second] = object;
        doc.order.append(offsets[k].second);
    }
    doc.root = referenceAfter(doc.trailer, "/Root");
    doc.info = referenceAfter(doc.trailer, "/Info");
    // The catalog is required; a missing info object is accepted.
    if (!doc.objects.count(doc.root))
        return false;
    doc.pages = referenceAfter(dictionaryOf(doc.objects[doc.root]), "/Pages");
    if (!doc.objects.count(doc.pages))
        return false;
    const QByteArrayView pages = dictionaryOf(doc.objects[doc.pages]);
    doc.kids = referencesInArray(pages, "/Kids");
    if (doc.kids.isEmpty())
        return false;
    // The page tree must be flat, with each kid a page directly below the root, because finish()
    // merges nothing but the root's list. The line break in the pattern keeps "/Type /Pages" from
    // matching.
    for (int kid : std::as_const(doc.kids)) {
        if (!doc.objects.count(kid) || !dictionaryOf(doc.objects[kid]).contains("/Type /Page\n") ||
            referenceAfter(dictionaryOf(doc.objects[kid]), "/Parent") != doc.pages)
            return false;
    }
    return true;
}

// A new name tag of six capitals for the n-th font subset.
QByteArray subsetTag(int n) {
    // Counts in base 26 with A as 0 and the last letter changing fastest: 0 is AAAAAA, 1 is
    // AAAAAB, 27 is AAAABB.
    QByteArray tag(6, 'A');
    for (int k = 5; k >= 0 && n > 0; --k, n /= 26)
        tag[k] = char('A' + n % 26);
    return tag;
}

// Writes the joined file front to back and never seeks, keeping just the offsets, the page numbers
// and the page tree in memory.
class Joiner {
public:
    // An object under its new number, with its references renumbered and its font subset names
    // made unique; the stream, if any, as it stands.
    QByteArray renumbered(QByteArrayView object, int number, const QHash<int, int> &numbers,
                          QHash<QByteArray, QByteArray> &tags) {
        // Starts behind the old object header, which parse() has checked to be there.
        qsizetype pos = object.indexOf(" 0 obj") + 6;
        QByteArray out;
        out.reserve(object.size() + 16);
        out += QByteArray::number(number);
        out += " 0 obj";
        const qsizetype n = object.size();
        while (pos < n) {
            const char c = object.at(pos);
            // Text such as "(12 0 R)" inside a string must not be taken for a reference.
            if (c == '(') {
                // A literal string, copied as it is.
                const qsizetype start = pos++;
                int depth = 1;
                while (pos < n && depth > 0) {
                    const char s = object.at(pos++);
                    // An escaped character is skipped, so that "\)" does not close the string.
                    if (s == '\\')
                        ++pos;
                    else if (s == '(')
                        ++depth;
                    else if (s == ')')
                        --depth;
                }
                // A backslash as the last byte takes `pos` beyond the end, hence the qMin().
                out += object.sliced(start, qMin(pos, n) - start);
                continue;
            }
            // A slash, six capitals and a plus sign make the 8 bytes of a subset prefix.
            if (c == '/' && pos + 8 <= n && object.at(pos + 7) == '+') {
                const QByteArrayView tag = object.sliced(pos + 1, 6);
                if (std::all_of(tag.begin(), tag.end(),
                                [](char t) { return t >= 'A' && t <= 'Z'; })) {
                    // The same old tag gets the same new one throughout a part, so that all
                    // mentions of a font still agree.
                    QByteArray &renamed = tags[tag.toByteArray()];
                    if (renamed.isEmpty())
                        renamed = subsetTag(m_nextTag++);
                    out += '/';
                    out += renamed;
                    // Stops at the plus sign, which is then copied with the rest of the name:
                    // "/BCDEFG+Name" becomes "/AAAAAA+Name" for the first tag.
                    pos += 7;
                    continue;
                }
            }
            if (isDigit(c) && (pos == 0 || isDelimiter(object.at(pos - 1)))) {
                qsizetype p = pos;
                const auto first = numberAt(object, p);
                const qsizetype afterFirst = p;
                const auto second = numberAt(object, p);
                qsizetype r = p;
                while (r < n && isWhite(object.at(r)))
                    ++r;
                // A reference needs two numbers and an R that stands alone, not one that begins a
                // longer word.
                if (first && second && afterFirst < n && isWhite(object.at(afterFirst)) && r < n &&
                    object.at(r) == 'R' && (r + 1 == n || isDelimiter(object.at(r + 1)))) {
                    const auto to = numbers.constFind(int(*first));
                    // A reference to an object the part does not have makes add() return false;
                    // the 0 written is just a filler.
                    if (to == numbers.constEnd())
                        m_failed = true;
                    out += QByteArray::number(to == numbers.constEnd() ? 0 : *to);
                    out += ' ';
                    out += QByteArray::number(*second);
                    out += " R";
                    pos = r + 1;
                    continue;
                }
                // Only the first number is copied, as the second may begin a reference: in "[5 12
                // 0 R]" the 5 is copied and the scan then finds "12 0 R".
                out += object.sliced(pos, afterFirst - pos);
                pos = afterFirst;
                continue;
            }
            // From here to the end the bytes are copied unread, since binary data could look like
            // references or tags and its length must not change.
            if (c == 's' && object.sliced(pos).startsWith("stream") && pos > 0 &&
                (isWhite(object.at(pos - 1)) || object.at(pos - 1) == '>')) {
                out += object.sliced(pos);
                return out;
            }
            out += c;
            ++pos;
        }
        return out;
    }

    explicit Joiner(QIODevice &out)
        : m_device(out) {}

    void append(int number, const QByteArray &object) {
        // The list is indexed by object number, and objects do not arrive in numerical order: the
        // page tree, number 3, comes last.
        if (size_t(number) >= m_offsets.size())
            m_offsets.resize(size_t(number) + 1, 0);
        // Offsets count from the first byte written by this joiner, so the output has to begin at
        // the start of the file.
        m_offsets[size_t(number)] = m_written;
        write(object);
    }

    void write(QByteArrayView bytes) {
        // A failure is remembered rather than returned; add() and finish() report it.
        if (m_device.write(bytes.data(), bytes.size()) != bytes.size())
            m_failed = true;
        m_written += bytes.size();
    }

    // Adds the next part: its objects renumbered after those of the parts before.
    bool add(const Document &doc) {
        const bool first = m_parts == 0;
        QHash<int, int> map;
        // The page tree, catalog and info object of every part map to the shared numbers, so that
        // the /Parent of each page leads to the joined tree.
        map.insert(doc.pages, pagesObject);
        map.insert(doc.root, catalogObject);
        map.insert(doc.info, infoObject);
        // All numbers are given out before any object is rewritten, because references may point
        // forward. A first part of 10 objects, three of them shared, uses 4 to 10 for the rest,
        // and the next part goes on at 11.
        for (int object : doc.order) {
            if (!map.contains(object))
                map.insert(object, m_next++);
        }
        QList<int> kids;
        for (int kid : doc.kids)
            kids.append(map.value(kid));
        m_kids.append(kids);

        if (first) {
            write(doc.header);
            QHash<QByteArray, QByteArray> noTags;
            if (doc.objects.count(doc.info))
                append(infoObject, renumbered(doc.objects.at(doc.info), infoObject, map, noTags));
            append(catalogObject, renumbered(doc.objects.at(doc.root), catalogObject, map, noTags));
            // Kept back until finish(), when the pages of all parts are known.
            m_pageTree = renumbered(doc.objects.at(doc.pages), pagesObject, map, noTags);
        }
        // New for each part: two parts may use one tag for different subsets of a font, and these
        // must get different names.
        QHash<QByteArray, QByteArray> tags;
        for (int object : doc.order) {
            if (object == doc.pages || object == doc.root || object == doc.info)
                continue;
            const int number = map.value(object);
            append(number, renumbered(doc.objects.at(object), number, map, tags));
        }
        ++m_parts;
        return !m_failed;
    }

    // The page tree of the first part with the pages of all parts, the cross-reference table
    // and the trailer.
    bool finish(const QList<std::pair<int, int>> &order) {
        QList<int> kids;
        // An entry of `order` is a part and a page within it, both from 0; {1, 0} is the first
        // page of the second part. An empty order keeps the pages as they were added.
        if (order.isEmpty()) {
            for (const QList<int> &part : std::as_const(m_kids))
                kids += part;
        } else {
            for (const auto &[part, index] : order) {
                if (part < 0 || part >= m_kids.size() || index < 0 ||
                    index >= m_kids.at(part).size())
                    return false;
                kids.append(m_kids.at(part).at(index));
            }
        }
        QByteArray &pages = m_pageTree;
        const qsizetype kidsAt = pages.indexOf("/Kids");
        const qsizetype open = pages.indexOf('[', kidsAt);
        const qsizetype close = pages.indexOf(']', open);
        if (kidsAt < 0 || open < 0 || close < 0)
            return false;
        QByteArray list = "\n";
        for (int kid : std::as_const(kids))
            list += QByteArray::number(kid) + " 0 R\n";
        pages.replace(open + 1, close - open - 1, list);
        // The count still is that of the first part. Reading the old number shows how many
        // characters to replace.
        const qsizetype countAt = pages.indexOf("/Count");
        if (countAt >= 0) {
            qsizetype p = countAt + 6;
            if (numberAt(pages, p))
                pages.replace(countAt, p - countAt, "/Count " + QByteArray::number(kids.size()));
        }
        append(pagesObject, pages);

        // One more than the highest object number, as the table also counts object 0.
        const int total = m_next;
        m_offsets.resize(size_t(total), 0);
        // Taken before the table is written, since startxref must give the position of the table
        // itself.
        const qint64 xref = m_written;
        QByteArray tail = "xref\n0 " + QByteArray::number(total) + "\n0000000000 65535 f \n";
        tail.reserve(tail.size() + 20 * total + 128);
        for (int object = 1; object < total; ++object) {
            // Entries have a fixed length of 20 bytes, which readers rely on to find one by its
            // number: offset 1234 becomes "0000001234 00000 n " and a line break.
            tail += QByteArray::number(m_offsets[size_t(object)]).rightJustified(10, '0');
            tail += " 00000 n \n";
        }
        tail += "trailer\n<<\n/Size " + QByteArray::number(total) + "\n/Info " +
                QByteArray::number(infoObject) + " 0 R\n/Root " +
                QByteArray::number(catalogObject) + " 0 R\n>>\nstartxref\n" +
                QByteArray::number(xref) + "\n%%EOF\n";
        write(tail);
        return !m_failed;
    }

private:
    QIODevice &m_device;
    qint64 m_written = 0;
    std::vector<qint64> m_offsets;
    int m_next = pagesObject + 1;
    int m_parts = 0;
    // The pages of each part under their new numbers, in the order of the part.
    QList<QList<int>> m_kids;
    QByteArray m_pageTree;
    // Runs on across the parts, which keeps the new tags distinct.
    int m_nextTag = 0;
    bool m_failed = false;
};

} // namespace

namespace ReportPdfJoiner {

QByteArray join(const QList<QByteArray> &parts) {
    if (parts.isEmpty())
        return {};
    // All parts are parsed before anything is joined; the documents refer to the bytes in `parts`.
    // Any failure gives an empty array.
    QList<Document> docs(parts.size());
    for (qsizetype k = 0; k < parts.size(); ++k) {
        if (!parse(parts.at(k), docs[k]))
            return {};
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    Joiner joiner(buffer);
    for (const Document &doc : std::as_const(docs)) {
        if (!joiner.add(doc))
            return {};
    }
    if (!joiner.finish({}))
        return {};
    buffer.close();
    return out;
}

// Holds one part in memory at a time. `out` must be open for writing, and after a false result it
// may contain the beginning of a file.
bool join(const QStringList &partFiles, const QList<std::pair<int, int>> &order, QIODevice &out) {
    if (partFiles.isEmpty())
        return false;
    Joiner joiner(out);
    for (const QString &path : partFiles) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        // The views in `doc` refer to these bytes, and add() has written or copied what it needs
        // before they go.
        const QByteArray data = file.readAll();
        Document doc;
        if (!parse(data, doc) || !joiner.add(doc))
            return false;
    }
    return joiner.finish(order);
}

} // namespace ReportPdfJoiner
