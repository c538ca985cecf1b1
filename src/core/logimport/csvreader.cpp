/*
 * Reads delimited text in two stages. First inspect goes through the file to settle its encoding
 * and separator, and the Layout it returns is handed to the constructor, which opens the file
 * again from the start. Then each call of next takes one record: readRecord asks peek for
 * characters, and peek has fill read and decode another chunk when m_buffer is used up, with m_at
 * as the position reached. A false result means the end or a failure, and m_problem is set only in
 * the second case.
 */
#include "core/logimport/csvreader.h"

#include "core/logimport/windows1252.h"

#include <QMap>

namespace {

// Checks bytes for UTF-8 chunk by chunk: a sequence cut by a chunk's end is finished by the next.
class Utf8Check {
public:
    // Each lead byte sets how many continuation bytes must follow and the smallest code that
    // length may hold; these stay in the members between calls. E2 82 AC, for example, builds 0x2,
    // 0x82 and then 0x20AC, which is above the least of 0x800 and passes.
    void add(const QByteArray &bytes) {
        for (const char ch : bytes) {
            const auto b = static_cast<unsigned char>(ch);
            if (m_pending > 0) {
                if ((b & 0xC0) != 0x80) {
                    m_valid = false;
                    return;
                }
                m_code = (m_code << 6) | (b & 0x3F);
                // A finished code is refused when a shorter sequence could have held it (C0 80
                // gives 0, below 0x80), when it lies past the last Unicode code point, or when it
                // is a surrogate half.
                if (--m_pending == 0 && (m_code < m_least || m_code > 0x10FFFF ||
                                         (m_code >= 0xD800 && m_code <= 0xDFFF))) {
                    m_valid = false;
                    return;
                }
                continue;
            }
            if (b < 0x80)
                continue;
            if ((b & 0xE0) == 0xC0)
                m_pending = 1, m_code = b & 0x1F, m_least = 0x80;
            else if ((b & 0xF0) == 0xE0)
                m_pending = 2, m_code = b & 0x0F, m_least = 0x800;
            else if ((b & 0xF8) == 0xF0)
                m_pending = 3, m_code = b & 0x07, m_least = 0x10000;
            else {
                m_valid = false;
                return;
            }
        }
    }
    // A sequence still open at the end of the file makes it invalid, so a true result counts only
    // once the last chunk is in; failed() can be asked between chunks.
    bool valid() const { return m_valid && m_pending == 0; }
    bool failed() const { return !m_valid; }

private:
    int m_pending = 0;
    char32_t m_code = 0;
    char32_t m_least = 0;
    bool m_valid = true;
};

constexpr qint64 chunkBytes = 1 << 20;
constexpr qint64 sampleBytes = 64 * 1024;

// Windows-1252 gets a UTF-8 decoder merely to have a value: fill and decodeSample convert such
// bytes with fromWindows1252 instead.
QStringDecoder decoderFor(CsvReader::Encoding encoding) {
    switch (encoding) {
    case CsvReader::Encoding::Utf16LE:
        return QStringDecoder(QStringDecoder::Utf16LE);
    case CsvReader::Encoding::Utf16BE:
        return QStringDecoder(QStringDecoder::Utf16BE);
    case CsvReader::Encoding::Utf8:
    case CsvReader::Encoding::Windows1252:
        break;
    }
    return QStringDecoder(QStringDecoder::Utf8);
}

QString decodeSample(const QByteArray &bytes, CsvReader::Encoding encoding) {
    if (encoding == CsvReader::Encoding::Windows1252)
        return fromWindows1252(bytes);
    QStringDecoder decoder = decoderFor(encoding);
    return decoder.decode(bytes);
}

// The number of fields of each of the first records of a sample, read with a separator.
QList<int> fieldCounts(const QString &sample, QChar separator) {
    QList<int> counts;
    int fields = 1;
    bool quoted = false;
    bool any = false;
    for (qsizetype i = 0; i < sample.size() && counts.size() < 30; ++i) {
        const QChar c = sample.at(i);
        // A doubled quote flips the state twice and so leaves it as it was.
        if (c == u'"') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == separator) {
            ++fields;
            any = true;
        } else if (c == u'\n' || c == u'\r') {
            // Blank lines are left out, and so is the empty stretch between the CR and LF of one
            // line break.
            if (any || fields > 1)
                counts << fields;
            fields = 1;
            any = false;
        } else if (!c.isSpace()) {
            any = true;
        }
    }
    return counts;
}
} // namespace

QChar CsvReader::detectSeparator(const QString &sample) {
    QChar best = u',';
    int bestRecords = 0;
    int bestFields = 1;
    for (QChar separator : {QChar(u','), QChar(u';'), QChar(u'\t')}) {
        QMap<int, int> byCount;
        for (int count : fieldCounts(sample, separator))
            ++byCount[count];
        // The most common number of fields above one, and how many records have it.
        int records = 0;
        int fields = 1;
        // Keys come in ascending order and a tie replaces the earlier choice, so of two equally
        // common counts the larger wins.
        for (auto it = byCount.cbegin(); it != byCount.cend(); ++it) {
            if (it.key() > 1 && (it.value() > records || (it.value() == records)))
                records = it.value(), fields = it.key();
        }
        // Ten records of "a;b;1,5" give three fields by ';' and two by ',', both in ten records,
        // so the higher field count decides for ';'. On a full tie the separator tried first
        // stays.
        if (records > bestRecords ||
            (records == bestRecords && records > 0 && fields > bestFields)) {
            best = separator;
            bestRecords = records;
            bestFields = fields;
        }
    }
    return best;
}

