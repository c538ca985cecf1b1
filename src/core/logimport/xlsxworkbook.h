#pragma once

#include "core/logimport/xlsxpackage.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QXmlStreamReader;

// What a workbook says about its sheets: their names and parts in the order the spreadsheet
// shows them, the texts its cells share, which cell styles are dates, and the day its date
// numbers count from.
struct XlsxWorkbook {
    struct Sheet {
        QString name;
        QString part; // the path of the sheet's XML inside the archive
    };
    QList<Sheet> sheets;
    QStringList sharedStrings;
    QList<bool> dateStyles;
    // Dates count from 1904-01-01 (old Mac workbooks) instead of 1899-12-30.
    bool date1904 = false;

    // The texts of a workbook are held while its rows are read: more than this (over a million
    // texts, far beyond any query log) is refused rather than let fill the memory.
    static constexpr qint64 maxSharedStringBytes = 128ll * 1024 * 1024;

    static std::optional<XlsxWorkbook> load(const XlsxPackage &package, QString *problem);
    QStringList sheetNames() const;

    // The text of a string item (<si> or <is>, the reader at its start): its <t> and the <t> of
    // its runs, leaving out the phonetic runs; the reader ends at the item's end.
    static QString itemText(QXmlStreamReader &xml, QStringView item);
};
