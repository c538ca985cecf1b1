/*
 * Drives the company screens against a small project database and checks the labels and lists they
 * produce, both as page elements and as PDF. Before each test init builds a new workplace with
 * four companies and registers a handler for the preview screen; cleanup destroys the workplace
 * again. When a test clicks a preview or list button, the handler copies the shown report to
 * m_report, saves it under a numbered file name and counts it, all before the click returns. The
 * tests then read m_report, m_lastPdf and m_previews, which describe the latest preview and not
 * the earlier ones.
 */
#include "uiworkplace.h"

#include "pdftools.h"
#include "reports/companylists.h"
#include "storage/tables.h"
#include "ui/companies/companylabelsscreen.h"
#include "ui/companies/companylistsscreen.h"
#include "ui/companies/companyscreen.h"
#include "ui/printing/reportpreviewscreen.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Positions are floating point sums such as 15.1 + 6 * 38.1, so they are compared within this
// distance and not for equality.
constexpr qreal tolerance = 0.01;

const TableDef &popnm() {
    return Schema::table(QStringLiteral("POPNM"));
}

// The keys are column names of POPNM. Columns left out of the map are not set, which is how the
// tests make companies with missing details.
void addCompany(Database &db, const QVariantMap &values) {
    Record r(popnm());
    for (auto it = values.begin(); it != values.end(); ++it)
        r.set(it.key(), it.value());
    Tables::insert(db, r);
}

// Checks the five-byte signature at the start of the file. A missing file cannot be opened and
// gives false.
bool isPdf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(5) == "%PDF-";
}

// For label elements the band index is the position on the sheet, 0 to 13. An empty label yields
// an empty list, so a caller using first() must know that the label was printed.
QList<ReportElement> labelElements(const ReportPage &page, int position) {
    QList<ReportElement> list;
    for (const ReportElement &e : page.elements) {
        if (e.origin == ReportElement::Origin::Label && e.bandIndex == position)
            list << e;
    }
    return list;
}

// The text runs of the body in print order, as "text@top".
const ReportElement *bodyText(const PaginatedReport &report, const QString &text, int *pageNo) {
    // Returns the first match in page order, then element order. The page number is optional and
    // stays untouched when nothing matches.
    for (const ReportPage &page : report.pages) {
        for (const ReportElement &e : page.elements) {
            if (e.isText() && e.origin == ReportElement::Origin::Body && e.text == text) {
                if (pageNo)
                    *pageNo = page.number;
                return &e;
            }
        }
    }
    return nullptr;
}

// The lines of the ACME label from top to bottom: contact, company name, five address lines and
// postcode. The detail test takes mid(2) of it to get the address without the two names.
const QStringList acmeLabel = {
    QStringLiteral("Jane Smith"), QStringLiteral("Acme Builders Ltd"),
    QStringLiteral("Unit 4"),     QStringLiteral("Riverside Industrial Estate"),
    QStringLiteral("Mill Lane"),  QStringLiteral("Northtown"),
    QStringLiteral("Westshire"),  QStringLiteral("NT1 4AB")};

} // namespace

// QTest runs init and cleanup around each test and each data row, so companies added by one test
// are gone before the next.
class TestCompanyReports : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void labelPositions_data();
    void labelPositions();
    void wholeSheetAndBack();
    void labelsWithoutCompany();
    void summaryReport();
    void detailReport();
    void printButtonLeadsToListsAndLabels();

private:
    // Handles every preview: keeps the pages shown and writes them to a PDF file.
    void capturePreviews();
    // The name depends on the preview count, so the count has to be raised before this is called;
    // the first file of a test is then preview1.pdf and a second preview does not overwrite it.
    QString pdfPath() const {
        return m_wp->root() + QStringLiteral("preview%1.pdf").arg(m_previews);
    }

    // The screens refer to this workplace's context. They are locals of the tests, so they are
    // gone before cleanup releases it.
    std::unique_ptr<UiWorkplace> m_wp;
    PaginatedReport m_report;
    QString m_lastPdf;
    int m_previews = 0;
};

