/*
 * Checks that reports keep their text legible in whichever font is really printed: the family put
 * in place of the named one, the widths text is measured at, and the place of each line on the
 * page. Every test row starts from a fresh register with one ACME query sheet, and the layout
 * tests add to it or switch the font before a shared helper selects records and paginates them.
 * The pages are then examined as geometry, comparing measured text widths with line rectangles,
 * cell boxes and page margins. The font substitution is set through a static call, so it has to be
 * undone after each row.
 */
#include "printedreport.h"
#include "registerfixture.h"

#include "core/queries/querysheets.h"
#include "reports/companylists.h"
#include "reports/registerselection.h"
#include "reports/reportjob.h"
#include "reports/sheetprinting.h"
#include "reportwriter/reportfonts.h"
#include "reportwriter/reportmetrics.h"

#include <QFontInfo>
#include <QTest>

namespace {

// Slack for comparing page positions, in millimetres, the unit ReportMetrics::textWidth is checked
// against below.
constexpr qreal tolerance = 0.01;
// Serves both as the date in the fixture's values and as the selection date. From the ACME return
// date of 8 March it is seven calendar days but five weekdays on, which agrees with the "5 Days"
// expected in the sheet list.
const QDate asAt(2024, 3, 15);

QDate march(int day) {
    return QDate(2024, 3, day);
}

// Where the ink of a text line lies: its measured width placed by its alignment.
QRectF inkOf(const ReportElement &e) {
    const qreal width = ReportMetrics::textWidth(e.text, e.style);
    qreal left = e.rect.left();
    if (e.style.alignment & Qt::AlignRight)
        left = e.rect.right() - width;
    else if (e.style.alignment & Qt::AlignHCenter)
        left = e.rect.left() + (e.rect.width() - width) / 2;
    return QRectF(left, e.rect.top(), width, e.rect.height());
}

// The smallest box on the page around the top-left corner of a text line: its cell.
const ReportElement *cellOf(const ReportPage &page, const ReportElement &text) {
    // The corner is moved slightly inwards because QRectF::contains also accepts points on an
    // edge, and a corner on a shared border would match the neighbouring box too.
    const QPointF corner = text.rect.topLeft() + QPointF(0.05, 0.05);
    const ReportElement *cell = nullptr;
    for (const ReportElement &e : page.elements) {
        if (e.kind != ReportElement::Kind::Box || !e.rect.contains(corner))
            continue;
        // Boxes may be nested, so the smallest area wins; of two equal boxes the earlier one
        // stays. The result points into page.elements and is null when no box holds the corner.
        if (!cell || e.rect.width() * e.rect.height() < cell->rect.width() * cell->rect.height())
            cell = &e;
    }
    return cell;
}

// The text of each cell of the page: its lines from the top, joined by blanks.
QStringList cellTexts(const ReportPage &page) {
    // Parallel lists: lines[i] holds the text elements of cells[i], in order of first appearance.
    // Cells are told apart by address, so two boxes of the same size and place still count as two.
    QList<const ReportElement *> cells;
    QList<QList<const ReportElement *>> lines;
    for (const ReportElement &e : page.elements) {
        if (!e.isText() || e.text.isEmpty())
            continue;
        const ReportElement *cell = cellOf(page, e);
        if (!cell)
            continue;
        const qsizetype at = cells.indexOf(cell);
        if (at < 0) {
            cells << cell;
            lines << QList<const ReportElement *>{&e};
        } else {
            lines[at] << &e;
        }
    }
    QStringList texts;
    for (QList<const ReportElement *> &cellLines : lines) {
        // The stable sort keeps elements with the same top in page order, so pieces side by side
        // on one line are joined in the order they were emitted.
        std::stable_sort(cellLines.begin(), cellLines.end(),
                         [](auto *a, auto *b) { return a->rect.top() < b->rect.top(); });
        QStringList parts;
        for (const ReportElement *e : cellLines)
            parts << e->text;
        texts << parts.join(u' ').simplified();
    }
    return texts;
}

} // namespace

