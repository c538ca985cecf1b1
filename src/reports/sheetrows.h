#pragma once

#include "storage/record.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include <vector>

class Statement;

// Sheets (POPTQ rows) held compactly, for reports over very many of them: the fields of each row
// one after another in one block of bytes (texts as UTF-8 without a Char field's trailing
// blanks, dates, flags and numbers as variable-length integers) and one offset per row. A
// million sheets of the simple register take about a hundred bytes each.
//
// Fields are named by their index in POPTQ (field()). The rows may keep only some of the
// fields; one that is not kept, or that an older structure lacks, reads as empty.
class SheetRows {
public:
    // Every field of POPTQ.
    SheetRows();
    // Only the fields named (any others read as empty).
    explicit SheetRows(const QStringList &kept);

    static const TableDef &table();
    // The index of a field of POPTQ; -1 when there is none of that name.
    static int field(const QString &name);
    bool keeps(int field) const { return field >= 0 && m_kept.at(field); }

    // One row, its fields found once: reading a field is then direct.
    class Row {
    public:
        // Char fields padded to their width, memo texts as stored.
        QString text(int field) const;
        // Without trailing blanks.
        QString trimmed(int field) const;
        QDate date(int field) const;
        bool flag(int field) const;
        qint64 number(int field) const;
        // The UTF-8 bytes of a text field (a Char field without its trailing blanks).
        QByteArrayView bytes(int field) const;

    private:
        friend class SheetRows;
        struct Value {
            const char *data = nullptr;
            qint64 number = 0; // a text's length; a date's day number (0: empty); a value
        };
        QVarLengthArray<Value, 32> m_values;
    };

    qsizetype size() const { return qsizetype(m_offsets.size()); }
    bool isEmpty() const { return m_offsets.empty(); }
    void reserve(qsizetype rows);
    Row at(qsizetype row) const;
    // The row as a record (what the layouts of single sheets take).
    Record record(qsizetype row) const;

    void append(const Record &record);
    // Appends the row a statement stands on; `columnOf` gives, for each field of POPTQ, the
    // statement's column that holds it (-1 where there is none).
    void append(const Statement &statement, const std::vector<int> &columnOf);

    // Bytes held (the rows and their offsets).
    qsizetype memoryUsed() const;

private:
    void putNumber(quint64 value);
    void putText(QByteArrayView utf8, bool dropTrailingBlanks);

    // The row being written is made here, then moved into the last block.
    void startRow();
    void endRow();

    struct Offset {
        quint32 block;
        quint32 at;
    };
    std::vector<bool> m_kept;
    // Rows are kept in blocks of a few megabytes that never move, so that the table grows
    // without copying what it holds; a row lies in one block.
    std::vector<QByteArray> m_blocks;
    std::vector<Offset> m_offsets;
    QByteArray m_bytes; // the row being written
    QByteArray m_scratch;
};

// The rows of the work table of a register run, in key order, and where it came from.
QList<Record> recordsOf(const SheetRows &rows);