void TestCompanyReports::init() {
    m_wp = std::make_unique<UiWorkplace>();
    m_wp->makeProjectDatabase(m_wp->dataFolder());
    m_wp->sv.project = QStringLiteral("P100");
    m_wp->sv.projtitle = QStringLiteral("Riverside Hospital Extension");
    m_wp->sv.printername = QString();
    Database &db = m_wp->context->project();
    // ACME has each field that the label and detail tests look up, including a contact, all five
    // address lines and the query settings.
    addCompany(db, {{"NAMEREF", "ACME"},
                    {"NAME", "Acme Builders Ltd"},
                    {"DESC", "Main Contractor"},
                    {"CONTACT", "Jane Smith"},
                    {"CONTPOS", "Project Manager"},
                    {"ADDRESS1", "Unit 4"},
                    {"ADDRESS2", "Riverside Industrial Estate"},
                    {"ADDRESS3", "Mill Lane"},
                    {"ADDRESS4", "Northtown"},
                    {"ADDRESS5", "Westshire"},
                    {"POSTCODE", "NT1 4AB"},
                    {"TFNO", "01234 567890"},
                    {"MOBNO", "07700 900123"},
                    {"EMAIL", "jane@acme.example"},
                    {"TQPREFIX", "ACM"},
                    {"TQRETND", qint64(7)}});
    // No contact and a single address line, so its label has three lines: name, address and
    // postcode.
    addCompany(db, {{"NAMEREF", "BUILDCO"},
                    {"NAME", "Buildco Services"},
                    {"DESC", "M&E Engineers"},
                    {"ADDRESS1", "2 High Street"},
                    {"POSTCODE", "ST2 9ZZ"},
                    {"FAXNO", "01234 000111"}});
    addCompany(db, {{"NAMEREF", "ZED"}, {"NAME", "Zed Architects"}});
    // The project's own record is a company row too. It raises the count to four and is listed
    // under "(this project)" instead of its reference.
    addCompany(db, {{"NAMEREF", projectOwnRef},
                    {"NAME", "Riverside Health Trust"},
                    {"ADDRESS1", "Hospital Road"}});
    // The same test object serves all tests, so results of the previous one are cleared. The
    // handler is registered anew because it belongs to the workplace just created.
    m_previews = 0;
    m_report = {};
    capturePreviews();
}

void TestCompanyReports::cleanup() {
    m_wp.reset();
}

// One registration serves repeated previews; the whole sheet test opens two. The cast relies on
// the screen name to tell the dialog's type, and the count goes up before pdfPath is called so
// that the file gets its own number.
void TestCompanyReports::capturePreviews() {
    m_wp->ui.onScreen(QStringLiteral("REPORTPREVIEW"), [this](QDialog &dialog) {
        auto &preview = static_cast<ReportPreviewScreen &>(dialog);
        ++m_previews;
        m_report = preview.currentReport();
        m_lastPdf = pdfPath();
        preview.saveAsPdf(m_lastPdf);
        return 0;
    });
}

void TestCompanyReports::labelPositions_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<QPointF>("topLeft");

    // Avery L7163: 15.1 mm from the top, 4.65 mm from the sides, 38.1 mm rows and 101.6 mm
    // between the left edges of the columns.
    for (int column = 0; column < 2; ++column) {
        // Fourteen rows of data. The right column starts at 4.65 + 101.6 = 106.25, and the last
        // row at 15.1 + 6 * 38.1 = 243.7, which with a 38.1 label ends at 281.8 and leaves 15.2 of
        // the 297 mm page.
        for (int row = 0; row < 7; ++row) {
            QTest::addRow("%s row %d", column == 0 ? "left" : "right", row + 1)
                << column << row << QPointF(column == 0 ? 4.65 : 106.25, 15.1 + row * 38.1);
        }
    }
}