// Qt Test calls init and cleanup around each data row, so no row sees the companies or sheets
// another one added.
class TestReportFonts : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void printsMetricCompatibleFamilies_data();
    void printsMetricCompatibleFamilies();
    void wideFontKeepsCellsReadable_data();
    void wideFontKeepsCellsReadable();
    void keysStayWhole_data();
    void keysStayWhole();

private:
    PaginatedReport run(const QString &layout, const QString &madeby = {});

    std::unique_ptr<RegisterFixture> m_f;
    // Read by run() and not reset between rows, so a test has to set it before calling run().
    bool m_fullForm = false;
};

void TestReportFonts::init() {
    m_f = std::make_unique<RegisterFixture>();
    RegisterFixture &f = *m_f;
    f.addCompany(QStringLiteral("ACME"), QStringLiteral("ACM"), 0,
                 QStringLiteral("Acme Builders Ltd"));
    f.addCompany(QStringLiteral("BUILDCO"), QStringLiteral("BCO"), 0,
                 QStringLiteral("Buildco Services"));
    f.addCompany(QStringLiteral("ZED"), {}, 0, QStringLiteral("Zed Architects"));
    f.addTypeWithLabels(
        QStringLiteral("TQ"), QStringLiteral("Technical Query"), RegisterFixture::queryLabels(),
        {QStringLiteral("SDATERECD"), QStringLiteral("SRETNDATE"), QStringLiteral("SACTIONEE")});
    // The amounts are whole numbers of hundredths: 125000 is expected in print as 1250.00 and
    // 80000 as 800.00.
    f.addSheet("ACME", "TQ", "00001",
               {{"DATERECD", march(1)},
                {"ISSUDATE", march(1)},
                {"RETNDATE", march(8)},
                {"MCINO", "M-101"},
                {"DETAILS", "Fire stopping at grid line 4"},
                {"VALUEEST", qint64(125000)},
                {"VALUESTATU", "E"},
                {"COSTEST", qint64(80000)},
                {"COSTSTATUS", "S"}});
    const auto first = RegisterFixture::key("ACME", "TQ", "00001");
    f.addRecipient(first, "A", "BUILDCO");
    // ZED is the recipient expected with a star in the sheet list, as "BUILDCO *ZED".
    f.addRecipient(first, "A", "ZED", true, QStringLiteral("Checked on site"));
    f.addRecipient(first, " ", "BUILDCO");
    f.w->sv.date = asAt;
}

void TestReportFonts::cleanup() {
    // Also runs after a failed check has left the test early. If DejaVu Sans stayed in place, the
    // next wide font row would take its Arial width in the wrong font and its comparison would
    // fail.
    ReportFonts::setPrintedFamily(QStringLiteral("Arial"), QString());
    m_f.reset();
}

// A layout run as its screen runs it: the sheets of type TQ (or the one sheet of `madeby` for
// a sheet form), or every company.
PaginatedReport TestReportFonts::run(const QString &layout, const QString &madeby) {
    ReportContext context;
    // The context only borrows the fixture's values and database, so pagination has to finish
    // while m_f is alive; it does so before this method returns.
    context.values = &m_f->w->sv;
    context.database = &m_f->db();
    context.parameters.type = QStringLiteral("TQ");
    context.parameters.printed = march(16);
    context.parameters.fullForm = m_fullForm;
    if (layout.startsWith(u"COMP")) {
        context.records = CompanyLists::allCompanies(m_f->db());
    } else if (layout == u"PRNQSHEET" || layout == u"PRNINSTR") {
        // The sheet number is fixed at 00001, so the caller must have added that TQ sheet for
        // `madeby` beforehand. The other branches ignore `madeby`.
        context.records = SheetPrinting::reportRecords(
            m_f->db(), RegisterFixture::key(madeby, QStringLiteral("TQ"), QStringLiteral("00001")));
    } else {
        RegisterSelection::Criteria criteria;
        criteria.type = QStringLiteral("TQ");
        criteria.asAt = asAt;
        context.records = RegisterSelection::selectSheets(m_f->db(), criteria).records;
    }
    return ReportJob::named(layout, context).paginate();
}

