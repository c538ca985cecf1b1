/*
 * Checks the path of a report from records to paper: records and settings go into a context, a job
 * lays them out through a layout, and the paginated result is compared with measured positions,
 * texts and page numbers. Lower-level tests build bands and documents by hand and give them
 * straight to the paginator. The output tests then write, print or preview the same pages and read
 * the PDF back, using the paginated report as the reference for page counts and contents. The
 * tests share one temporary folder and one set of shared values, and none of them needs another to
 * have run first.
 */
#include "demolayouts.h"
#include "scriptedscreenui.h"

#include "base/amounts.h"
#include "base/errors.h"
#include "base/sharedvalues.h"
#include "pdftools.h"
#include "reports/companylists.h"
#include "reports/registerselection.h"
#include "reports/reportjob.h"
#include "reports/reportlayoutregistry.h"
#include "reports/sheetprinting.h"
#include "reportwriter/reportbands.h"
#include "reportwriter/reportmetrics.h"
#include "reportwriter/reportpaginator.h"
#include "reportwriter/reportpainter.h"
#include "reportwriter/reporttable.h"
#include "storage/record.h"
#include "ui/printing/reportpreviewscreen.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QThread>
#include <QToolBar>

namespace {

// In millimetres, like the positions it is used on. Positions are sums of floating-point heights
// and margins, so they are compared within a hundredth and not for equality.
constexpr qreal tolerance = 0.01;

// Fields are set in the order of their keys, since QVariantMap is sorted, and not in the order
// they are written at the call. An empty map gives a record with no field set, which
// labelPositions uses for the labels that must stay blank.
Record row(const QVariantMap &values) {
    Record r;
    for (auto it = values.begin(); it != values.end(); ++it)
        r.set(it.key(), it.value());
    return r;
}

// The picture is twice as wide as it is high; pageNumbersAndHeader relies on that proportion when
// it checks the printed logo, so the two must be changed together.
QByteArray pngLogo() {
    QImage image(80, 40, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Each word carries its own number, so a lost, doubled or misplaced word shows up in a comparison:
// words(3) gives "word0 word1 word2". A count of 0 gives an empty string.
QString words(int count, const QString &stem = QStringLiteral("word")) {
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << stem + QString::number(i);
    return list.join(u' ');
}

// A document of detail rows, each a boxed cell of wrapped text, under a header and a footer
// with page fields.
ReportDocument rowsDocument(const QStringList &texts, const ReportPageSetup &setup = {}) {
    ReportDocument doc(setup);
    const qreal width = doc.contentWidth();
    doc.setPageHeader(ReportBands::pageHeader(
        {{}, QStringLiteral("Top line"), QStringLiteral("Second line"), {}}, width));
    doc.setPageFooter(ReportBands::pageFooter(QStringLiteral("Footer"), width));
    for (const QString &text : texts) {
        ReportBand band;
        band.addStretchBox(0, 0, width);
        band.addStretchLine(width - 10, 0);
        // The text runs from 1 to width - 11, which keeps it 1 mm clear of the vertical rule at
        // width - 10.
        band.addText(1, 1, width - 12, text);
        band.setBottomSpacing(1);
        doc.addBand(band);
    }
    return doc;
}

// The band index counts the bands in the order they were added to the document, from 0, so row i
// of rowsDocument is band i. Elements of the header and footer are left out by their origin.
QList<ReportElement> bodyElements(const ReportPage &page, int band) {
    QList<ReportElement> list;
    for (const ReportElement &e : page.elements) {
        if (e.origin == ReportElement::Origin::Body && e.bandIndex == band)
            list << e;
    }
    return list;
}

// The result holds page numbers, which start at 1; a caller that indexes report.pages has to
// subtract 1. A band split over several pages gives one entry for each of them, and a band that
// was not printed gives an empty list.
QList<int> pagesOfBand(const PaginatedReport &report, int band) {
    QList<int> pages;
    for (const ReportPage &page : report.pages) {
        if (page.bandIndexes().contains(band))
            pages << page.number;
    }
    return pages;
}

// Body contents stay between header and footer.
void checkInsideBody(const PaginatedReport &report) {
    // A failing QVERIFY2 returns from this helper only: the test is marked as failed, but the
    // calling test goes on with its next statement. The message therefore carries the page, the
    // text and both ranges, enough to find the element without a debugger.
    for (const ReportPage &page : report.pages) {
        for (const ReportElement &e : page.elements) {
            if (e.origin != ReportElement::Origin::Body)
                continue;
            QVERIFY2(e.rect.top() >= page.bodyRect.top() - tolerance &&
                         e.rect.bottom() <= page.bodyRect.bottom() + tolerance,
                     qPrintable(QStringLiteral("page %1: '%2' at %3..%4 outside %5..%6")
                                    .arg(page.number)
                                    .arg(e.text)
                                    .arg(e.rect.top())
                                    .arg(e.rect.bottom())
                                    .arg(page.bodyRect.top())
                                    .arg(page.bodyRect.bottom())));
        }
    }
}

// Counts the page objects straight from the bytes of the file, so it needs no PDF tool. It gives
// -1 if the file cannot be opened or lacks the PDF header or end mark, a value that can equal no
// real page count.
int pdfPageObjects(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // Latin-1 turns each byte into exactly one character, so the binary streams in the file cannot
    // upset the conversion.
    const QString data = QString::fromLatin1(file.readAll());
    if (!data.startsWith(QLatin1String("%PDF-")) || !data.contains(QLatin1String("%%EOF")))
        return -1;
    // The lookahead rejects a letter after "/Page", so the "/Type /Pages" nodes of the page tree
    // are not counted as pages.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    int count = 0;
    for (auto it = page.globalMatch(data); it.hasNext(); it.next())
        ++count;
    return count;
}

// An empty result stands for each kind of failure: the tool did not start, ran longer than 30
// seconds or ended with a non-zero code. Callers cannot tell these from a tool that printed
// nothing.
QString runTool(const QString &tool, const QStringList &args) {
    QProcess process;
    process.start(tool, args);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The most times that one font is embedded in a PDF file, as pdffonts lists them.
int mostCopiesOfAFont(const QString &path) {
    // Counts equal names in the first column of the listing. If the tool gives no output there are
    // no lines below the heading, and the result is 0.
    QMap<QString, int> copies;
    const QStringList lines = runTool(popplerTool(QStringLiteral("pdffonts")), {path}).split(u'\n');
    for (const QString &line : lines.mid(2)) { // below the heading and its rule
        const QString name = line.section(u' ', 0, 0);
        // The output ends in a line break, so the split leaves an empty string at the end, which
        // must not count as a font.
        if (!name.isEmpty())
            ++copies[name];
    }
    int most = 0;
    for (int count : copies)
        most = qMax(most, count);
    return most;
}

std::shared_ptr<ReportLayout> demoLayout() {
    return std::make_shared<DemoRegisterLayout>();
}

// Ten records share a group, and the details run from 5 to 44 words so that the rows differ in
// height: record 6 gets 5 + 42 % 40 = 7 words. References have at least three digits, TQ007 for
// record 7 but TQ1000 for record 1000. The content depends on the index alone, so two calls with
// the same count give the same report.
QList<Record> demoRecords(int count) {
    QList<Record> records;
    for (int i = 0; i < count; ++i) {
        records << row({{QStringLiteral("GROUP"), QStringLiteral("G%1").arg(i / 10)},
                        {QStringLiteral("REF"), QStringLiteral("TQ%1").arg(i, 3, 10, QChar(u'0'))},
                        {QStringLiteral("DETAILS"), words(5 + (i * 7) % 40)},
                        {QStringLiteral("AMOUNT"), qint64(150 + i)}});
    }
    return records;
}

} // namespace

class TestReportWriter : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs each slot whose name ends in _data before the test of the same name, and that
    // test then once for each row. The names must match, or the rows reach no test.
    void wrapping_data();
    void breaksAsTextLayout_data();
    void breaksAsTextLayout();
    void wrapping();
    void rowsAreNeverSplit();
    void tallRowIsSplitBetweenLines();
    void pageNumbersAndHeader();
    void tableRepeatsHeadingAndTotals();
    void headingMovesWithItsFirstRow();
    void paperFollowsPrinter_data();
    void paperFollowsPrinter();
    void labelPositions_data();
    void labelPositions();
    void labelSheetsAndOverflow();
    void screensNameRegisteredLayouts();
    void registry();
    void pdfHasRightPageCount();
    void pdfTextWithPoppler_data();
    void pdfTextWithPoppler();
    void pdfToUnwritablePath();
    void printerFailuresAreDistinct_data();
    void printerFailuresAreDistinct();
    void printsOnPdfPrinter();
    void previewSavesPdfAndReportsPrinterProblem();

private:
    // One folder serves the whole run and is deleted with this object. Tests that write files
    // therefore use names of their own, and the PDF tests put the row's values into the name.
    QTemporaryDir m_dir;
    // Contexts hold the address of this object, so it is a member and outlives the jobs made in
    // the tests.
    SharedValues m_values;
};

// Where the width decides the breaks, the number of lines depends on the font, so a row gives a
// range. Where the text itself decides, both limits are the same number.
void TestReportWriter::wrapping_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("minLines");
    QTest::addColumn<int>("maxLines");

    QTest::newRow("short") << QStringLiteral("A short line") << 100.0 << true << 1 << 1;
    QTest::newRow("long wraps") << words(60) << 50.0 << true << 4 << 40;
    // A carriage return and line feed together make one break: counting them apart would give four
    // lines here and not three.
    QTest::newRow("line breaks") << QStringLiteral("one\r\ntwo\nthree") << 100.0 << true << 3 << 3;
    QTest::newRow("blank line kept") << QStringLiteral("one\n\nthree") << 100.0 << true << 3 << 3;
    QTest::newRow("trailing breaks dropped")
        << QStringLiteral("one\r\n\r\n  ") << 100.0 << true << 1 << 1;
    // There is no blank to break at, so the word itself has to be broken to stay within the width.
    QTest::newRow("word wider than line") << QString(200, u'X') << 30.0 << true << 3 << 40;
    // The same text and width as "long wraps", so the wrap flag alone accounts for the single
    // line.
    QTest::newRow("no wrap") << words(60) << 50.0 << false << 1 << 1;
    // An empty text gives no line at all, not one empty line, and so takes up no height.
    QTest::newRow("empty") << QString() << 50.0 << true << 0 << 0;
}

void TestReportWriter::wrapping() {
    QFETCH(QString, text);
    QFETCH(qreal, width);
    QFETCH(bool, wrap);
    QFETCH(int, minLines);
    QFETCH(int, maxLines);

    const ReportTextStyle style = ReportTextStyle().withWrap(wrap);
    ReportBand band;
    // addText returns the bottom of what it placed, which is how a caller stacks further items
    // below it. The result is compared with the last line's bottom further down, or with the
    // starting 10 if there are no lines.
    const qreal bottom = band.addText(5, 10, width, text, style);
    const QList<ReportElement> &lines = band.items();
    QVERIFY2(lines.size() >= minLines && lines.size() <= maxLines,
             qPrintable(QString::number(lines.size())));

    QString joined;
    qreal y = 10;
    // Each line must start where the one before it ended, so the lines leave no gap and do not
    // overlap; y carries that bottom edge from line to line.
    for (const ReportElement &line : lines) {
        QCOMPARE(line.rect.left(), 5.0);
        QCOMPARE(line.rect.width(), width);
        QVERIFY(qAbs(line.rect.top() - y) < tolerance);
        y = line.rect.bottom();
        // Without wrapping, the text may be wider than its rectangle, so the measured width is
        // checked for wrapped text only.
        if (wrap)
            QVERIFY(ReportMetrics::textWidth(line.text, style) <= width + tolerance);
        joined += line.text;
    }
    QVERIFY(qAbs(bottom - (lines.isEmpty() ? 10 : y)) < tolerance);
    // Nothing of the text is lost: only breaks and blanks differ.
    QString expected = text;
    // Blanks and breaks are taken out of both strings, because a line drops the blank it was
    // broken at and trailing breaks are not printed. What remains must match character for
    // character.
    expected.remove(QRegularExpression(QStringLiteral("\\s")));
    joined.remove(QRegularExpression(QStringLiteral("\\s")));
    QCOMPARE(joined, expected);
}

// The lines of a text as QTextLayout breaks it in the printed font at the measuring resolution.
QStringList textLayoutLines(const QString &text, const ReportTextStyle &style, qreal width) {
    // Gives the reference that breaksAsTextLayout compares against. The text has to be a single
    // paragraph, as QTextLayout does not start a new line at a plain line feed.
    constexpr int dpi = 1200;
    // The image is never painted on; it only supplies the resolution. QImage takes dots per metre,
    // so 1200 dpi becomes 1200 / 0.0254, rounded to 47244.
    QImage device(1, 1, QImage::Format_ARGB32);
    device.setDotsPerMeterX(qRound(dpi / 0.0254));
    device.setDotsPerMeterY(qRound(dpi / 0.0254));
    // Both the font and the layout get the device. Otherwise the font would be measured at the
    // screen's resolution while the line width below is in 1200 dpi dots.
    QTextLayout layout(text, QFont(style.font(), &device), &device);
    QTextOption option;
    // Breaks at word boundaries, and inside a word only when it does not fit on a line by itself.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    // The width has to be set before the next line is created, because it decides how much text
    // this line takes and so where the next one starts. An invalid line marks the end of the text.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Millimetres to dots: a width of 18 becomes 18 * 1200 / 25.4, about 850 dots.
        line.setLineWidth(width * dpi / 25.4);
        QString part = text.mid(line.textStart(), line.textLength());
        // QTextLayout counts the blanks at a break as part of the line before it, so they are cut
        // off here to leave only the visible text for the comparison.
        while (!part.isEmpty() && part.back().isSpace())
            part.chop(1);
        lines << part;
    }
    layout.endLayout();
    return lines;
}

