/*
 * Turns the XML of one sheet into rows, one for each call of next(). next() finds the row and its
 * cells and has readCell() interpret each cell with the workbook's shared strings and date styles.
 * Both move the same XML reader, so next() depends on readCell() leaving it at the cell's end. A
 * reason put in m_problem stops the reading for good. mergedRanges() is a separate pass over a
 * device of its own and touches none of this state.
 */
#include "core/logimport/xlsxsheetreader.h"

#include "core/logimport/logdates.h"

#include <QByteArrayMatcher>
#include <QRegularExpression>

namespace {
// The last column of an .xlsx sheet is XFD: 24 * 676 + 6 * 26 + 4 = 16384.
constexpr int maxColumns = 16384;

// Fifteen significant digits hide the noise of binary fractions: 0.30000000000000004 reads as 0.3.
QString numberText(double value) {
    return QString::number(value, 'g', 15);
}
} // namespace

// The workbook is kept by reference and must outlive the reader. m_device is declared before
// m_xml, so it is set by the time m_xml takes its pointer.
XlsxSheetReader::XlsxSheetReader(const XlsxWorkbook &book, std::unique_ptr<QIODevice> sheet)
    : m_book(book)
    , m_device(std::move(sheet))
    , m_xml(m_device.get()) {}

// The letters are a base 26 number with A as 1: "AB" gives 1, then 1 * 26 + 2 = 28, which is
// column 27 from 0. The outputs are written only on success.
bool XlsxSheetReader::cellPosition(QStringView ref, int *column, qint64 *row) {
    int c = 0;
    qsizetype i = 0;
    while (i < ref.size() && ref.at(i).isLetter()) {
        const char16_t ch = ref.at(i).toUpper().unicode();
        // isLetter() accepts letters of every script, so those outside A-Z are turned away here.
        if (ch < u'A' || ch > u'Z')
            return false;
        c = c * 26 + (ch - u'A' + 1);
        // Checked at each letter, so a long run of letters cannot overflow `c`.
        if (c > maxColumns)
            return false;
        ++i;
    }
    if (i == 0 || i == ref.size())
        return false;
    bool ok = false;
    const qint64 r = ref.mid(i).toLongLong(&ok);
    if (!ok || r < 1)
        return false;
    *column = c - 1;
    *row = r;
    return true;
}

// Searches the raw bytes in chunks of 1 MB and reads the device to its end. "B2:D4" gives columns
// 1 to 3 and rows 2 to 4; a reference without a colon or with an invalid corner is left out.
QList<MergedRange> XlsxSheetReader::mergedRanges(QIODevice &sheet) {
    QList<MergedRange> ranges;
    static const QRegularExpression ref(QStringLiteral("\\bref\\s*=\\s*[\"']([A-Za-z]+\\d+):"
                                                       "([A-Za-z]+\\d+)[\"']"));
    // The space at the end keeps the enclosing mergeCells element from matching.
    const QByteArrayMatcher tag("mergeCell ");
    QByteArray window;
    for (;;) {
        const QByteArray chunk = sheet.read(1 << 20);
        if (chunk.isEmpty())
            break;
        window += chunk;
        qsizetype from = 0;
        for (;;) {
            const qsizetype at = tag.indexIn(window, from);
            if (at < 0)
                break;
            const qsizetype end = window.indexOf('>', at);
            if (end < 0)
                break; // the element goes on in the next chunk
            from = end;
            // The name must follow '<' or the colon of a namespace prefix; otherwise it is the
            // tail of some other text.
            if (at == 0 || (window.at(at - 1) != '<' && window.at(at - 1) != ':'))
                continue;
            const QString element = QString::fromUtf8(window.mid(at, end - at));
            const QRegularExpressionMatch m = ref.match(element);
            MergedRange range;
            if (m.hasMatch() &&
                cellPosition(m.capturedView(1), &range.firstColumn, &range.firstRow) &&
                cellPosition(m.capturedView(2), &range.lastColumn, &range.lastRow))
                ranges << range;
        }
        // Keep what may be the start of an element cut by the chunk's end.
        window = window.mid(std::max<qsizetype>(from, window.size() - 512));
    }
    return ranges;
}

