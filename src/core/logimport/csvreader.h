#pragma once

#include "core/logimport/logrow.h"

#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <optional>

// A query log saved as CSV, read record by record so that a file of any size is never held
// whole: fields separated by ',', ';' or a tab, quoted as RFC 4180 quotes them (a quoted field
// may hold separators, line breaks and doubled quotes), in UTF-8 with or without a byte-order
// mark, UTF-16 with one, or Windows-1252 when the file is not valid UTF-8. A quote inside an
// unquoted field is kept as it is, and a quoted field that never closes runs to the end of the
// file. Line breaks inside fields read as line feeds.
class CsvReader : public RowReader {
public:
    enum class Encoding { Utf8, Utf16LE, Utf16BE, Windows1252 };
    struct Layout {
        Encoding encoding = Encoding::Utf8;
        QChar separator = u',';
        // The first line names the separator ("sep=;") and is no row.
        bool separatorLine = false;
    };

    // A record longer than this is refused: no query log holds one, and a file that does is
    // not a log (or has a quote that never closes).
    static constexpr qsizetype maxRecordChars = 8 * 1024 * 1024;

    // What the file holds: its encoding (UTF-8 only when the whole file is valid UTF-8) and
    // its separator (the one that splits its first records most evenly into several fields).
    // No value, with the reason, when the file cannot be read or holds binary data.
    static std::optional<Layout> inspect(const QString &path, QString *problem);
    // The separator that splits a sample of the text most evenly into several fields; ','
    // when none does.
    static QChar detectSeparator(const QString &sample);

    CsvReader(const QString &path, const Layout &layout);
    bool next(LogRow &row) override;

private:
    bool readRecord(LogRow &row);
    bool fill();
    bool peek(QChar &c);

    QFile m_file;
    Layout m_layout;
    QStringDecoder m_decoder;
    QString m_buffer;
    qsizetype m_at = 0;
    bool m_end = false;
    qint64 m_record = 0;
};
