/*
 * Builds an RTF document from typing commands, with a cursor in the main text or the footer. Font
 * setters only change m_format; ensureFormat() writes the difference just before content goes to
 * target(), which is the current cell or the story's running text. A table is held as cells until
 * finishTable() turns it into rows, when the cursor moves down from the last row, another table
 * starts or toRtf() runs. toRtf() writes the font and colour tables last of all, when every entry
 * is known, and puts the stories behind them.
 */
#include "rtf/rtfwriter.h"

#include "fonts/metricfonts.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <optional>

namespace {

constexpr int thinBorder = 10; // twips: 0.5 pt
constexpr int cellGap = 108;   // twips of padding on each side of a cell's text
// In twips, so two inches; addPicture() scales down anything higher.
constexpr int maxPictureHeight = 2880;

QByteArray number(int value) {
    return QByteArray::number(value);
}

QByteArray alignmentWord(RtfWriter::Alignment alignment) {
    switch (alignment) {
    case RtfWriter::Alignment::Centre:
        return "\\qc";
    case RtfWriter::Alignment::Right:
        return "\\qr";
    case RtfWriter::Alignment::Left:
        break;
    }
    return "\\ql";
}

// The order of the tests matters: "sans" comes before "serif", so "MS Sans Serif" counts as a
// sans-serif font.
QByteArray fontFamily(const QString &name) {
    const QString lower = name.toLower();
    if (lower == u"arial" || lower == u"helvetica" || lower.contains(u"sans"))
        return "\\fswiss";
    if (lower.contains(u"times") || lower.contains(u"roman") || lower.contains(u"serif"))
        return "\\froman";
    if (lower.contains(u"courier") || lower.contains(u"mono"))
        return "\\fmodern";
    return "\\fnil";
}

// The size is tested first, so data shorter than the signature is never read past its end.
bool startsWith(const QByteArray &bytes, const char *magic, int length) {
    return bytes.size() >= length && std::equal(magic, magic + length, bytes.constData());
}

} // namespace

// A cell of the table being filled. written and writtenAlignment record what text already says and
// mean nothing until started is true. shading is a colour number counted from 1, or -1 for none.
struct RtfWriter::Cell {
    QByteArray text;
    bool started = false;
    CharFormat written;
    Alignment writtenAlignment = Alignment::Left;
    Alignment alignment = Alignment::Left;
    bool verticalCentre = false;
    int shading = -1;
};

// Cells are stored row by row: row r, column c is at r * columns + c, and current is the cursor's
// index in that list.
struct RtfWriter::Table {
    int rows = 1;
    int columns = 1;
    QList<Cell> cells;
    int current = 0;
    int outerBorder = thinBorder;
};

// While table has a value, typing goes into its cells, and text does not grow until finishTable()
// appends the rows.
struct RtfWriter::Story {
    QByteArray text;
    bool started = false;
    CharFormat written;
    Alignment writtenAlignment = Alignment::Left;
    Alignment alignment = Alignment::Left;
    std::optional<Table> table;
};

// Arial is font 0, which \deff0 and the closing paragraphs in toRtf() refer to, so it has to stay
// first.
RtfWriter::RtfWriter()
    : m_main(std::make_unique<Story>())
    , m_footer(std::make_unique<Story>())
    , m_fonts{QStringLiteral("Arial")} {}

RtfWriter::~RtfWriter() = default;

RtfWriter::Story &RtfWriter::story() {
    return m_inFooter ? *m_footer : *m_main;
}

const RtfWriter::Story &RtfWriter::story() const {
    return m_inFooter ? *m_footer : *m_main;
}

// The index in m_fonts is the number already written after \f, so fonts may be appended but not
// moved or removed.
void RtfWriter::setFontName(const QString &name) {
    int index = -1;
    for (int i = 0; i < m_fonts.size(); ++i) {
        if (m_fonts.at(i).compare(name, Qt::CaseInsensitive) == 0)
            index = i;
    }
    if (index < 0) {
        m_fonts.append(name);
        index = int(m_fonts.size()) - 1;
    }
    m_format.font = index;
}

// RTF counts font sizes in half points: 10.5 points becomes 21. The smallest size is 2, one point.
void RtfWriter::setFontSize(double points) {
    m_format.halfPoints = std::max(2, int(points * 2 + 0.5));
}

void RtfWriter::setBold(bool on) {
    m_format.bold = on;
}

void RtfWriter::setItalic(bool on) {
    m_format.italic = on;
}

// Alignment belongs to the cell or the story and not to m_format, so moving to another cell does
// not carry it along.
void RtfWriter::setAlignment(Alignment alignment) {
    Story &s = story();
    if (s.table)
        s.table->cells[s.table->current].alignment = alignment;
    else
        s.alignment = alignment;
}