std::optional<CsvReader::Layout> CsvReader::inspect(const QString &path, QString *problem) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("The file cannot be read: %1").arg(file.errorString());
        return std::nullopt;
    }
    Layout layout;
    const QByteArray start = file.peek(sampleBytes);
    if (start.startsWith("\xFF\xFE"))
        layout.encoding = Encoding::Utf16LE;
    else if (start.startsWith("\xFE\xFF"))
        layout.encoding = Encoding::Utf16BE;
    if (layout.encoding == Encoding::Utf8) {
        // This test is kept to files without a UTF-16 mark, since UTF-16 text is full of zero
        // bytes.
        if (start.contains('\0')) {
            *problem = QStringLiteral("The file is not a spreadsheet: it holds binary data, "
                                      "not the text of a CSV file");
            return std::nullopt;
        }
        // Valid UTF-8 from end to end, or else the older Windows code page.
        Utf8Check utf8;
        while (!file.atEnd()) {
            const QByteArray chunk = file.read(chunkBytes);
            if (chunk.isEmpty() && file.error() != QFile::NoError) {
                *problem = QStringLiteral("The file cannot be read: %1").arg(file.errorString());
                return std::nullopt;
            }
            utf8.add(chunk);
            if (utf8.failed())
                break;
        }
        if (!utf8.valid())
            layout.encoding = Encoding::Windows1252;
    }
    const QString sample = decodeSample(start, layout.encoding);
    // "sep=;" on the first line, as spreadsheet programs write it to name the separator.
    if (const QString first = sample.section(u'\n', 0, 0).trimmed();
        first.size() == 5 && first.startsWith(QStringLiteral("sep="), Qt::CaseInsensitive)) {
        layout.separator = first.at(4);
        layout.separatorLine = true;
    } else {
        layout.separator = detectSeparator(sample);
    }
    return layout;
}

CsvReader::CsvReader(const QString &path, const Layout &layout)
    : m_file(path)
    , m_layout(layout)
    , m_decoder(decoderFor(layout.encoding)) {
    if (!m_file.open(QIODevice::ReadOnly)) {
        m_problem = QStringLiteral("The file cannot be read: %1").arg(m_file.errorString());
        m_end = true;
    }
}

bool CsvReader::fill() {
    while (!m_end) {
        const QByteArray chunk = m_file.read(chunkBytes);
        if (chunk.isEmpty()) {
            if (m_file.error() != QFile::NoError)
                m_problem = QStringLiteral("The file cannot be read: %1").arg(m_file.errorString());
            m_end = true;
            break;
        }
        // The member decoder keeps a character cut by the chunk's end and finishes it with the
        // next chunk; a new decoder per chunk would spoil it.
        QString text = m_layout.encoding == Encoding::Windows1252 ? fromWindows1252(chunk)
                                                                  : m_decoder.decode(chunk);
        // A chunk can decode to nothing, for instance one holding only part of a character, and
        // that is not the end of the file.
        if (text.isEmpty())
            continue;
        // Dropping the part already read keeps the buffer to about one chunk. It also moves every
        // index, so m_at must be reset with it.
        m_buffer = m_buffer.mid(m_at) + text;
        m_at = 0;
        return true;
    }
    return false;
}

bool CsvReader::peek(QChar &c) {
    if (m_at >= m_buffer.size() && !fill())
        return false;
    c = m_buffer.at(m_at);
    return true;
}

bool CsvReader::next(LogRow &row) {
    if (m_layout.separatorLine && m_record == 0) {
        // The line that names the separator is no row of the log.
        m_layout.separatorLine = false;
        if (!readRecord(row))
            return false;
        // Row numbers start again, so the first record after that line is row 1.
        m_record = 0;
    }
    return readRecord(row);
}

bool CsvReader::readRecord(LogRow &row) {
    row.cells.clear();
    QChar c;
    if (!m_problem.isEmpty() || !peek(c))
        return false;
    row.number = ++m_record;
    QString field;
    bool inQuotes = false;
    bool wasQuoted = false;
    qsizetype length = 0;
    const QChar separator = m_layout.separator;
    const auto endField = [&] {
        // "'=SUM(...)": the apostrophe a program writing the file put before a text that a
        // spreadsheet would otherwise run as a formula.
        if (field.size() >= 2 && field.at(0) == u'\'' &&
            QStringView(u"=+-@\t\r\n").contains(field.at(1)))
            field.remove(0, 1);
        row.cells << LogCell::ofText(field);
        field.clear();
        wasQuoted = false;
    };
    while (peek(c)) {
        ++m_at;
        if (++length > maxRecordChars) {
            m_problem = QStringLiteral("Row %1 is longer than %2 million characters: the file is "
                                       "not a query log, or a quote in it never closes")
                            .arg(row.number)
                            .arg(maxRecordChars / (1024 * 1024));
            return false;
        }
        QChar following;
        if (inQuotes) {
            if (c == u'"') {
                // Inside quotes, two quotes stand for one and a single one closes the field. The
                // peek may load a new chunk when the pair is split between two; c is a copy, so it
                // survives that.
                if (peek(following) && following == u'"') {
                    field += u'"';
                    ++m_at;
                } else {
                    inQuotes = false;
                }
            } else if (c == u'\r') {
                if (peek(following) && following == u'\n')
                    ++m_at;
                field += u'\n';
            } else {
                field += c;
            }
        } else if (c == separator) {
            endField();
        } else if (c == u'"' && field.isEmpty() && !wasQuoted) {
            inQuotes = true;
            wasQuoted = true;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && peek(following) && following == u'\n')
                ++m_at;
            endField();
            return true;
        } else {
            field += c;
        }
    }
    // peek also fails on a read error, and then the half-read record is dropped instead of being
    // passed on as a row.
    if (!m_problem.isEmpty())
        return false;
    endField();
    return true;
}
