/*
 * Packs sheets into byte blocks and unpacks them again on demand. Both append() functions write a
 * row's fields in table order into a buffer, and endRow() copies it into a block and notes where
 * it starts. The bytes carry no field names or types, so the writers and at() must go through the
 * same fields in the same order with the same encoding for each type. A Row points into the blocks
 * for its texts, so it must not outlive the table it came from.
 */
#include "reports/sheetrows.h"

#include "storage/database.h"
#include "storage/schema.h"

#include <limits>

namespace {

// Dates are kept as days from this one, so that those of a register take three bytes.
constexpr qint64 dayBase = 2415021; // 1 January 1900
// Lies far outside the day numbers a valid QDate can have, so it cannot be mistaken for a date.
constexpr qint64 noDate = std::numeric_limits<qint64>::min();
constexpr qsizetype blockSize = 4 << 20;

// Folds the sign into the lowest bit so that small negative values stay short as well: 0, -1, 1,
// -2 become 0, 1, 2, 3.
quint64 zigzag(qint64 v) {
    return (quint64(v) << 1) ^ quint64(v >> 63);
}

qint64 unzigzag(quint64 v) {
    return qint64(v >> 1) ^ -qint64(v & 1);
}

// Reads what putNumber() wrote, lowest seven bits first, and moves p past it. The bytes AC 02
// (hex) give 44 + 2 * 128 = 300. The pointer must stand at the start of a number, since only a
// byte without the top bit ends the loop.
quint64 takeNumber(const char *&p) {
    quint64 value = 0;
    int shift = 0;
    for (;;) {
        const auto byte = quint8(*p++);
        value |= quint64(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            return value;
        shift += 7;
    }
}

// A stored date, YYYYMMDD, as its day number; noDate for the empty date and anything else.
qint64 storedDay(QByteArrayView text) {
    if (text.size() != 8)
        return noDate;
    int parts[3] = {0, 0, 0};
    const int ends[3] = {4, 6, 8};
    for (int p = 0, at = 0; p < 3; ++p) {
        for (; at < ends[p]; ++at) {
            const char c = text[at];
            if (c < '0' || c > '9')
                return noDate;
            parts[p] = parts[p] * 10 + (c - '0');
        }
    }
    // Digits alone are not enough: 20240230 passes the loop but is no day of the calendar, so it
    // counts as empty.
    const QDate date(parts[0], parts[1], parts[2]);
    return date.isValid() ? date.toJulianDay() : noDate;
}

} // namespace

SheetRows::SheetRows()
    : m_kept(table().fields.size(), true) {}

SheetRows::SheetRows(const QStringList &kept)
    : m_kept(table().fields.size(), false) {
    for (const QString &name : kept) {
        // A name that POPTQ does not have is ignored.
        const int f = field(name);
        if (f >= 0)
            m_kept[size_t(f)] = true;
    }
}

const TableDef &SheetRows::table() {
    return Schema::table(QStringLiteral("POPTQ"));
}

int SheetRows::field(const QString &name) {
    const std::vector<FieldDef> &fields = table().fields;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name == name)
            return int(i);
    }
    return -1;
}

void SheetRows::reserve(qsizetype rows) {
    m_offsets.reserve(size_t(rows));
}

void SheetRows::startRow() {
    m_bytes.clear();
}

void SheetRows::endRow() {
    // A block is filled only up to its reserved capacity, since growing it further could move its
    // bytes and break the pointers held by a Row. A row larger than the usual block size gets a
    // block of its own size.
    if (m_blocks.empty() || m_blocks.back().size() + m_bytes.size() > m_blocks.back().capacity()) {
        QByteArray block;
        block.reserve(qMax(blockSize, m_bytes.size()));
        m_blocks.push_back(std::move(block));
    }
    QByteArray &block = m_blocks.back();
    // Noted before the bytes are added, when the block's size is still the position where the row
    // will start.
    m_offsets.push_back({quint32(m_blocks.size() - 1), quint32(block.size())});
    block.append(m_bytes);
}

void SheetRows::putNumber(quint64 value) {
    // Each byte holds seven bits, and the top bit says that more follow, so values below 128 take
    // a single byte.
    while (value >= 0x80) {
        m_bytes.append(char(quint8(value) | 0x80));
        value >>= 7;
    }
    m_bytes.append(char(value));
}

void SheetRows::putText(QByteArrayView utf8, bool dropTrailingBlanks) {
    qsizetype size = utf8.size();
    if (dropTrailingBlanks) {
        while (size > 0 && utf8[size - 1] == ' ')
            --size;
    }
    // The length goes before the bytes and counts them after the blanks are dropped; at() needs it
    // to find the next field.
    putNumber(quint64(size));
    m_bytes.append(utf8.data(), size);
}

void SheetRows::append(const Record &record) {
    startRow();
    const std::vector<FieldDef> &fields = table().fields;
    for (size_t i = 0; i < fields.size(); ++i) {
        const FieldDef &f = fields[i];
        // A field that is not kept, or that the record lacks, is still written as an empty value.
        // Skipping it would shift all the fields after it when the row is read.
        const bool kept = m_kept[i] && record.has(f.name);
        switch (f.type) {
        case FieldType::Char:
        case FieldType::Memo:
            putText(kept ? record.text(f.name).toUtf8() : QByteArray(), f.type == FieldType::Char);
            break;
        case FieldType::General:
            putText(kept ? record.blob(f.name) : QByteArray(), false);
            break;
        case FieldType::Date: {
            const QDate date = kept ? record.date(f.name) : QDate();
            // Zero is reserved for the empty date, so real dates are moved up by one: 1 January
            // 1900 is stored as 1 and the day after as 3.
            putNumber(date.isValid() ? zigzag(date.toJulianDay() - dayBase) + 1 : 0);
            break;
        }
        case FieldType::Logical:
            putNumber(kept && record.flag(f.name) ? 1 : 0);
            break;
        case FieldType::Numeric:
            putNumber(zigzag(kept ? record.number(f.name) : 0));
            break;
        }
    }
    endRow();
}