// Brings the formatting written at the insertion point up to the current formatting, opening
// the paragraph first when nothing has been written there yet.
void RtfWriter::ensureFormat() {
    // These pointers select the records of the story or of its current cell, so that the code
    // below serves both.
    Story &s = story();
    bool *started = &s.started;
    CharFormat *written = &s.written;
    Alignment *writtenAlignment = &s.writtenAlignment;
    Alignment alignment = s.alignment;
    QByteArray *text = &s.text;
    if (s.table) {
        Cell &cell = s.table->cells[s.table->current];
        started = &cell.started;
        written = &cell.written;
        writtenAlignment = &cell.writtenAlignment;
        alignment = cell.alignment;
        text = &cell.text;
    }

    QByteArray words;
    // \pard\plain clears what an earlier paragraph or cell left behind, so the full formatting
    // must follow, not only the differences.
    if (!*started) {
        words = s.table ? "\\pard\\plain\\intbl" : "\\pard\\plain";
        words += "\\f" + number(m_format.font) + "\\fs" + number(m_format.halfPoints);
        if (m_format.bold)
            words += "\\b";
        if (m_format.italic)
            words += "\\i";
        words += alignmentWord(alignment);
        *started = true;
    } else {
        if (written->font != m_format.font)
            words += "\\f" + number(m_format.font);
        if (written->halfPoints != m_format.halfPoints)
            words += "\\fs" + number(m_format.halfPoints);
        if (written->bold != m_format.bold)
            words += m_format.bold ? "\\b" : "\\b0";
        if (written->italic != m_format.italic)
            words += m_format.italic ? "\\i" : "\\i0";
        if (*writtenAlignment != alignment)
            words += alignmentWord(alignment);
    }
    *written = m_format;
    *writtenAlignment = alignment;
    // The space ends the last control word. Without it, a typed "5" after \fs20 would read as
    // \fs205.
    if (!words.isEmpty())
        *text += words + ' ';
}

// Callers run ensureFormat() first, or the content would stand in front of its paragraph's opening
// words. The reference should be used at once, since finishing the table destroys the cell.
QByteArray &RtfWriter::target() {
    Story &s = story();
    if (s.table)
        return s.table->cells[s.table->current].text;
    return s.text;
}

void RtfWriter::typeText(const QString &text) {
    if (text.isEmpty())
        return;
    ensureFormat();
    target() += escapeText(text);
}

void RtfWriter::typeParagraph() {
    ensureFormat();
    // \par passes the formatting on to the next paragraph, so the written state stays right. The
    // line end closes the control word and is not text.
    target() += "\\par\n";
}

void RtfWriter::typeLineBreak() {
    ensureFormat();
    target() += "\\line ";
}

// Tables do not nest: one that is still open is finished first. There is at least one row and one
// column, so current names an existing cell from the start.
void RtfWriter::addTable(int rows, int columns) {
    Story &s = story();
    if (s.table)
        finishTable(s);
    Table table;
    table.rows = std::max(1, rows);
    table.columns = std::max(1, columns);
    table.cells.resize(table.rows * table.columns);
    s.table = std::move(table);
}

// Goes from the end of a row to the start of the next. At the last cell it returns false and the
// table stays open.
bool RtfWriter::moveRight() {
    Story &s = story();
    if (!s.table || s.table->current + 1 >= s.table->cells.size())
        return false;
    ++s.table->current;
    return true;
}

// Keeps the column: with 3 columns, cell 1 leads to cell 4. From the last row it finishes the
// table, and typing goes on in the story's text.
void RtfWriter::moveDown() {
    Story &s = story();
    if (!s.table)
        return;
    const int row = s.table->current / s.table->columns;
    if (row + 1 < s.table->rows)
        s.table->current += s.table->columns;
    else
        finishTable(s);
}

bool RtfWriter::inTable() const {
    return story().table.has_value();
}

void RtfWriter::setTableOuterBorders(double points) {
    Story &s = story();
    // 1.5 points becomes 30 twips; the result is held between 1 and 75.
    if (s.table)
        s.table->outerBorder = std::clamp(int(points * 20 + 0.5), 1, 75);
}

void RtfWriter::setCellVerticalCentre() {
    Story &s = story();
    if (s.table)
        s.table->cells[s.table->current].verticalCentre = true;
}

void RtfWriter::setCellShading(const QColor &background) {
    Story &s = story();
    if (s.table)
        s.table->cells[s.table->current].shading = colourIndex(background);
}