// The texts gather the places where breaking at blanks alone would not do: hyphens between letters
// or digits, slashes, quotes, brackets and punctuation with a blank on the unusual side.
void TestReportWriter::breaksAsTextLayout_data() {
    QTest::addColumn<QString>("text");
    const QString prose = QStringLiteral(
        "The contractor notes that the engineer's drawings, issued for construction, do not "
        "agree with the calculations at the junction of the transfer beam and the core wall; "
        "which governs? Marked-up drawing C-101 rev B attached: see grid 3-4 and level-two "
        "slab. Well-known sub-contractor re-measured 12-15 bays, e.g. bays A-C.");
    QTest::newRow("prose with punctuation and hyphens") << prose;
    QTest::newRow("apostrophes and stops") << QStringLiteral(
        "It's the client's view that the architect's and the engineer's notes, taken "
        "together, settle it. Please confirm. Thanks.");
    QTest::newRow("hyphens between letters and digits") << QStringLiteral(
        "pre-cast in-situ C-101 A-B-C level-3 3-a x-1-y well-being re-re-re-issued "
        "long-winded-hyphenated-words-that-go-on-and-on-until-the-end-of-the-line");
    QTest::newRow("punctuation elsewhere") << QStringLiteral(
        "Notes (see below): 1.5 mm, 2,000 units; \"quoted\" text, 'single' quotes, "
        "and/or a slash, 50% more - a dash - and . a stop after a space ,comma.");
}