void TestReportFonts::printsMetricCompatibleFamilies_data() {
    QTest::addColumn<QString>("named");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<QString>("printed");

    QTest::newRow("Arial") << "Arial" << false << false << "Liberation Sans";
    QTest::newRow("Arial bold") << "Arial" << true << false << "Liberation Sans";
    QTest::newRow("Arial italic") << "Arial" << false << true << "Liberation Sans";
    QTest::newRow("Arial bold italic") << "Arial" << true << true << "Liberation Sans";
    QTest::newRow("Times New Roman") << "Times New Roman" << false << false << "Liberation Serif";
    QTest::newRow("Courier New") << "Courier New" << false << false << "Liberation Mono";
}

void TestReportFonts::printsMetricCompatibleFamilies() {
    QFETCH(QString, named);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(QString, printed);

    ReportTextStyle style;
    // The wide font test measures with a default style and replaces Arial only, so it depends on
    // this default.
    QCOMPARE(style.family, QStringLiteral("Arial"));
    style.family = named;
    style = style.withBold(bold).withItalic(italic);
    QCOMPARE(ReportFonts::printedFamily(named), printed);
    // QFontInfo describes the font actually matched, whereas QFont would just repeat the request.
    // The row therefore fails on a machine where the Liberation family cannot be found.
    const QFontInfo info(style.font());
    QCOMPARE(info.family(), printed);
    QCOMPARE(info.bold(), bold);
    QCOMPARE(info.italic(), italic);
    // Measured in that font, at the resolution reports are measured at.
    QImage device(1, 1, QImage::Format_ARGB32);
    // The image exists only to give the metrics a resolution. Qt takes whole dots per metre: 1200
    // / 0.0254 is about 47244.09, set as 47244.
    device.setDotsPerMeterX(qRound(1200 / 0.0254));
    device.setDotsPerMeterY(qRound(1200 / 0.0254));
    QFont reference(printed);
    reference.setPointSizeF(style.pointSize);
    reference.setBold(bold);
    reference.setItalic(italic);
    // Hinting may round glyph advances to whole pixels, which would make the reference width
    // differ from an unhinted measurement.
    reference.setHintingPreference(QFont::PreferNoHinting);
    const qreal dots =
        QFontMetricsF(QFont(reference, &device)).horizontalAdvance(QStringLiteral("WATERMAN"));
    // Dots become millimetres and both sides are rounded to hundredths: an advance of 1200 dots is
    // 25.4 mm and compares as 2540.
    QCOMPARE(qRound(ReportMetrics::textWidth(QStringLiteral("WATERMAN"), style) * 100),
             qRound(dots * 25.4 / 1200 * 100));
}

void TestReportFonts::wideFontKeepsCellsReadable_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("full");
    QTest::addColumn<QStringList>("cells");

    // Expected cell texts, compared without their blanks. An entry listed twice, like "Sub-Con.
    // Assessment" further down, must be found in at least two cells of the first page.
    const QStringList sheetCells{
        "ACM00001", "ACME",        "01/03/2024", "08/03/2024", "Overdue from Actionee",
        "5 Days",   "BUILDCO *ZED"};
    QTest::newRow("PRNQSHT simple")
        << "PRNQSHT" << false
        << sheetCells + QStringList{"TQ No.", "Issued by Originator", "Due Back from Actionee"};
    QTest::newRow("PRNQSHT full") << "PRNQSHT" << true
                                  << sheetCells + QStringList{"M-101", "BUILDCO",
                                                              "Returned to Originator",
                                                              "Further Action By",
                                                              "No Return Date Specified"};
    const QStringList financial{"TQ No.", "Originator", "ACM00001", "ACME", "Overdue from Actionee",
                                "Totals"};
    QTest::newRow("PRNFININT") << "PRNFININT" << false
                               << financial +
                                      QStringList{
                                          "Estimated",           "1250.00", "Sub-Con. Assessment",
                                          "Sub-Con. Assessment", "800.00",  "Estimated Value",
                                          "Cost Agreed"};
    QTest::newRow("PRNFINEXT") << "PRNFINEXT" << false
                               << financial + QStringList{"Fire stopping at grid line 4",
                                                          "Sub-Con. Assessment",
                                                          "Sub-Con. Assessment", "800.00"};
    QTest::newRow("PRNFINVAL") << "PRNFINVAL" << false
                               << financial + QStringList{"Fire stopping at grid line 4",
                                                          "Estimated", "1250.00"};
}