// Numbers start at 1, because toRtf() writes an empty entry as colour 0. Colours that differ only
// in alpha share a number.
int RtfWriter::colourIndex(const QColor &colour) {
    const QRgb rgb = colour.rgb();
    for (int i = 0; i < m_colours.size(); ++i) {
        if (m_colours.at(i).rgb() == rgb)
            return i + 1;
    }
    m_colours.append(colour);
    return int(m_colours.size());
}

// Each row gets its definition first, with borders and cell edges, then the text of its cells,
// then \row. Without an open table it does nothing, so toRtf() can call it for both stories.
void RtfWriter::finishTable(Story &s) {
    if (!s.table)
        return;
    const Table &table = *s.table;
    QByteArray rows;
    for (int r = 0; r < table.rows; ++r) {
        rows += "\\trowd\\trgaph" + number(cellGap) + "\\trleft0";
        for (int c = 0; c < table.columns; ++c) {
            const Cell &cell = table.cells.at(r * table.columns + c);
            if (cell.verticalCentre)
                rows += "\\clvertalc";
            const auto border = [&](const char *side, bool outer) {
                rows += QByteArray("\\clbrdr") + side + "\\brdrs\\brdrw" +
                        number(outer ? table.outerBorder : thinBorder);
            };
            border("t", r == 0);
            border("l", c == 0);
            border("b", r == table.rows - 1);
            border("r", c == table.columns - 1);
            if (cell.shading > 0)
                rows += "\\clcbpat" + number(cell.shading);
            // \cellx takes the cell's right edge, not its width. Multiplying before dividing keeps
            // rounding from adding up, and the last edge is exactly textWidth.
            rows += "\\cellx" + number(textWidth * (c + 1) / table.columns);
        }
        rows += '\n';
        for (int c = 0; c < table.columns; ++c) {
            const Cell &cell = table.cells.at(r * table.columns + c);
            // A cell nobody typed in still gets a paragraph of its own, in the formatting that is
            // current when the table is finished.
            if (cell.started)
                rows += cell.text;
            else
                rows += "\\pard\\plain\\intbl\\f" + number(m_format.font) + "\\fs" +
                        number(m_format.halfPoints) + ' ';
            rows += "\\cell\n";
        }
        rows += "\\row\n";
    }
    s.text += rows;
    // The reference table is dead after this. Clearing started makes the next text open with
    // \pard, without which it would still count as part of the table.
    s.table.reset();
    s.started = false;
    s.alignment = Alignment::Left;
}

// Shares the width equally among the columns, as finishTable() does, and takes off the padding.
// With many columns the result stops at 432 twips.
int RtfWriter::availableWidth() const {
    const Story &s = story();
    const int width = s.table ? textWidth / s.table->columns : textWidth;
    return std::max(cellGap * 4, width - 2 * cellGap);
}

// PNG and JPEG data go in unchanged, but are decoded all the same, for the size and to refuse
// damaged images. Nothing is added to the document before the last step that can fail.
bool RtfWriter::addPicture(const QByteArray &imageBytes) {
    QByteArray data = imageBytes;
    QByteArray blip;
    if (startsWith(data, "\x89PNG\r\n\x1a\n", 8))
        blip = "\\pngblip";
    else if (startsWith(data, "\xff\xd8\xff", 3))
        blip = "\\jpegblip";

    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    if (blip.isEmpty()) {
        // BMP and other formats go in as PNG, which every word processor reads.
        data.clear();
        QBuffer out(&data);
        out.open(QIODevice::WriteOnly);
        if (!image.save(&out, "PNG"))
            return false;
        blip = "\\pngblip";
    }

    // Dots per metre times 0.0254 gives dots per inch; an image without a density counts as 96.
    const double dpiX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() * 0.0254 : 96.0;
    const double dpiY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() * 0.0254 : 96.0;
    double width = image.width() * 1440.0 / dpiX;
    double height = image.height() * 1440.0 / dpiY;
    // One factor for both sides keeps the proportions, and 1.0 prevents enlarging. At 96 dpi, 300
    // by 600 pixels are 4500 by 9000 twips; the height asks for 2880 / 9000 = 0.32, which gives
    // 1440 by 2880 if the width has room.
    const double scale = std::min({1.0, availableWidth() / width, maxPictureHeight / height});
    width *= scale;
    height *= scale;

    QByteArray pict = "{\\pict" + blip;
    // Natural size in hundredths of a millimetre, shown size in twips.
    pict += "\\picw" + number(int(image.width() * 2540.0 / dpiX + 0.5));
    pict += "\\pich" + number(int(image.height() * 2540.0 / dpiY + 0.5));
    pict += "\\picwgoal" + number(int(width + 0.5));
    pict += "\\pichgoal" + number(int(height + 0.5));
    pict += '\n';
    const QByteArray hex = data.toHex();
    // Puts 64 bytes on a line; readers ignore line ends within the data.
    for (qsizetype i = 0; i < hex.size(); i += 128)
        pict += hex.mid(i, 128) + '\n';
    pict += '}';

    ensureFormat();
    target() += pict;
    return true;
}