// Plain text is broken a word at a time, as QTextLayout would break it.
void TestReportWriter::breaksAsTextLayout() {
    QFETCH(QString, text);
    const ReportTextStyle style = ReportTextStyle().withSize(8);
    // Five widths move the line ends through the same text, so that different words and hyphens
    // come to stand at a break.
    for (const qreal width : {18.0, 31.5, 47.0, 63.3, 110.0}) {
        QStringList lines;
        for (const ReportTextLine &line : ReportMetrics::lines(text, style, width))
            lines << line.text;
        QCOMPARE(lines, textLayoutLines(text, style, width));
    }
}

// The word count (i * 13) % 90 mixes short and tall rows: row 0 has no extra words, row 6 has 78
// and row 7 has 1. Pages therefore fill up to different heights, which is what puts the page
// breaks to the test.
void TestReportWriter::rowsAreNeverSplit() {
    QStringList texts;
    for (int i = 0; i < 70; ++i)
        texts << QStringLiteral("Row %1 ").arg(i) + words((i * 13) % 90);
    const PaginatedReport report = ReportPaginator::paginate(rowsDocument(texts));
    QVERIFY(report.pageCount() >= 3);
    checkInsideBody(report);

    int last = -1;
    for (int i = 0; i < texts.size(); ++i) {
        const QList<int> pages = pagesOfBand(report, i);
        // Exactly one page covers two failures: a split row would give two or more pages, and a
        // lost row none.
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages.first() >= last); // in order
        last = pages.first();
    }
    // A page ends early only when the next row would not have fitted.
    for (int p = 0; p + 1 < report.pageCount(); ++p) {
        const ReportPage &page = report.pages.at(p);
        // Finds how far down the page is filled. Starting from the top of the body keeps the value
        // valid even if no body element were found.
        qreal bottom = page.bodyRect.top();
        for (const ReportElement &e : page.elements) {
            if (e.origin == ReportElement::Origin::Body)
                bottom = qMax(bottom, e.rect.bottom());
        }
        // The first band of the next page is the one that was moved on. As it starts at the top of
        // that body, its lowest bottom edge less the body's top is its height.
        const int next = report.pages.at(p + 1).bandIndexes().first();
        qreal nextHeight = 0;
        for (const ReportElement &e : bodyElements(report.pages.at(p + 1), next))
            nextHeight = qMax(nextHeight, e.rect.bottom() - report.pages.at(p + 1).bodyRect.top());
        // If the body ends at 270 and is filled to 262, a next row 10 high passes, since 272 is
        // beyond the end, while one 5 high fails because it should have stayed on this page.
        QVERIFY(bottom + nextHeight > page.bodyRect.bottom() - tolerance);
    }
}