void TestReportFonts::wideFontKeepsCellsReadable() {
    QFETCH(QString, layout);
    QFETCH(bool, full);
    QFETCH(QStringList, cells);

    // Arial printed in DejaVu Sans, which is wider.
    const qreal arialWidth =
        ReportMetrics::textWidth(QStringLiteral("Overdue from Actionee"), ReportTextStyle());
    // The switch has to come after the Arial width is taken and before the report is paginated,
    // since line breaks and positions depend on the measured widths.
    ReportFonts::setPrintedFamily(QStringLiteral("Arial"), QStringLiteral("DejaVu Sans"));
    QCOMPARE(QFontInfo(ReportTextStyle().font()).family(), QStringLiteral("DejaVu Sans"));
    // Shows that measuring follows the switch and that the text really is more than 5% wider;
    // otherwise the layout checks below would prove nothing about a wide font.
    QVERIFY(ReportMetrics::textWidth(QStringLiteral("Overdue from Actionee"), ReportTextStyle()) >
            arialWidth * 1.05);

    m_fullForm = full;
    const PaginatedReport report = run(layout);
    QVERIFY(report.pageCount() >= 1);
    for (const ReportPage &page : report.pages) {
        // Collected per page, because lines on different pages may share coordinates.
        QList<QRectF> inks;
        for (const ReportElement &e : page.elements) {
            if (!e.isText() || e.text.isEmpty())
                continue;
            // Each line within its width and across no page margin, and in its cell when it
            // has one.
            const QRectF ink = inkOf(e);
            QVERIFY2(ink.width() <= e.rect.width() + tolerance, qPrintable(e.text));
            // Only the left and right margins count here: the body is stretched by 100 upwards and
            // downwards so that text above or below it, such as a page heading, is accepted.
            QVERIFY2(page.bodyRect.adjusted(-0.01, -100, 0.01, 100).contains(ink),
                     qPrintable(e.text));
            if (const ReportElement *cell = cellOf(page, e)) {
                QVERIFY2(
                    cell->rect.adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(ink),
                    qPrintable(e.text));
            }
            // Never drawn over another line.
            const QRectF inner = ink.adjusted(tolerance, tolerance, -tolerance, -tolerance);
            for (const QRectF &other : std::as_const(inks))
                QVERIFY2(!inner.intersects(other), qPrintable(e.text));
            inks << inner;
        }
    }
    // The texts of the first row and the headings, each with every character in its cell (as
    // many times as listed); a word wider than its cell may go on in the line below.
    const auto letters = [](QString text) { return text.remove(u' '); };
    QStringList texts = cellTexts(report.pages.first());
    std::transform(texts.begin(), texts.end(), texts.begin(), letters);
    for (const QString &cell : cells) {
        QVERIFY2(texts.count(letters(cell)) >= cells.count(cell),
                 qPrintable(cell + QStringLiteral(" in ") + texts.join(u'|')));
    }
    // The keys whole on one line each.
    for (const QString &key : {QStringLiteral("ACM00001"), QStringLiteral("ACME")})
        QVERIFY2(Printed::find(report, key), qPrintable(key));
}