void TestCompanyReports::labelPositions() {
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(QPointF, topLeft);

    // The reference is passed padded to eight characters; the label still prints the company's
    // details.
    CompanyLabelsScreen screen(*m_wp->context, {QStringLiteral("ACME    ")});
    screen.show();
    QVERIFY(screen.selectedLabelsOption()->isChecked());
    // The box of the position sits in its column and row of the sheet picture.
    const int position = CompanyLists::labelPosition(column, row);
    QCheckBox *box = screen.positionBox(position);
    QWidget *sheet = screen.findChild<QWidget *>(QStringLiteral("sheet"));
    // Mapped into the sheet picture's coordinates, because the box's own position is relative to
    // its direct parent.
    const QPoint centre = box->mapTo(sheet, box->rect().center());
    QCOMPARE(centre.x() < sheet->width() / 2, column == 0);
    // Integer division turns the height into a row from 0 to 6: in a picture 700 high, a centre at
    // 250 gives 1750 / 700 = 2. Multiplying first matters, since 250 / 700 would already be 0.
    QCOMPARE(centre.y() * 7 / sheet->height(), row);
    for (QCheckBox *b : screen.findChildren<QCheckBox *>())
        QVERIFY(!b->isChecked() && b->isEnabled());

    // One ticked box means one filled label; the other thirteen print nothing, so the page's only
    // band index is this position.
    box->click();
    QTest::mouseClick(screen.previewButton(), Qt::LeftButton);
    QCOMPARE(m_previews, 1);
    QCOMPARE(m_report.pageCount(), 1);
    QCOMPARE(int(m_report.paper.id()), int(QPageSize::A4));
    const ReportPage &page = m_report.pages.first();
    QCOMPARE(page.bandIndexes(), QList<int>{position});
    const QRectF cell = page.labelRects.at(position);
    // Columns are 101.6 apart and labels 99.1 wide, so a gap of 2.5 lies between them, while the
    // rows of 38.1 touch each other.
    QVERIFY(qAbs(cell.left() - topLeft.x()) < tolerance);
    QVERIFY(qAbs(cell.top() - topLeft.y()) < tolerance);
    QVERIFY(qAbs(cell.width() - 99.1) < tolerance && qAbs(cell.height() - 38.1) < tolerance);

    // Every line of the address, inside the label, top line at the label's inner corner.
    QCOMPARE(page.texts(), acmeLabel);
    const QList<ReportElement> elements = labelElements(page, position);
    // The text starts 4 inside the label on both axes, the same margin that the loop below
    // requires on all four sides.
    QVERIFY(qAbs(elements.first().rect.left() - (topLeft.x() + 4)) < tolerance);
    QVERIFY(qAbs(elements.first().rect.top() - (topLeft.y() + 4)) < tolerance);
    for (const ReportElement &e : elements)
        QVERIFY2(cell.adjusted(4, 4, -4, -4).contains(e.rect), qPrintable(e.text));
    QVERIFY(page.findText(QStringLiteral("Acme"))->style.bold);
    QVERIFY(isPdf(m_lastPdf));
}

