#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// A look inside a written workbook, as a spreadsheet program reads it: the parts of the zip,
// the cells of a worksheet and the styles they point at.
class XlsxPeek {
public:
    struct Cell {
        QString type;  // the t attribute: "inlineStr", "s", "n" (also for none)
        QString value; // the number, or the text
        int style = 0; // index into the cell formats
    };
    struct Style {
        QString numberFormat; // the format code ("dd/mm/yyyy"), or the built-in id as text
        bool bold = false;
        bool wrapped = false;
    };

    explicit XlsxPeek(const QString &path);
    bool isOpen() const { return m_open; }

    QByteArray part(const QString &name) const { return m_parts.value(name); }
    QStringList sheetNames() const;
    // The cells of the n-th worksheet (1 = first) by reference ("B2").
    QMap<QString, Cell> cells(int sheet) const;
    Style style(int index) const;

private:
    bool m_open = false;
    QMap<QString, QByteArray> m_parts;
};

// The serial number a spreadsheet gives a date (days since 30 December 1899).
double serialOf(int year, int month, int day);