void RtfWriter::addBookmark(const QString &name) {
    // Opens the paragraph first, so that the bookmark stands behind its formatting. Start and end
    // touch, so the bookmark marks a place and encloses no text.
    ensureFormat();
    const QByteArray escaped = escapeText(name);
    target() += "{\\*\\bkmkstart " + escaped + "}{\\*\\bkmkend " + escaped + '}';
}

void RtfWriter::addPageNumberField() {
    ensureFormat();
    // The "1" is only the stored result, shown until a word processor updates the field.
    target() += "{\\field{\\*\\fldinst PAGE }{\\fldrslt 1}}";
}

void RtfWriter::addTotalPagesField() {
    ensureFormat();
    target() += "{\\field{\\*\\fldinst NUMPAGES }{\\fldrslt 1}}";
}

// Only the target changes. m_format is shared by both stories, while each keeps its own written
// state, so the next ensureFormat() writes whatever differs there.
void RtfWriter::selectFooter() {
    m_inFooter = true;
}

void RtfWriter::selectMainText() {
    m_inFooter = false;
}

QByteArray RtfWriter::toRtf() {
    // Must come before the texts are read, since the cells of an open table are not part of them
    // yet.
    finishTable(*m_main);
    finishTable(*m_footer);

    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    for (int i = 0; i < m_fonts.size(); ++i) {
        const QString &name = m_fonts.at(i);
        rtf += "{\\f" + number(i) + fontFamily(name) + "\\fcharset0 " + escapeText(name);
        // A word processor without the font takes the one with the same metrics.
        const QString alternative = MetricFonts::compatibleFamily(name);
        if (alternative.compare(name, Qt::CaseInsensitive) != 0)
            rtf += "{\\*\\falt " + escapeText(alternative) + '}';
        rtf += ";}";
    }
    // The lone ";" is colour 0, the automatic colour, which is why colourIndex() counts from 1.
    rtf += "}\n{\\colortbl;";
    for (const QColor &colour : std::as_const(m_colours)) {
        rtf += "\\red" + number(colour.red()) + "\\green" + number(colour.green()) + "\\blue" +
               number(colour.blue()) + ';';
    }
    rtf += "}\n{\\*\\generator Tollivant;}\n";
    rtf += "\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1134\\margb1134"
           "\\viewkind1\\deftab720\n\\sectd\\footery567\n";
    if (!m_footer->text.isEmpty()) {
        rtf += "{\\footer " + m_footer->text;
        // Text without started means that the footer ends with a table, and a paragraph has to
        // follow its last row. The same holds for the main text below, which also gets one when it
        // is empty.
        if (!m_footer->started)
            rtf += "\\pard\\plain\\f0\\fs12 ";
        rtf += "}\n";
    }
    rtf += m_main->text;
    if (!m_main->started)
        rtf += "\\pard\\plain\\f0\\fs20 ";
    rtf += "}\n";
    return rtf;
}

QByteArray RtfWriter::escapeText(const QString &text, Breaks breaks, int unicodeSkip) {
    const char *lineEnd = breaks == Breaks::Lines ? "\\line " : "\\par ";
    const QByteArray fallback(std::max(0, unicodeSkip), '?');
    const auto unicode = [&](QByteArray &out, int code) {
        out += "\\u" + number(code > 32767 ? code - 65536 : code);
        // Without fallback marks a space has to end the number, or a digit typed next would join
        // it.
        out += fallback.isEmpty() ? QByteArray(" ") : fallback;
    };

    QByteArray out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += char(c);
        } else if (c == u'\r') {
            // A CR LF pair is one line end, not two.
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            out += lineEnd;
        } else if (c == u'\n') {
            out += lineEnd;
        } else if (c == u'\t') {
            out += "\\tab ";
        } else if (c == u'\v') {
            out += "\\line ";
        } else if (c == u'\f') {
            out += "\\page ";
        } else if (c < 0x20 || c == 0x7f) {
            // The remaining control characters are dropped without a replacement.
            continue;
        } else if (c < 0x80) {
            out += char(c);
        } else if (QChar::isHighSurrogate(c)) {
            if (i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                unicode(out, c);
                unicode(out, text.at(++i).unicode());
            } else {
                unicode(out, 0xfffd);
            }
        } else if (QChar::isLowSurrogate(c)) {
            unicode(out, 0xfffd);
        } else {
            unicode(out, c);
        }
    }
    return out;
}