// The 150 lines are too many for one page, so the paginator cannot move the row on whole and has
// to split it. Each line is numbered, so the order can be checked across the parts.
void TestReportWriter::tallRowIsSplitBetweenLines() {
    QStringList lines;
    for (int i = 0; i < 150; ++i)
        lines << QStringLiteral("Line %1").arg(i);
    const QStringList texts{QStringLiteral("Short row"), lines.join(u'\n'),
                            QStringLiteral("After")};
    const PaginatedReport report = ReportPaginator::paginate(rowsDocument(texts));
    checkInsideBody(report);

    // The tall row starts on the first page under the short one and runs over three pages.
    const QList<int> pages = pagesOfBand(report, 1);
    QCOMPARE(pages.first(), 1);
    QVERIFY(pages.size() >= 3);
    QCOMPARE(pagesOfBand(report, 0), QList<int>{1});

    // Every line once, in order; each page's part has a box and a rule of its own, closed
    // where the part ends.
    QStringList printed;
    for (int p : pages) {
        // Page numbers start at 1 and the list of pages at 0. Taking only band 1 keeps the header,
        // the footer and the neighbouring rows out of the collected lines.
        const QList<ReportElement> part = bodyElements(report.pages.at(p - 1), 1);
        QList<QRectF> boxes;
        QList<QLineF> rules;
        qreal textBottom = 0;
        for (const ReportElement &e : part) {
            if (e.isText()) {
                printed << e.text;
                textBottom = qMax(textBottom, e.rect.bottom());
            } else if (e.kind == ReportElement::Kind::Box) {
                boxes << e.rect;
            } else if (e.kind == ReportElement::Kind::Line) {
                rules << e.line;
            }
        }
        // Exactly one box and one rule are expected in each part. The box must reach below the
        // part's last line, and the rule must run from the box's top to its bottom, though both
        // were added to the band only once.
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(rules.size(), 1);
        QVERIFY(boxes.first().bottom() >= textBottom - tolerance);
        QVERIFY(qAbs(rules.first().y1() - boxes.first().top()) < tolerance);
        QVERIFY(qAbs(rules.first().y2() - boxes.first().bottom()) < tolerance);
    }
    QCOMPARE(printed, lines);
    // A split row does not close its last page: the row after it continues on that same page.
    QCOMPARE(pagesOfBand(report, 2), QList<int>{pages.last()});
}

// Goes through a whole job, so the header, logo, footer and summary come from the demo layout and
// the context and not from bands built here. Sixty records give at least three pages, which makes
// the repeated parts visible.
void TestReportWriter::pageNumbersAndHeader() {
    ReportContext context;
    context.values = &m_values;
    context.parameters.topLine = QStringLiteral("Technical Query Register");
    context.parameters.secondLine = QStringLiteral("All Records Selected");
    context.records = demoRecords(60);
    context.logo = pngLogo();
    const PaginatedReport report = ReportJob(demoLayout(), context).paginate();
    const int total = report.pageCount();
    QVERIFY(total >= 3);
    for (const ReportPage &page : report.pages) {
        const QStringList texts = page.texts();
        // The total can only be right if the page fields are filled in with the final page count,
        // so even page 1 has to show it.
        QVERIFY(texts.contains(QStringLiteral("Page %1 of %2").arg(page.number).arg(total)));
        QVERIFY(texts.contains(context.parameters.topLine));
        QVERIFY(texts.contains(context.parameters.secondLine));
        QVERIFY(texts.contains(QStringLiteral("As at 01/03/2024")));
        int logos = 0;
        for (const ReportElement &e : page.elements) {
            if (e.kind == ReportElement::Kind::Image) {
                ++logos;
                // Proportions kept: 80 x 40 pixels into a 35 x 18 mm frame.
                QVERIFY(qAbs(e.rect.width() - 2 * e.rect.height()) < tolerance);
                // At the full 35 mm width the height is 17.5 mm, so the width is the limit that
                // applies and the height stays under 18.
                QVERIFY(e.rect.width() <= 35 + tolerance && e.rect.height() <= 18 + tolerance);
            }
        }
        QCOMPARE(logos, 1);
        // Header above the body, footer below it.
        QVERIFY(page.findText(context.parameters.topLine)->rect.bottom() <= page.bodyRect.top());
        // findText accepts part of a text: "Page " finds "Page 1 of 3".
        QVERIFY(page.findText(QStringLiteral("Page "))->rect.top() >= page.bodyRect.bottom());
    }
    // Summary closes the report on the last page.
    QVERIFY(report.pages.last().texts().contains(QStringLiteral("Extracted: 60 Records")));

    // Unreadable or missing picture bytes: no logo, the header still prints.
    for (const QByteArray &bad : {QByteArray(), QByteArray("not a picture")}) {
        // A new job is made after each change to the context, here and below, so the result does
        // not depend on whether an existing job would notice the change.
        context.logo = bad;
        const PaginatedReport plain = ReportJob(demoLayout(), context).paginate();
        for (const ReportElement &e : plain.pages.first().elements)
            QVERIFY(e.kind != ReportElement::Kind::Image);
        QVERIFY(plain.pages.first().texts().contains(context.parameters.topLine));
    }

    // A report without records is one page, "Page 1 of 1".
    context.records.clear();
    const PaginatedReport empty = ReportJob(demoLayout(), context).paginate();
    QCOMPARE(empty.pageCount(), 1);
    QVERIFY(empty.pages.first().texts().contains(QStringLiteral("Page 1 of 1")));
}