void TestCompanyReports::wholeSheetAndBack() {
    CompanyLabelsScreen screen(*m_wp->context, {QStringLiteral("BUILDCO ")});
    screen.show();
    // Ticked beforehand to show that the whole sheet option overrides a single choice, and that
    // going back clears this box as well.
    screen.positionBox(3)->click();
    screen.wholeSheetOption()->click();
    for (int p = 0; p < 14; ++p)
        QVERIFY(screen.positionBox(p)->isChecked() && !screen.positionBox(p)->isEnabled());

    QTest::mouseClick(screen.previewButton(), Qt::LeftButton);
    QCOMPARE(m_report.pageCount(), 1);
    const ReportPage &whole = m_report.pages.first();
    for (int p = 0; p < 14; ++p) {
        // Blank contact and address fields leave no gap: BUILDCO prints three lines, with its
        // postcode at index 2.
        const QList<ReportElement> elements = labelElements(whole, p);
        QCOMPARE(elements.size(), 3);
        QCOMPARE(elements.at(0).text, QStringLiteral("Buildco Services"));
        QCOMPARE(elements.at(2).text, QStringLiteral("ST2 9ZZ"));
        QVERIFY(whole.labelRects.at(p).contains(elements.at(2).rect));
    }
    // The PDF shows the same labels (read where poppler-utils are installed).
    if (!popplerTool(QStringLiteral("pdftotext")).isEmpty())
        QCOMPARE(pdfText(m_lastPdf).count(QStringLiteral("Buildco Services")), 14);

    // Back to chosen labels: every box cleared and free; none ticked gives 14 empty labels.
    screen.selectedLabelsOption()->click();
    for (int p = 0; p < 14; ++p)
        QVERIFY(!screen.positionBox(p)->isChecked() && screen.positionBox(p)->isEnabled());
    QTest::mouseClick(screen.previewButton(), Qt::LeftButton);
    QCOMPARE(m_previews, 2);
    QCOMPARE(m_report.pageCount(), 1);
    QVERIFY(m_report.pages.first().texts().isEmpty());
    QCOMPARE(m_report.pages.first().labelRects.size(), 14);

    // The label table: exactly 14 records with the fields of POPNM.
    const QList<Record> records = screen.labelRecords();
    QCOMPARE(records.size(), 14);
    // No box is ticked at this point, so this shows that blank labels are complete records too.
    for (const Record &r : records)
        QCOMPARE(r.values().size(), qsizetype(popnm().fields.size()));

    QTest::keyClick(&screen, Qt::Key_Escape);
    QVERIFY(!screen.isVisible());
}

void TestCompanyReports::labelsWithoutCompany() {
    // Neither the shared values nor the constructor call names a company. A whole sheet then still
    // gives one page, but without any text.
    m_wp->sv.nameref = QString();
    CompanyLabelsScreen screen(*m_wp->context);
    screen.show();
    screen.wholeSheetOption()->click();
    QTest::mouseClick(screen.previewButton(), Qt::LeftButton);
    QCOMPARE(m_report.pageCount(), 1);
    QVERIFY(m_report.pages.first().texts().isEmpty());
}

