#pragma once

// Query log files made by the tests themselves: CSV bytes as a spreadsheet program or a person
// writes them, workbooks written with libxlsxwriter, and workbooks damaged on purpose.

#include "core/logimport/logfile.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <functional>

#include <xlsxwriter.h>
#include <zip.h>

namespace LogFixtures {

inline bool writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A workbook whose first sheet (named `sheetName`) `fill` writes; `constantMemory` makes
// libxlsxwriter write its strings inline instead of shared, `zip64` the archive in the form
// that large workbooks take.
inline bool writeWorkbook(const QString &path,
                          const std::function<void(lxw_workbook *, lxw_worksheet *)> &fill,
                          const char *sheetName = "Log", bool constantMemory = false,
                          bool zip64 = false) {
    const QByteArray name = QFile::encodeName(path);
    lxw_workbook_options options{};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    options.use_zip64 = zip64 ? LXW_TRUE : LXW_FALSE;
    lxw_workbook *book = workbook_new_opt(name.constData(), &options);
    if (!book)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(book, sheetName);
    fill(book, sheet);
    return workbook_close(book) == LXW_NO_ERROR;
}

inline lxw_datetime day(int year, int month, int dayOfMonth) {
    return lxw_datetime{year, month, dayOfMonth, 0, 0, 0};
}

// Replaces (or, with `remove`, deletes) one part of a zip archive.
inline bool rewritePart(const QString &path, const char *part, const QByteArray &content,
                        bool remove = false) {
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), 0, &code);
    if (!archive)
        return false;
    const zip_int64_t index = zip_name_locate(archive, part, 0);
    bool ok = index >= 0;
    if (ok && remove) {
        ok = zip_delete(archive, zip_uint64_t(index)) == 0;
    } else if (ok) {
        // libzip keeps the buffer until the archive is written.
        static QByteArray kept;
        kept = content;
        zip_source_t *source = zip_source_buffer(archive, kept.constData(), kept.size(), 0);
        ok = source && zip_file_replace(archive, zip_uint64_t(index), source, 0) == 0;
    }
    return zip_close(archive) == 0 && ok;
}

// Every row of a log as its cells' texts, blank rows left out ("row|cell|cell").
inline QStringList rowTexts(const QString &path, const QString &sheet = {},
                            QString *problem = nullptr) {
    LogFile::Opened log = LogFile::open(path, sheet);
    QStringList rows;
    if (!log.reader) {
        if (problem)
            *problem = log.problem;
        return rows;
    }
    LogRow row;
    while (log.reader->next(row)) {
        if (row.isBlank())
            continue;
        QStringList cells{QString::number(row.number)};
        for (const LogCell &c : row.cells)
            cells << c.text;
        rows << cells.join(u'|');
    }
    if (problem)
        *problem = log.reader->problem();
    return rows;
}

} // namespace LogFixtures