void TestReportWriter::tableRepeatsHeadingAndTotals() {
    ReportDocument doc;
    // A column is given by its heading, width and alignment, whether it is totalled, and its
    // number of decimals. Only Cost and Days are totalled, with two decimals and none.
    ReportTable table({{QStringLiteral("Ref"), 30},
                       {QStringLiteral("Text"), 100},
                       {QStringLiteral("Cost"), 25, Qt::AlignRight, true, 2},
                       {QStringLiteral("Days"), 20, Qt::AlignRight, true, 0}},
                      Amounts::format);
    qint64 expected = 0;
    for (int g = 0; g < 3; ++g) {
        table.beginGroup(QStringLiteral("Originator %1").arg(g));
        for (int i = 0; i < 30; ++i) {
            // The first group runs from -700 up to 25 and passes through 0 at i = 28, so the
            // totals have to cope with negative and zero amounts as well.
            const qint64 units = (g * 100 + i) * 25 - 700;
            expected += units;
            // The second list holds amounts for the totalled columns only, in their order: units
            // for Cost, then i for Days. It is separate from the cells, which are mere text.
            table.addRow({QStringLiteral("R%1-%2").arg(g).arg(i), words(i % 25),
                          Amounts::format(units, 2), QString::number(i)},
                         {units, i});
        }
        table.endGroup(QStringLiteral("Subtotal %1").arg(g));
    }
    // The totals add up the amounts given, not the cells' text; a missing amount adds nothing.
    table.addRow({QStringLiteral("as shown"), {}, QStringLiteral("about 1,000"), {}}, {100050});
    // The row above gives one amount only, so it adds to Cost and leaves Days as it was.
    expected += 100050;
    // A total is asked for by the column's index in the table, not by its place among the totalled
    // columns, hence 2 and 3.
    QCOMPARE(table.total(2), expected);
    // The days 0 to 29 add up to 435 in each of the three groups, 1305 in all, which is the text
    // looked for on the pages below.
    QCOMPARE(table.total(3), qint64(3 * 435));
    table.appendTo(doc);

    const PaginatedReport report = ReportPaginator::paginate(doc);
    QVERIFY(report.pageCount() >= 3);
    checkInsideBody(report);
    for (const ReportPage &page : report.pages) {
        // The page's first body text is the column heading.
        const QList<ReportElement> runs = page.textRuns();
        // Must come before first(), which may not be called on an empty list.
        QVERIFY(!runs.isEmpty());
        QCOMPARE(runs.first().text, QStringLiteral("Ref"));
        // Cell text sits 1 mm below the top of its row, so the heading row itself starts right at
        // the top of the body.
        QVERIFY(qAbs(runs.first().rect.top() - page.bodyRect.top() - 1) < tolerance);
    }
    QStringList all;
    for (const ReportPage &page : report.pages)
        all << page.texts();
    QVERIFY(all.contains(QStringLiteral("Subtotal 1")));
    QVERIFY(all.contains(Amounts::format(expected, 2)));
    QVERIFY(all.contains(QStringLiteral("1305")));
    // This document has no footer, so the last three texts on the page are the totals row itself.
    // A subtotal or row printed after it would shift them and fail.
    QCOMPARE(report.pages.last().texts().mid(report.pages.last().texts().size() - 3),
             (QStringList{QStringLiteral("Totals"), Amounts::format(expected, 2),
                          QStringLiteral("1305")}));
    // Totals are right-aligned in their column.
    const ReportElement *cost = report.pages.last().findText(Amounts::format(expected, 2));
    QCOMPARE(cost->style.alignment & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // Cost ends at 30 + 100 + 25 = 155 mm from the left margin, and its text stops 1 mm before
    // that edge.
    QVERIFY(qAbs(cost->rect.right() - (doc.pageSetup().margins.left() + 155 - 1)) < tolerance);
}

void TestReportWriter::headingMovesWithItsFirstRow() {
    ReportDocument doc;
    // With no header or footer set, the whole content height is available to the bands.
    const qreal body = doc.pageSetup().contentRect().height();
    // Fill the page until a heading only just fits at its bottom.
    ReportBand filler;
    // The minimum height, not the small box, makes the filler tall. It leaves 8 mm: enough for the
    // heading, but not for the heading with the three-line row below it.
    filler.setMinimumHeight(body - 8);
    filler.addBox(QRectF(0, 0, 10, 1));
    doc.addBand(filler);
    ReportBand heading;
    heading.addText(0, 0, 50, QStringLiteral("Group heading"));
    heading.setKeepWithNext(true);
    // Guards the premise of the test. A heading of 8 mm or more would move to the next page for
    // lack of room, and the flag would not have been tested.
    QVERIFY(heading.height() < 8);
    doc.addBand(heading);
    ReportBand first;
    first.addText(0, 0, 50, QStringLiteral("First row\nsecond line\nthird line"));
    doc.addBand(first);

    const PaginatedReport report = ReportPaginator::paginate(doc);
    QCOMPARE(report.pageCount(), 2);
    QCOMPARE(report.pages.at(1).texts().first(), QStringLiteral("Group heading"));
    // Band 2 is the first row. It must be on the page that the heading moved to, since a heading
    // moved without its row would be no better.
    QCOMPARE(pagesOfBand(report, 2), QList<int>{2});

    // Without keeping, the heading stays at the bottom of the first page.
    doc = ReportDocument();
    // Only this flag differs from the first run. The document is built anew from the same bands,
    // so the band numbers are the same and band 1 is again the heading.
    heading.setKeepWithNext(false);
    doc.addBand(filler);
    doc.addBand(heading);
    doc.addBand(first);
    QCOMPARE(pagesOfBand(ReportPaginator::paginate(doc), 1), QList<int>{1});
}

// Sizes are width and height in millimetres for portrait. Letter and A4 are kept as the printer
// has them, while A3 falls back to A4.
void TestReportWriter::paperFollowsPrinter_data() {
    QTest::addColumn<int>("printerPaper");
    QTest::addColumn<int>("paper");
    QTest::addColumn<QSizeF>("size");

    QTest::newRow("A4") << int(QPageSize::A4) << int(QPageSize::A4) << QSizeF(210, 297);
    QTest::newRow("Letter") << int(QPageSize::Letter) << int(QPageSize::Letter)
                            << QSizeF(215.9, 279.4);
    QTest::newRow("A3 prints on A4")
        << int(QPageSize::A3) << int(QPageSize::A4) << QSizeF(210, 297);
}

void TestReportWriter::paperFollowsPrinter() {
    QFETCH(int, printerPaper);
    QFETCH(int, paper);
    QFETCH(QSizeF, size);

    ReportContext context;
    context.values = &m_values;
    context.records = demoRecords(80);
    const ReportJob job(demoLayout(), context);
    const PaginatedReport report =
        job.paginate(QPageSize(QPageSize::PageSizeId(printerPaper)), QPageLayout::Portrait);
    QCOMPARE(int(report.paper.id()), paper);
    QVERIFY(qAbs(report.paperSize().width() - size.width()) < 0.1);
    QVERIFY(qAbs(report.paperSize().height() - size.height()) < 0.1);
    // The right margin is 12 mm: on A4 the body must end at 210 - 12 = 198, on Letter at 203.9.
    // This shows that the layout widened with the paper and was not merely placed on it.
    for (const ReportPage &page : report.pages)
        QVERIFY(qAbs(page.bodyRect.right() - (size.width() - 12)) < 0.1);
    checkInsideBody(report);

    const PaginatedReport landscape =
        job.paginate(QPageSize(QPageSize::PageSizeId(printerPaper)), QPageLayout::Landscape);
    QVERIFY(qAbs(landscape.paperSize().width() - size.height()) < 0.1);
    // Landscape swaps the sides, so A4 gives 297 less two margins of 12, or 273 mm.
    QVERIFY(qAbs(landscape.pages.first().bodyRect.width() - (size.height() - 24)) < 0.1);
    checkInsideBody(landscape);
}

void TestReportWriter::labelPositions_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<QPointF>("topLeft");

    // Left column from the top, then the right column.
    QTest::newRow("left row 1") << 0 << QPointF(4.65, 15.1);
    // Rows follow each other every 38.1 mm, the height of a label, so there is no gap between
    // them: 15.1 + 38.1 = 53.2, and row 7 starts at 15.1 + 6 * 38.1 = 243.7.
    QTest::newRow("left row 2") << 1 << QPointF(4.65, 53.2);
    QTest::newRow("left row 7") << 6 << QPointF(4.65, 243.7);
    // The right column starts 101.6 mm further on: the label's width of 99.1 and a gap of 2.5.
    // Position 7 is back at the top row.
    QTest::newRow("right row 1") << 7 << QPointF(106.25, 15.1);
    QTest::newRow("right row 7") << 13 << QPointF(106.25, 243.7);
}