void TestCompanyReports::summaryReport() {
    Database &db = m_wp->context->project();
    // Adds SUB000 to SUB079, enough to fill more than one page. With the four companies of init
    // that makes the 84 in the closing line.
    for (int i = 0; i < 80; ++i) {
        addCompany(db, {{"NAMEREF", QStringLiteral("SUB%1").arg(i, 3, 10, QChar(u'0'))},
                        {"NAME", QStringLiteral("Subcontractor %1").arg(i)},
                        {"TFNO", QStringLiteral("0800 %1").arg(i)}});
    }
    CompanyListsScreen screen(*m_wp->context, {QStringLiteral("BUILDCO ")});
    screen.show();
    QTest::mouseClick(screen.summaryButton(), Qt::LeftButton);
    QCOMPARE(m_previews, 1);
    QCOMPARE(m_report.title, QStringLiteral("Companies & Individuals - Summary"));
    QVERIFY(m_report.pageCount() >= 2);

    // Every page carries the heading and "Page x of y".
    for (const ReportPage &page : m_report.pages) {
        QVERIFY(page.findText(QStringLiteral("Riverside Hospital Extension")));
        QVERIFY(page.findText(QStringLiteral("Companies & Individuals - Summary")));
        QVERIFY(page.findText(
            QStringLiteral("Page %1 of %2").arg(page.number).arg(m_report.pageCount())));
    }
    // One row per company in reference order, the project's own record last (byte order) and
    // shown as the project's; each row's cells side by side.
    const QStringList order = {"ACME", "BUILDCO", "SUB000", "SUB079", "ZED", "(this project)"};
    // Each reference has to be on a later page than the one before or lower on the same page. Page
    // 1 is greater than the starting 0, so ACME passes whatever its top is.
    int lastPage = 0;
    qreal lastTop = -1;
    for (const QString &ref : order) {
        int pageNo = 0;
        const ReportElement *cell = bodyText(m_report, ref, &pageNo);
        QVERIFY2(cell, qPrintable(ref));
        QVERIFY(pageNo > lastPage || (pageNo == lastPage && cell->rect.top() > lastTop));
        lastPage = pageNo;
        lastTop = cell->rect.top();
    }
    const ReportElement *acme = bodyText(m_report, QStringLiteral("ACME"), nullptr);
    // The other cells of the ACME row must share its top and lie to the right of the reference.
    for (const QString &text :
         {QStringLiteral("Acme Builders Ltd"), QStringLiteral("Main Contractor"),
          QStringLiteral("Jane Smith"), QStringLiteral("01234 567890")}) {
        const ReportElement *e = bodyText(m_report, text, nullptr);
        QVERIFY2(e, qPrintable(text));
        QVERIFY(qAbs(e->rect.top() - acme->rect.top()) < tolerance);
        QVERIFY(e->rect.left() > acme->rect.left());
    }
    QVERIFY(bodyText(m_report, QStringLiteral("Riverside Health Trust"), nullptr));
    QVERIFY(bodyText(m_report, QStringLiteral("84 companies"), nullptr));
    QVERIFY(!bodyText(m_report, QStringLiteral("________"), nullptr));

    QVERIFY(isPdf(m_lastPdf));
    // QSKIP leaves the test function, so the checks that work without pdftotext have to stand
    // above it.
    if (popplerTool(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed: the PDF text is not checked");
    const QString text = pdfText(m_lastPdf);
    QVERIFY2(text.contains(QStringLiteral("Subcontractor 79")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Page 1 of %1").arg(m_report.pageCount())),
             qPrintable(text));
}

void TestCompanyReports::detailReport() {
    // Opened on ZED, yet the report covers all four companies: the reference given to the screen
    // does not narrow the list.
    CompanyListsScreen screen(*m_wp->context, {QStringLiteral("ZED     ")});
    screen.show();
    QTest::mouseClick(screen.detailButton(), Qt::LeftButton);
    QCOMPARE(m_report.title, QStringLiteral("Companies & Individuals - Detail"));
    QCOMPARE(m_report.pageCount(), 1);
    const ReportPage &page = m_report.pages.first();
    QVERIFY(page.findText(QStringLiteral("Companies & Individuals - Detail")));

    // Each company's block: its address down the left, its details beside their captions.
    const ReportElement *name = bodyText(m_report, QStringLiteral("Acme Builders Ltd"), nullptr);
    QVERIFY(name && name->style.bold);
    qreal y = name->rect.top();
    // The address lines follow each other downwards from the bold name, all at the name's left
    // edge.
    for (const QString &line : acmeLabel.mid(2)) {
        const ReportElement *e = bodyText(m_report, line, nullptr);
        QVERIFY2(e && e->rect.top() > y, qPrintable(line));
        QVERIFY(qAbs(e->rect.left() - name->rect.left()) < tolerance);
        y = e->rect.top();
    }
    const QList<QPair<QString, QString>> details = {
        {"Contact", "Jane Smith"},  {"Position", "Project Manager"}, {"Telephone", "01234 567890"},
        {"Mobile", "07700 900123"}, {"E-mail", "jane@acme.example"}, {"Query Prefix", "ACM"},
        {"Response Days", "7"}};
    // The next block in the report. A value found above it belongs to ACME and not to a later
    // company.
    const ReportElement *buildco = bodyText(m_report, QStringLiteral("BUILDCO"), nullptr);
    for (const auto &[caption, value] : details) {
        const ReportElement *v = bodyText(m_report, value, nullptr);
        QVERIFY2(v && v->rect.bottom() < buildco->rect.top(), qPrintable(value));
        // Captions can recur in the blocks of other companies, so it is enough that one run with
        // this text ends left of the value on the same line.
        bool captioned = false;
        for (const ReportElement &e : page.elements) {
            captioned |= e.text == caption && qAbs(e.rect.top() - v->rect.top()) < tolerance &&
                         e.rect.right() <= v->rect.left() + tolerance;
        }
        QVERIFY2(captioned, qPrintable(caption));
    }
    // Blank details are left out.
    QVERIFY(!bodyText(m_report, QStringLiteral("Mobile 2"), nullptr));
    QVERIFY(bodyText(m_report, QStringLiteral("01234 000111"), nullptr));
    QVERIFY(bodyText(m_report, QStringLiteral("(this project)"), nullptr));
    QVERIFY(bodyText(m_report, QStringLiteral("Hospital Road"), nullptr));
    QVERIFY(bodyText(m_report, QStringLiteral("4 companies"), nullptr));
    if (popplerTool(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed: the PDF text is not checked");
    const QString text = pdfText(m_lastPdf);
    QVERIFY2(text.contains(QStringLiteral("Riverside Industrial Estate")), qPrintable(text));
}

void TestCompanyReports::printButtonLeadsToListsAndLabels() {
    CompanyScreen companies(*m_wp->context);
    companies.show();
    QVERIFY(companies.positionOn(QStringLiteral("BUILDCO")));

    QString printRef;
    QString labelRef;
    // The handlers are registered before the button is clicked, because the screens open and close
    // inside that click. The nested clicks open a preview and the label screen in turn, and the
    // Escape lets the outer click return.
    m_wp->ui.onScreen(QStringLiteral("PRNCOMP"), [&](QDialog &dialog) {
        auto &screen = static_cast<CompanyListsScreen &>(dialog);
        printRef = screen.companyReference();
        QTest::mouseClick(screen.summaryButton(), Qt::LeftButton);
        QTest::mouseClick(screen.labelButton(), Qt::LeftButton);
        QTest::keyClick(&screen, Qt::Key_Escape);
        return 0;
    });
    m_wp->ui.onScreen(QStringLiteral("LABELS"), [&](QDialog &dialog) {
        auto &screen = static_cast<CompanyLabelsScreen &>(dialog);
        labelRef = screen.companyReference();
        screen.positionBox(13)->click();
        QTest::mouseClick(screen.previewButton(), Qt::LeftButton);
        screen.exitButton()->click();
        return 0;
    });
    // The button shows an icon and no text, so it is found by its object name.
    QToolButton *print = companies.findChild<QToolButton *>(QStringLiteral("printButton"));
    QVERIFY(print && print->text().isEmpty() && !print->icon().isNull());
    QTest::mouseClick(print, Qt::LeftButton);

    // The order proves the nesting: the list screen opens its preview first, then the label screen
    // opens its own.
    QCOMPARE(m_wp->ui.screensOpened,
             (QStringList{"PRNCOMP", "REPORTPREVIEW", "LABELS", "REPORTPREVIEW"}));
    QCOMPARE(printRef.trimmed(), QStringLiteral("BUILDCO"));
    QCOMPARE(labelRef.trimmed(), QStringLiteral("BUILDCO"));
    // The label of the bottom right position only.
    QCOMPARE(m_report.pages.first().bandIndexes(), QList<int>{13});
    // The label preview came last, so m_report holds the label sheet and no longer the summary.
    QCOMPARE(m_report.pages.first().texts().first(), QStringLiteral("Buildco Services"));
    // The list stays on the company it was on.
    QCOMPARE(companies.currentReference().trimmed(), QStringLiteral("BUILDCO"));
}

QTEST_MAIN(TestCompanyReports)
#include "tst_companyreports.moc"