void SheetRows::append(const Statement &st, const std::vector<int> &columnOf) {
    startRow();
    const std::vector<FieldDef> &fields = table().fields;
    for (size_t i = 0; i < fields.size(); ++i) {
        const FieldDef &f = fields[i];
        // A columnOf shorter than the table is accepted; the fields beyond its end are written as
        // empty.
        const int column = m_kept[i] && i < columnOf.size() ? columnOf[i] : -1;
        switch (f.type) {
        case FieldType::Char:
        case FieldType::Memo:
            m_scratch.clear();
            if (column >= 0)
                st.appendUtf8(column, m_scratch);
            putText(m_scratch, f.type == FieldType::Char);
            break;
        case FieldType::General:
            putText(column >= 0 ? st.blob(column) : QByteArray(), false);
            break;
        case FieldType::Date: {
            m_scratch.clear();
            if (column >= 0)
                st.appendUtf8(column, m_scratch);
            // An empty buffer, left when there is no column, also gives noDate.
            const qint64 day = storedDay(m_scratch);
            putNumber(day == noDate ? 0 : zigzag(day - dayBase) + 1);
            break;
        }
        case FieldType::Logical:
            putNumber(column >= 0 && st.integer(column) != 0 ? 1 : 0);
            break;
        case FieldType::Numeric:
            putNumber(zigzag(column >= 0 ? st.integer(column) : 0));
            break;
        }
    }
    endRow();
}

// Goes through the whole row once, because a field's position depends on the lengths of those
// before it. The row must be from 0 to size() - 1.
SheetRows::Row SheetRows::at(qsizetype row) const {
    Row r;
    const std::vector<FieldDef> &fields = table().fields;
    r.m_values.resize(qsizetype(fields.size()));
    const Offset at = m_offsets[size_t(row)];
    const char *p = m_blocks[at.block].constData() + at.at;
    for (size_t i = 0; i < fields.size(); ++i) {
        Row::Value &v = r.m_values[qsizetype(i)];
        switch (fields[i].type) {
        case FieldType::Char:
        case FieldType::Memo:
        case FieldType::General:
            v.number = qint64(takeNumber(p));
            // The text is not copied; the value points into the block, and the length takes p to
            // the next field.
            v.data = p;
            p += v.number;
            break;
        case FieldType::Date: {
            const quint64 stored = takeNumber(p);
            v.number = stored == 0 ? noDate : unzigzag(stored - 1) + dayBase;
            break;
        }
        case FieldType::Logical:
            v.number = qint64(takeNumber(p));
            break;
        case FieldType::Numeric:
            v.number = unzigzag(takeNumber(p));
            break;
        }
    }
    return r;
}

// Meant for Char, Memo and General fields, where the number is a length; for the other types it is
// the value itself.
QByteArrayView SheetRows::Row::bytes(int field) const {
    if (field < 0)
        return {};
    const Value &v = m_values[field];
    return QByteArrayView(v.data, v.number);
}

QString SheetRows::Row::trimmed(int field) const {
    return withoutTrailingBlanks(QString::fromUtf8(bytes(field)));
}

QString SheetRows::Row::text(int field) const {
    if (field < 0)
        return {};
    const FieldDef &f = table().fields[size_t(field)];
    const QString text = QString::fromUtf8(bytes(field));
    // Puts back the trailing blanks that were dropped on writing, so a Char field has its full
    // width again.
    return f.type == FieldType::Char ? padded(text, f.width) : text;
}

QDate SheetRows::Row::date(int field) const {
    if (field < 0 || m_values[field].number == noDate)
        return {};
    return QDate::fromJulianDay(m_values[field].number);
}

bool SheetRows::Row::flag(int field) const {
    return field >= 0 && m_values[field].number != 0;
}

qint64 SheetRows::Row::number(int field) const {
    return field < 0 ? 0 : m_values[field].number;
}

// Sets every field of POPTQ, those not kept as empty values, so the record alone does not show
// which fields were kept.
Record SheetRows::record(qsizetype row) const {
    const Row r = at(row);
    Record record(table());
    const std::vector<FieldDef> &fields = table().fields;
    for (size_t i = 0; i < fields.size(); ++i) {
        const FieldDef &f = fields[i];
        const int k = int(i);
        switch (f.type) {
        case FieldType::Char:
        case FieldType::Memo:
            record.set(f.name, r.text(k));
            break;
        case FieldType::General:
            record.set(f.name, r.bytes(k).toByteArray());
            break;
        case FieldType::Date:
            record.set(f.name, r.date(k));
            break;
        case FieldType::Logical:
            record.set(f.name, r.flag(k));
            break;
        case FieldType::Numeric:
            record.set(f.name, r.number(k));
            break;
        }
    }
    return record;
}

qsizetype SheetRows::memoryUsed() const {
    // Counts reserved space, not just what is filled: a table with one short row already reports a
    // whole block.
    qsizetype bytes = qsizetype(m_offsets.capacity() * sizeof(Offset));
    for (const QByteArray &block : m_blocks)
        bytes += block.capacity();
    return bytes;
}

QList<Record> recordsOf(const SheetRows &rows) {
    QList<Record> records;
    records.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        records.append(rows.record(i));
    return records;
}