void TestReportWriter::labelPositions() {
    QFETCH(int, position);
    QFETCH(QPointF, topLeft);

    const ReportLabelSheet sheet = ReportLabelSheet::averyL7163();
    QCOMPARE(sheet.labelsPerSheet(), 14);
    const QRectF cell = sheet.labelRect(position);
    QVERIFY(qAbs(cell.left() - topLeft.x()) < tolerance);
    QVERIFY(qAbs(cell.top() - topLeft.y()) < tolerance);
    QVERIFY(qAbs(cell.width() - 99.1) < tolerance && qAbs(cell.height() - 38.1) < tolerance);

    // Only the chosen position gets a label; the others stay blank.
    QList<Record> records;
    // Fourteen records fill the sheet, so a record's index is also its label position. Only the
    // chosen one has a name and address.
    for (int i = 0; i < 14; ++i) {
        records << (i == position
                        ? row({{QStringLiteral("NAME"), QStringLiteral("Acme Builders Ltd")},
                               {QStringLiteral("ADDRESS"), QStringLiteral("1 High Street\nTown")}})
                        : row({}));
    }
    ReportContext context;
    context.records = records;
    const PaginatedReport report = ReportJob(std::make_shared<DemoLabelLayout>(), context)
                                       .paginate(QPageSize(QPageSize::Letter));
    QCOMPARE(report.pageCount(), 1);
    QCOMPARE(int(report.paper.id()), int(QPageSize::A4)); // label stock is A4 on any printer
    const ReportPage &page = report.pages.first();
    // The sheet still lists the rectangles of all 14 labels, although only one of them has
    // contents.
    QCOMPARE(page.labelRects.size(), 14);
    QCOMPARE(page.bandIndexes(), QList<int>{position});
    // The line break in the address gives a text of its own for each line, after the name.
    QCOMPARE(page.texts(), (QStringList{QStringLiteral("Acme Builders Ltd"),
                                        QStringLiteral("1 High Street"), QStringLiteral("Town")}));
    const ReportElement *name = page.findText(QStringLiteral("Acme"));
    QVERIFY(qAbs(name->rect.left() - (topLeft.x() + sheet.padding)) < tolerance);
    QVERIFY(qAbs(name->rect.top() - (topLeft.y() + sheet.padding)) < tolerance);
    for (const ReportElement &e : page.elements)
        QVERIFY(cell.contains(e.rect));
}

void TestReportWriter::labelSheetsAndOverflow() {
    const ReportLabelSheet sheet = ReportLabelSheet::averyL7163();
    // The grid fills the A4 width exactly and leaves the bottom margin.
    QVERIFY(qAbs(sheet.labelRect(13).right() - (210 - 4.65)) < tolerance);
    // The last label ends at 243.7 + 38.1 = 281.8 mm, which leaves 15.2 mm of the 297 mm sheet.
    // Across, it ends at 106.25 + 99.1 = 205.35, as far from the right edge as the first label is
    // from the left.
    QVERIFY(qAbs(sheet.labelRect(13).bottom() - 281.8) < tolerance);

    QList<Record> records;
    // Sixteen records fill the first sheet of 14 and put two on a second. The last one has an
    // address of 30 lines, far more than a label 38.1 mm high can show.
    for (int i = 0; i < 16; ++i) {
        records << row({{QStringLiteral("NAME"), QStringLiteral("Company %1").arg(i)},
                        {QStringLiteral("ADDRESS"),
                         i == 15 ? words(30, QStringLiteral("line")).replace(u' ', u'\n')
                                 : QStringLiteral("Street")}});
    }
    ReportContext context;
    context.records = records;
    const PaginatedReport report =
        ReportJob(std::make_shared<DemoLabelLayout>(), context).paginate();
    QCOMPARE(report.pageCount(), 2);
    QCOMPARE(report.pages.at(0).bandIndexes().size(), 14);
    QCOMPARE(report.pages.at(1).bandIndexes(), (QList<int>{14, 15}));
    // The sixteenth label is the second position of the second sheet; its long address is cut
    // at the last whole line inside the label.
    const QRectF cell = sheet.labelRect(1);
    int lines = 0;
    for (const ReportElement &e : report.pages.at(1).elements) {
        if (e.bandIndex != 15)
            continue;
        ++lines;
        // The bottom padding has to stay free as well, so a line that would reach into it must be
        // dropped and not merely clipped.
        QVERIFY(e.rect.bottom() <= cell.bottom() - sheet.padding + tolerance);
        QVERIFY(e.rect.top() >= cell.top());
    }
    // Uncut, the label would have 31 lines, the name and 30 of address. Fewer shows that it was
    // cut, and more than 2 that the address was not dropped altogether.
    QVERIFY(lines > 2 && lines < 31);
}

void TestReportWriter::screensNameRegisteredLayouts() {
    // The names the register report, the sheet print and the company screens hand to their
    // report jobs.
    QStringList names;
    // The loops cast each number in the range to the enum, so they rely on values without gaps. A
    // sheet choice added after DocumentInstruction would not be visited until the loop's end is
    // moved.
    for (int columns = 0; columns < RegisterSelection::reportColumnsCount; ++columns)
        names << RegisterSelection::layoutName(RegisterSelection::ReportColumns(columns));
    for (int c = int(SheetPrinting::Choice::ReportQuery);
         c <= int(SheetPrinting::Choice::DocumentInstruction); ++c) {
        if (!SheetPrinting::isDocument(SheetPrinting::Choice(c)))
            names << SheetPrinting::layoutName(SheetPrinting::Choice(c));
    }
    names << CompanyLists::summaryLayout << CompanyLists::detailLayout << CompanyLists::labelLayout;
    // Makes sure that the loops really collected names; an empty list would pass the checks below.
    // The number has to be changed whenever a layout is added or removed.
    QCOMPARE(names.size(), 10);
    const ReportLayoutRegistry &registry = ReportLayoutRegistry::standard();
    for (const QString &name : names) {
        QVERIFY2(registry.contains(name), qPrintable(name));
        // The layout must also call itself by the name it is registered under, which the registry
        // itself does not demand, as the test after this one shows.
        QCOMPARE(registry.create(name)->name(), name);
    }
}

