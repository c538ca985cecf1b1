/*
 * Unpacks a workbook's zip into memory and answers questions about its sheets, cells and styles
 * from there. The constructor copies the entries into a map and closes the archive, so nothing
 * holds the file open afterwards. Each query parses its XML part anew; a part that is absent reads
 * as empty bytes and gives an empty or default result, not an error. serialOf() stands apart and
 * yields the number to compare a date cell with.
 */
#include "xlsxpeek.h"

#include <QDate>
#include <QFile>
#include <QXmlStreamReader>

#include <zip.h>

// When the archive cannot be opened, m_open stays false and the map empty. An entry that cannot be
// read in full is left out without changing isOpen().
XlsxPeek::XlsxPeek(const QString &path) {
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return;
    const zip_int64_t entries = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0)
            continue;
        zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (!file)
            continue;
        // stat.size is the unpacked size, so one read should fill the buffer; a short or failed
        // read is caught by the comparison below.
        QByteArray data(qsizetype(stat.size), '\0');
        const zip_int64_t read = zip_fread(file, data.data(), stat.size);
        zip_fclose(file);
        if (read == zip_int64_t(stat.size))
            m_parts.insert(QString::fromUtf8(stat.name), data);
    }
    zip_close(archive);
    m_open = true;
}

QStringList XlsxPeek::sheetNames() const {
    QStringList names;
    QXmlStreamReader xml(part(QStringLiteral("xl/workbook.xml")));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("sheet"))
            names << xml.attributes().value(QLatin1String("name")).toString();
    }
    return names;
}

// Takes the part by its number in the file name, not by the order in workbook.xml, so cells(2)
// belongs to the second of sheetNames() only where the writer numbers its parts in that order.
// Malformed XML ends the loop, and the cells read so far are returned.
QMap<QString, XlsxPeek::Cell> XlsxPeek::cells(int sheet) const {
    QMap<QString, Cell> result;
    QXmlStreamReader xml(part(QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet)));
    QString ref;
    Cell cell;
    bool inCell = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("c")) {
                inCell = true;
                ref = xml.attributes().value(QLatin1String("r")).toString();
                // Must be reset for each cell, because the value is appended to and would
                // otherwise carry over the previous cell's text.
                cell = {};
                cell.type = xml.attributes().value(QLatin1String("t")).toString();
                if (cell.type.isEmpty())
                    cell.type = QStringLiteral("n");
                cell.style = xml.attributes().value(QLatin1String("s")).toInt();
            } else if (inCell &&
                       (xml.name() == QLatin1String("v") || xml.name() == QLatin1String("t"))) {
                // Appending joins text split into runs: "ab" and "cd" give "abcd". For type "s"
                // the value stays the index into the shared strings.
                cell.value += xml.readElementText();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("c")) {
            // Stored at the end tag, so a cell with a style but no value is in the result too.
            result.insert(ref, cell);
            inCell = false;
        }
    }
    return result;
}

XlsxPeek::Style XlsxPeek::style(int index) const {
    QMap<int, QString> formats;
    QList<bool> fontBold;
    struct Xf {
        int numFmt = 0;
        int font = 0;
        bool wrap = false;
    };
    QList<Xf> xfs;
    QXmlStreamReader xml(part(QStringLiteral("xl/styles.xml")));
    // The list being read. Elements of the same name occur in several lists, and a cell's style
    // index counts the xf entries of cellXfs alone, so those of cellStyleXfs must not be added.
    QString section;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            const QXmlStreamAttributes a = xml.attributes();
            if (name == QLatin1String("fonts") || name == QLatin1String("cellXfs") ||
                name == QLatin1String("cellStyleXfs")) {
                section = name.toString();
            } else if (name == QLatin1String("numFmt")) {
                formats.insert(a.value(QLatin1String("numFmtId")).toInt(),
                               a.value(QLatin1String("formatCode")).toString());
            } else if (name == QLatin1String("font") && section == u"fonts") {
                // One entry per font in file order, because an xf names its font by position; a
                // following b element changes the last entry.
                fontBold << false;
            } else if (name == QLatin1String("b") && section == u"fonts" && !fontBold.isEmpty()) {
                fontBold.last() = true;
            } else if (name == QLatin1String("xf") && section == u"cellXfs") {
                xfs.append({a.value(QLatin1String("numFmtId")).toInt(),
                            a.value(QLatin1String("fontId")).toInt(), false});
            } else if (name == QLatin1String("alignment") && section == u"cellXfs" &&
                       !xfs.isEmpty()) {
                xfs.last().wrap = a.value(QLatin1String("wrapText")) == QLatin1String("1");
            }
        } else if (xml.isEndElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("fonts") || name == QLatin1String("cellXfs") ||
                name == QLatin1String("cellStyleXfs"))
                section.clear();
        }
    }
    Style s;
    // An unknown index gives the default style: no format text, not bold, not wrapped.
    if (index < 0 || index >= xfs.size())
        return s;
    const Xf &xf = xfs.at(index);
    // Built-in formats usually have no numFmt element, so an id such as 14 comes back as "14",
    // while a declared id gives its format code.
    s.numberFormat = formats.value(xf.numFmt, QString::number(xf.numFmt));
    s.bold = fontBold.value(xf.font);
    s.wrapped = xf.wrap;
    return s;
}

// 12 March 2025 gives 45728. The start on 30 December makes 1 March 1900 day 61, as spreadsheets
// have it, since they count a 29 February 1900.
double serialOf(int year, int month, int day) {
    return double(QDate(1899, 12, 30).daysTo(QDate(year, month, day)));
}