// Expects the reader at the start of a cell and leaves it at the cell's end. After an XML error
// the loop ends early, and next() then drops the whole row.
LogCell XlsxSheetReader::readCell(const QString &type, int style) {
    LogCell cell;
    QString value;
    bool hasValue = false;
    bool hasFormula = false;
    QString inline_;
    while (!m_xml.atEnd()) {
        m_xml.readNext();
        if (m_xml.isStartElement()) {
            if (m_xml.name() == u"v") {
                // Reading or skipping a child consumes its end tag too, so the loop goes on
                // directly behind it.
                value = m_xml.readElementText();
                hasValue = true;
            } else if (m_xml.name() == u"f") {
                hasFormula = true;
                m_xml.skipCurrentElement();
            } else if (m_xml.name() == u"is") {
                inline_ = XlsxWorkbook::itemText(m_xml, u"is");
                hasValue = true;
            } else {
                m_xml.skipCurrentElement();
            }
        } else if (m_xml.isEndElement() && m_xml.name() == u"c") {
            break;
        }
    }
    if (!hasValue) {
        // Tells a formula saved without a result from a cell that is merely formatted, which also
        // has no value.
        cell.formulaWithoutValue = hasFormula;
        return cell;
    }
    if (type == u"s") {
        bool ok = false;
        const int index = value.trimmed().toInt(&ok);
        if (ok && index >= 0 && index < m_book.sharedStrings.size())
            return LogCell::ofText(m_book.sharedStrings.at(index));
        // An index outside the shared texts means that the parts do not fit together: the import
        // stops rather than show a wrong or empty text.
        m_problem = XlsxPackage::damagedText();
        return cell;
    }
    if (type == u"inlineStr")
        return LogCell::ofText(inline_);
    if (type == u"str")
        return LogCell::ofText(value);
    if (type == u"b") {
        cell.kind = LogCell::Kind::Boolean;
        cell.number = value.trimmed() == u"1" ? 1 : 0;
        cell.text = cell.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        return cell;
    }
    if (type == u"e") {
        cell.kind = LogCell::Kind::Error;
        cell.text = value;
        return cell;
    }
    if (type == u"d") {
        // The first ten characters are the date, so a time after it is dropped:
        // "2024-03-05T08:30:00" gives 2024-03-05.
        const QDate date = QDate::fromString(value.left(10), Qt::ISODate);
        if (date.isValid()) {
            cell.kind = LogCell::Kind::Date;
            cell.date = date;
            cell.text = date.toString(Qt::ISODate);
            return cell;
        }
        return LogCell::ofText(value);
    }
    // Numbers mostly carry no type, so whatever was not handled above is tried as a number and
    // kept as text if it is none.
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    if (!ok)
        return LogCell::ofText(value);
    cell.kind = LogCell::Kind::Number;
    cell.number = number;
    cell.text = numberText(number);
    // Only the style tells a date from a plain number. A serial that gives no date leaves the cell
    // a number.
    if (style >= 0 && style < m_book.dateStyles.size() && m_book.dateStyles.at(style)) {
        if (const std::optional<QDate> date = LogDates::fromSerial(number, m_book.date1904)) {
            cell.kind = LogCell::Kind::Date;
            cell.date = *date;
            cell.text = date->toString(Qt::ISODate);
        }
    }
    return cell;
}

// Gives one row and stops behind it; the next call goes on from there. `row` is cleared even when
// false is returned.
bool XlsxSheetReader::next(LogRow &row) {
    row.cells.clear();
    bool got = false;
    while (!m_done && m_problem.isEmpty() && !m_xml.atEnd()) {
        m_xml.readNext();
        if (!m_xml.isStartElement()) {
            if (m_xml.isEndElement() && m_xml.name() == u"sheetData")
                m_done = true;
            continue;
        }
        if (m_xml.name() != u"row")
            continue;
        bool ok = false;
        const qint64 number = m_xml.attributes().value(QLatin1StringView("r")).toLongLong(&ok);
        // Row numbers always rise: a missing, unreadable or repeated one becomes the last plus
        // one. After row 7, "10" gives 10 but "7" gives 8.
        row.number = ok && number > m_lastRow ? number : m_lastRow + 1;
        m_lastRow = row.number;
        got = true;
        int nextColumn = 0;
        while (!m_xml.atEnd() && m_problem.isEmpty()) {
            m_xml.readNext();
            if (m_xml.isEndElement() && m_xml.name() == u"row")
                break;
            if (!m_xml.isStartElement())
                continue;
            if (m_xml.name() != u"c") {
                m_xml.skipCurrentElement();
                continue;
            }
            const QXmlStreamAttributes a = m_xml.attributes();
            int column = nextColumn;
            qint64 unusedRow = 0;
            if (a.hasAttribute(QLatin1StringView("r")) &&
                !cellPosition(a.value(QLatin1StringView("r")), &column, &unusedRow))
                column = nextColumn;
            const QString type = a.value(QLatin1StringView("t")).toString();
            const int style = a.hasAttribute(QLatin1StringView("s"))
                                  ? a.value(QLatin1StringView("s")).toInt()
                                  : 0;
            // Read even when the column is then refused, because this is what moves the reader
            // past the cell.
            const LogCell cell = readCell(type, style);
            if (column >= nextColumn && column < maxColumns) {
                // Blank cells fill the gap so that a cell's index is its column: with only A and D
                // present, two blanks go in and D lands at index 3.
                while (row.cells.size() < column)
                    row.cells << LogCell();
                row.cells << cell;
                nextColumn = column + 1;
            }
        }
        break;
    }
    // A row cut short by damaged XML is not handed out, even though its start was read.
    if (m_xml.hasError() && m_problem.isEmpty())
        m_problem = XlsxPackage::damagedText();
    return got && m_problem.isEmpty();
}