// Uses a registry of its own, so the demo layouts do not get into the standard one.
void TestReportWriter::registry() {
    ReportLayoutRegistry registry;
    registry.add<DemoRegisterLayout>(QStringLiteral("Demo"));
    // A layout can be registered by its type, as above, or by a function that makes it. The name
    // belongs to the registry entry: "LABELS" creates a layout that calls itself "DEMOLABELS".
    registry.add(QStringLiteral("LABELS"), [] { return std::make_unique<DemoLabelLayout>(); });
    // Names are matched without regard to case and listed in capitals: the entry added as "Demo"
    // is found as "DEMO" and as "demo".
    QVERIFY(registry.contains(QStringLiteral("DEMO")));
    QCOMPARE(registry.names(), (QStringList{"DEMO", "LABELS"}));
    QCOMPARE(registry.create(QStringLiteral("demo"))->name(), QStringLiteral("DEMO"));
    QCOMPARE(registry.create(QStringLiteral("LABELS"))->name(), QStringLiteral("DEMOLABELS"));
    // An unknown name gives a null pointer here, whereas ReportJob::named, at the end of this
    // test, throws. Code that calls create directly has to test the result.
    QVERIFY(!registry.create(QStringLiteral("PRNQSHT")));

    ReportContext context;
    context.records = demoRecords(3);
    const ReportJob job = ReportJob::named(QStringLiteral("DEMO"), context, registry);
    QCOMPARE(job.paginate().pageCount(), 1);
    QVERIFY_THROWS_EXCEPTION(TollivantError,
                             ReportJob::named(QStringLiteral("NOSUCH"), context, registry));
}

void TestReportWriter::pdfHasRightPageCount() {
    ReportContext context;
    context.values = &m_values;
    context.logo = pngLogo();
    // No records gives the shortest report, a single page, and 60 records give several. Both
    // counts come from the paginated report, so the file is checked against the layout and not
    // against a fixed number.
    for (int count : {0, 60}) {
        context.records = demoRecords(count);
        const PaginatedReport report = ReportJob(demoLayout(), context).paginate();
        const QString path = m_dir.filePath(QStringLiteral("register%1.pdf").arg(count));
        QString error;
        QVERIFY2(ReportPainter::writePdf(report, path, &error), qPrintable(error));
        QCOMPARE(pdfPageObjects(path), report.pageCount());
    }
}

void TestReportWriter::pdfTextWithPoppler_data() {
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("inParts");
    // Written from the pages held whole, or page by page as the document is laid out.
    QTest::addColumn<bool>("streamed");
    QTest::newRow("one part") << 45 << false << false;
    // Long enough (over 400 pages) that the PDF is written in parts on several threads and the
    // parts are joined.
    QTest::newRow("parts joined") << 9000 << true << false;
    // Page by page the parts take turns of pages, which the joined file puts back in order.
    QTest::newRow("one part, streamed") << 45 << false << true;
    QTest::newRow("parts joined, streamed") << 9000 << true << true;
}

void TestReportWriter::pdfTextWithPoppler() {
    QFETCH(int, records);
    QFETCH(bool, inParts);
    QFETCH(bool, streamed);
    const QString pdfinfo = popplerTool(QStringLiteral("pdfinfo"));
    if (pdfinfo.isEmpty() || popplerTool(QStringLiteral("pdftotext")).isEmpty() ||
        popplerTool(QStringLiteral("pdffonts")).isEmpty())
        QSKIP("poppler-utils (pdfinfo, pdftotext, pdffonts) are not installed: the PDF is not "
              "read back");
    // A file in several parts needs at least two threads. With one, the fonts would be embedded
    // once and the check on their copies would fail for no good reason.
    if (inParts && QThread::idealThreadCount() < 2)
        QSKIP("this computer runs one thread at a time: a PDF is written in one part");

    ReportContext context;
    context.values = &m_values;
    context.records = demoRecords(records);
    const ReportJob job(demoLayout(), context);
    // Laid out whole even for the streamed rows, where it serves only as the reference for what
    // the written file must contain.
    const PaginatedReport report = job.paginate();
    const int pages = report.pageCount();
    // Guards the premise of the long rows: if the demo layout ever fits 9000 records on fewer than
    // 400 pages, this fails instead of quietly testing a file in one part.
    QVERIFY2(!inParts || pages >= 400, qPrintable(QString::number(pages)));
    const QString path =
        m_dir.filePath(QStringLiteral("poppler%1%2.pdf").arg(records).arg(streamed));
    QString error;
    int written = 0;
    QVERIFY2(streamed ? job.writePdf(path, &error, &written)
                      : ReportPainter::writePdf(report, path, &error),
             qPrintable(error));
    // Only the streamed route is given the counter and must bring it to the number of pages. On
    // the other route it keeps its starting 0.
    QCOMPARE(written, streamed ? pages : 0);
    // No part file is left beside it.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("*.part*")}, QDir::Files), QStringList());

    QCOMPARE(pdfInfoPages(path), pages);
    const QString info = runTool(pdfinfo, {path});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:.*\\(A4\\)"))),
             qPrintable(info));
    // Each part brings its own copy of the fonts it uses.
    QCOMPARE(mostCopiesOfAFont(path) > 1, inParts);

    // Every page in its place: its own number, and the first reference the report put on it.
    static const QRegularExpression reference(QStringLiteral("^TQ\\d+$"));
    // pdftotext ends each page with a form feed, so the entry at index p is page p + 1. The split
    // can leave an extra empty entry after the last page, which is why more entries than pages are
    // accepted.
    const QStringList shown = pdfText(path).split(u'\f');
    QVERIFY2(shown.size() >= pages, qPrintable(QString::number(shown.size())));
    for (int p = 0; p < pages; ++p) {
        const QString &text = shown.at(p);
        QVERIFY2(text.contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages)),
                 qPrintable(text));
        // A page may show no reference, for example if it holds only the rest of the report's end,
        // and then there is nothing to compare. The message uses value(0), which unlike first()
        // accepts an empty list.
        const QStringList refs = report.pages.at(p).texts().filter(reference);
        QVERIFY2(refs.isEmpty() || text.contains(refs.first()),
                 qPrintable(QStringLiteral("page %1: %2").arg(p + 1).arg(refs.value(0))));
    }
    // And the last record on the page the report put it on.
    const QString last = QStringLiteral("TQ%1").arg(records - 1, 3, 10, QChar(u'0'));
    // Searched from the back, because the summary follows the last record and may stand on a page
    // after it. For 45 records the reference is TQ044, for 9000 it is TQ8999. The search stops at
    // page 0 if no page has it.
    int lastPage = pages - 1;
    while (lastPage > 0 && !report.pages.at(lastPage).texts().contains(last))
        --lastPage;
    QVERIFY2(shown.at(lastPage).contains(last), qPrintable(shown.at(lastPage)));
}