void TestReportFonts::keysStayWhole_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("full");
    QTest::addColumn<QString>("ref");
    QTest::addColumn<QString>("prefix");

    const QList<std::pair<QString, bool>> layouts = {
        {"PRNQSHT", false},   {"PRNQSHT", true},    {"PRNFININT", false},
        {"PRNFINEXT", false}, {"PRNFINVAL", false}, {"PRNQSHEET", false},
        {"PRNINSTR", false},  {"COMPANY", false},   {"COMPDETL", false}};
    // Eight capitals made up largely or wholly of W and M, among the widest letters in a
    // proportional font, put the most strain on a key column. With the nine layout entries above
    // this gives 18 rows.
    const QList<std::pair<QString, QString>> refs = {{"WATERMAN", "WAT"}, {"MWMWMWMW", "MWM"}};
    for (const auto &[layout, full] : layouts) {
        for (const auto &[ref, prefix] : refs) {
            QTest::addRow("%s%s %s", qPrintable(layout), full ? " full" : "", qPrintable(ref))
                << layout << full << ref << prefix;
        }
    }
}

void TestReportFonts::keysStayWhole() {
    QFETCH(QString, layout);
    QFETCH(bool, full);
    QFETCH(QString, ref);
    QFETCH(QString, prefix);

    m_f->addCompany(ref, prefix, 0, QStringLiteral("Wide Letters Partnership"));
    m_f->addSheet(ref, "TQ", "00001",
                  {{"DATERECD", march(4)},
                   {"RETNDATE", march(20)},
                   {"DETAILS", "Window head detail"},
                   {"VALUEEST", qint64(990000)},
                   {"VALUESTATU", "C"},
                   {"COSTEST", qint64(10000)},
                   {"COSTSTATUS", "E"}});
    const auto sheet = RegisterFixture::key(ref, "TQ", "00001");
    // The company is originator and recipient of its own sheet, so its wide key is also printed
    // where recipients are listed.
    m_f->addRecipient(sheet, "A", ref);
    m_f->addRecipient(sheet, "A", "ACME");
    m_f->addRecipient(sheet, " ", ref);
    m_fullForm = full;

    QStringList keys{ref};
    // Sheet keys are expected as prefix and number, such as WAT00001; the company lists print
    // companies and are checked for the reference alone.
    if (!layout.startsWith(u"COMP"))
        keys << prefix + QStringLiteral("00001");
    // In this list a recipient without a star is looked for with a blank in the star's place.
    if (layout == u"PRNQSHT")
        keys << QStringLiteral(" ") + ref;
    const PaginatedReport report = run(layout, ref);
    for (const QString &key : keys) {
        // The key whole in one line of text that holds nothing else, within its width.
        const ReportElement *e = Printed::find(report, key);
        QVERIFY2(e, qPrintable(key));
        QVERIFY2(ReportMetrics::textWidth(key, e->style) <= e->rect.width() + tolerance,
                 qPrintable(key));
        // No part of it carried to the line below.
        for (const ReportElement *text : Printed::bodyTexts(report)) {
            const ReportElement &next = *text;
            // A continuation line starts at the same left edge and has its top where the found
            // line ends.
            const bool below = qAbs(next.rect.left() - e->rect.left()) < tolerance &&
                               qAbs(next.rect.top() - e->rect.bottom()) < tolerance;
            // A tail such as "MAN" directly below WATERMAN would mean the key had been broken.
            // Empty lines are let through first because every string ends with the empty string.
            QVERIFY2(!below || next.text.isEmpty() || !key.endsWith(next.text),
                     qPrintable(key + QStringLiteral(" / ") + next.text));
        }
    }
}

// Creates the application object that Qt needs before fonts can be used, then runs the test slots.
// The moc output is included after it because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_MAIN(TestReportFonts)
#include "tst_reportfonts.moc"