// The folder does not exist, so the file cannot be created. Here the failure comes back as false
// with a message that names the file, not as an exception as with printers.
void TestReportWriter::pdfToUnwritablePath() {
    const PaginatedReport report = ReportPaginator::paginate(rowsDocument({"x"}));
    QString error;
    const QString path = m_dir.filePath(QStringLiteral("no/such/folder/out.pdf"));
    QVERIFY(!ReportPainter::writePdf(report, path, &error));
    QVERIFY(error.contains(QStringLiteral("out.pdf")));
    QVERIFY(!QFile::exists(path));
}

void TestReportWriter::printerFailuresAreDistinct_data() {
    QTest::addColumn<QString>("printerName");
    QTest::newRow("no printer") << QString();
    QTest::newRow("blank") << QStringLiteral("   ");
    QTest::newRow("not installed") << QStringLiteral("Tollivant Test Printer That Is Not There");
}

// Both ways to a printer are tried, looking it up and printing by name. Each must throw
// PrinterError itself, so that a caller can tell a printer problem from other errors.
void TestReportWriter::printerFailuresAreDistinct() {
    QFETCH(QString, printerName);
    ReportContext context;
    context.records = demoRecords(2);
    const ReportJob job(demoLayout(), context);
    QVERIFY_THROWS_EXCEPTION(PrinterError, ReportPrinting::printerFor(printerName));
    QVERIFY_THROWS_EXCEPTION(PrinterError, ReportPrinting::print(job, printerName));
}

void TestReportWriter::printsOnPdfPrinter() {
    ReportContext context;
    context.values = &m_values;
    context.records = demoRecords(40);
    const ReportJob job(demoLayout(), context);
    // A QPrinter that writes a PDF takes the same way through printOn as a real printer, so the
    // test needs no device. The paper is set before printing because the pages are laid out to fit
    // it.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    const QString path = m_dir.filePath(QStringLiteral("printer.pdf"));
    printer.setOutputFileName(path);
    ReportPrinting::printOn(printer, job, QPageLayout::Portrait);
    QCOMPARE(pdfPageObjects(path),
             job.paginate(QPageSize(QPageSize::Letter), QPageLayout::Portrait).pageCount());
    QCOMPARE(int(printer.pageLayout().pageSize().id()), int(QPageSize::Letter));
    // QPrinter starts with full page off, so printOn must have switched it on. Positions then
    // count from the edge of the paper and not from the printable area, as the page layout already
    // includes the margins.
    QVERIFY(printer.fullPage());

    // A printer that cannot start (its output cannot be opened) is a printer failure.
    printer.setOutputFileName(m_dir.filePath(QStringLiteral("missing/printer.pdf")));
    QVERIFY_THROWS_EXCEPTION(PrinterError,
                             ReportPrinting::printOn(printer, job, QPageLayout::Portrait));
}

void TestReportWriter::previewSavesPdfAndReportsPrinterProblem() {
    ReportContext context;
    context.values = &m_values;
    context.records = demoRecords(40);
    const ReportJob job(demoLayout(), context);
    const int pages = job.paginate().pageCount();
    const QString path = m_dir.filePath(QStringLiteral("saved"));

    ScriptedScreenUi ui;
    // The file choice and the expected message are queued before the preview opens, because the
    // dialog runs inside the call to preview and the test cannot step in between.
    ui.chooseNext(path);
    ui.expect(QStringLiteral("Tollivant is unable to print"), Ui::Answer::Ok,
              QStringLiteral("Problem"));
    bool handled = false;
    // Runs while the preview is open, and its return value becomes the result of preview: 1 if all
    // went well, -1 if the save action is not on a toolbar, -2 for a wrong page count, -3 if the
    // screen closed. QVERIFY cannot be used here, as it returns no value.
    ui.onScreen(QStringLiteral("REPORTPREVIEW"), [&](QDialog &dialog) {
        auto &screen = static_cast<ReportPreviewScreen &>(dialog);
        handled = true;
        auto *toolbar = screen.findChild<QToolBar *>();
        if (!toolbar || !toolbar->actions().contains(screen.saveAsPdfAction()))
            return -1;
        auto *preview = screen.findChild<QPrintPreviewWidget *>();
        // The preview widget knows its page count only once the pages have been generated, so they
        // are generated before it is asked.
        preview->updatePreview();
        if (preview->pageCount() != pages)
            return -2;

        // Saving uses up the chosen path. The print action after it finds the empty printer name
        // given to preview and uses up the expected message.
        screen.saveAsPdfAction()->trigger();
        // No printer set up: the printer message, and the preview stays open.
        screen.printAction()->trigger();
        return screen.isVisible() && screen.result() != QDialog::Accepted ? 1 : -3;
    });
    QCOMPARE(ReportPrinting::preview(ui, job, QString()), 1);
    // Shows that the handler ran at all, so that the result of 1 really comes from its checks.
    QVERIFY(handled);
    QVERIFY2(ui.allMessagesShown(), qPrintable(ui.pendingMessages().join(u'|')));
    // The path was chosen without an extension, so this also shows that saving added ".pdf" to it.
    QCOMPARE(pdfPageObjects(path + QStringLiteral(".pdf")), pages);
}

// Creates the application object before any test runs; fonts, printers and the preview dialog need
// one. The moc file is included after the class because a Q_OBJECT class declared in a source file
// has its generated code compiled with it.
QTEST_MAIN(TestReportWriter)
#include "tst_reportwriter.moc"
