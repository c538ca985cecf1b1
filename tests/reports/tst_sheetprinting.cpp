/*
 * Checks the choice of print layout for a query sheet and the two printed forms, against a small
 * register that init() builds anew. Some tests call run(), which paginates a named layout without
 * a screen, and check texts and their positions. Others click buttons on the register screen;
 * there the handlers for the dialogs must be registered before the click, and capturePreviews()
 * copies the previewed report into m_report. The labels, dates and recipients entered in init()
 * decide the captions and counts expected by the form tests, so a change there must be carried
 * through to them.
 */
#include "printedreport.h"
#include "registerfixture.h"
#include "uiworkplace.h"

#include "reports/reportjob.h"
#include "reports/sheetprinting.h"
#include "testfiles.h"
#include "ui/framework/captions.h"
#include "ui/printing/reportpreviewscreen.h"
#include "ui/queries/querysheetsscreen.h"
#include "ui/reports/registerreportscreen.h"
#include "ui/reports/sheetlayoutscreen.h"
#include "ui/widgets/referencecombobox.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using SheetPrinting::Choice;

namespace {

// Keeps the fixture's dates in one month: march(8) is the 08/03/2024 that the form test looks for.
QDate march(int day) {
    return QDate(2024, 3, day);
}

// Compares the whole text of an element, so "Further Action By" does not count as "Action By". The
// bool of the comparison adds 0 or 1.
int countOf(const PaginatedReport &report, const QString &text) {
    int n = 0;
    for (const ReportElement *e : Printed::bodyTexts(report))
        n += e->text == text;
    return n;
}

// The value printed under a caption in the same box: the first text below it that starts at
// the same left edge.
const ReportElement *under(const PaginatedReport &report, const ReportElement *caption) {
    // Stays null when nothing lies beneath the caption. Otherwise it points into report, so the
    // result must not be used after report is gone.
    const ReportElement *best = nullptr;
    for (const ReportPage &page : report.pages) {
        for (const ReportElement &e : page.elements) {
            // The caption has the right left edge itself and drops out only through the last
            // condition, as its top is not below its own top. Left edges are floating-point
            // numbers, hence the tolerance of 0.01.
            if (!e.isText() || e.origin != ReportElement::Origin::Body ||
                qAbs(e.rect.left() - caption->rect.left()) > 0.01 ||
                e.rect.top() <= caption->rect.top())
                continue;
            // The smallest top wins, so with several boxes stacked in one column the value nearest
            // to the caption is returned and not that of a lower box.
            if (!best || e.rect.top() < best->rect.top())
                best = &e;
        }
    }
    return best;
}

} // namespace

class TestSheetPrinting : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after every test function, and for a data-driven
    // test around every row.
    void init();
    void cleanup();

    void reportsWithoutTemplates();
    // Qt Test pairs this with documentsWithTemplates() by the _data suffix, so the two must be
    // renamed together.
    void documentsWithTemplates_data();
    void documentsWithTemplates();
    void proposalFollowsTheFurtherLabel();
    void queryResponseForm();
    void instructionForm();
    void unlabelledFieldsLeftOut();
    void printSheetFromTheRegister();
    void documentFromTheRegister();
    void reportsButtonOpensTheRegisterReport();

private:
    // Gives a report straight from the layout name and the sheet's records, for tests that need no
    // screen.
    PaginatedReport run(const QString &layout, const QuerySheets::SheetKey &key);
    void capturePreviews();

    std::unique_ptr<RegisterFixture> m_f;
    // Copy of the report shown last in a preview; filled only after capturePreviews() has been
    // called and a preview has opened.
    PaginatedReport m_report;
    int m_previews = 0;
    // The fully filled sheet: it has recipients in both stages and a further-action text, so what
    // is absent from a form made of it was left out by the form.
    const QuerySheets::SheetKey m_tq1 = RegisterFixture::key("ACME", "TQ", "00001");
};

void TestSheetPrinting::init() {
    // The tests reach the scripted screens and the context through the workplace, hence a
    // UiWorkplace handed to the fixture.
    m_f = std::make_unique<RegisterFixture>(std::make_unique<UiWorkplace>());
    RegisterFixture &f = *m_f;
    f.nameProject(QStringLiteral("P100"), QStringLiteral("Riverside Hospital Extension"));
    // ACM is the short form that appears before the sheet number in print: sheet 00001 of ACME
    // becomes ACM00001. The full name shows up in the originator box.
    f.addCompany(QStringLiteral("ACME"), QStringLiteral("ACM"), 0,
                 QStringLiteral("Acme Builders Ltd"));
    f.addCompany(QStringLiteral("BUILDCO"), {}, 0, QStringLiteral("Buildco Services"));
    f.addCompany(QStringLiteral("ZED"), {}, 0, QStringLiteral("Zed Architects"));
    f.addCompany(projectOwnRef, {}, 0, QStringLiteral("Riverside Health Trust"));
    // TQ keeps the standard labels and gets two narratives of its own, one for each stage, so the
    // form test can tell which stage printed which.
    QMap<QString, QString> labels = RegisterFixture::queryLabels();
    labels[QStringLiteral("ACTPRENAR")] = QStringLiteral("Please respond within five days.");
    labels[QStringLiteral("FURPRENAR")] = QStringLiteral("Further action is asked as follows.");
    f.addTypeWithLabels(QStringLiteral("TQ"), QStringLiteral("Technical Query"), labels);
    QMap<QString, QString> instruction = RegisterFixture::queryLabels();
    // An empty label switches a field off. SI therefore has no further-action stage, no return
    // date to the originator and no MCI number, which proposalFollowsTheFurtherLabel() and
    // unlabelledFieldsLeftOut() rely on.
    instruction[QStringLiteral("FURTHER")] = QString();
    instruction[QStringLiteral("RETURNDATE")] = QString();
    instruction[QStringLiteral("MCINO")] = QString();
    instruction[QStringLiteral("QUERYNO")] = QStringLiteral("SI No.");
    f.addTypeWithLabels(QStringLiteral("SI"), QStringLiteral("Site Instruction"), instruction);

    using F = QMap<QString, QVariant>;
    // Every date is a different day, so a value printed in the wrong box is noticed: DATERECD on
    // the 1st belongs under "Issued by Originator", RETURNDATE on the 20th under "Returned to
    // Originator".
    f.addSheetPlainText("ACME", "TQ", "00001",
                        F{{"DATERECD", march(1)},
                          {"ISSUDATE", march(4)},
                          {"RETNDATE", march(8)},
                          {"RETEDATE", march(12)},
                          {"RETURNDATE", march(20)},
                          {"MCINO", "M-101"},
                          {"DETAILS", "Fire stopping at grid line 4.\nPlease confirm the rating."},
                          {"FURTHER", "Update the fire strategy drawing"}});
    // "A" puts a recipient in the first stage and a blank in the further stage. ZED is in both,
    // with a comment only in the second, so "Strategy to follow" proves that the further table was
    // printed. BUILDCO alone is marked as dealt with, which gives the single "Yes" on the form.
    f.addRecipientPlainText(m_tq1, "A", "BUILDCO", true, QStringLiteral("Agreed, see sketch SK-1"));
    f.addRecipientPlainText(m_tq1, "A", "ZED");
    f.addRecipientPlainText(m_tq1, " ", "ZED", false, QStringLiteral("Strategy to follow"));
    // FURTHER is filled although SI has no label for it. The text must stay off the paper because
    // of the label and not because it is empty. The sheet has no recipients.
    f.addSheetPlainText("ACME", "SI", "00001",
                        F{{"DATERECD", march(2)},
                          {"RETNDATE", march(5)},
                          {"DETAILS", "Move the door D12"},
                          {"FURTHER", "Never printed"}});
    // A fixed date keeps the expected status line, "Status as at 16/03/2024", independent of the
    // day the tests run.
    f.w->sv.date = march(16);
    // One test object serves all the test functions, so counts and reports of an earlier test
    // would otherwise remain.
    m_previews = 0;
    m_report = {};
}

void TestSheetPrinting::cleanup() {
    // Also runs after a failed check, so the fixture is gone before the next init() builds
    // another.
    m_f.reset();
}

PaginatedReport TestSheetPrinting::run(const QString &layout, const QuerySheets::SheetKey &key) {
    ReportContext context;
    // The context holds pointers to the fixture's values and database, so the report must be
    // paginated while m_f is alive. The finished report is returned by value.
    context.values = &m_f->w->sv;
    context.database = &m_f->db();
    context.records = SheetPrinting::reportRecords(m_f->db(), key);
    // The print date is given separately from the program date in sv; both are the 16th here.
    context.parameters.printed = march(16);
    return ReportJob::named(layout, context).paginate();
}

void TestSheetPrinting::capturePreviews() {
    // One registration answers several previews, as printSheetFromTheRegister() shows by counting
    // two. The cast relies on the name REPORTPREVIEW standing for a ReportPreviewScreen. The
    // report is copied because the dialog is gone by the time the test looks at it.
    m_f->w->ui.onScreen(QStringLiteral("REPORTPREVIEW"), [this](QDialog &dialog) {
        ++m_previews;
        m_report = static_cast<ReportPreviewScreen &>(dialog).currentReport();
        return 0;
    });
}

void TestSheetPrinting::reportsWithoutTemplates() {
    m_f->w->sv.usetqtemplates = false;
    // The proposal is a document choice although only the report buttons are shown in this mode.
    // No visible button matches it, so neither may carry the mark, which the empty style sheets
    // below confirm.
    SheetLayoutScreen screen(*m_f->w->context, {int(Choice::DocumentQuery)});
    screen.show();
    QCOMPARE(screen.windowTitle(), QStringLiteral("Select Print Layout"));
    QCOMPARE(screen.reportHeading()->text(), QStringLiteral("Basic 'Printer' Outputs :"));
    // isVisible() is true only once the window itself is shown, so this needs the show() above.
    QVERIFY(screen.reportHeading()->isVisible() && screen.documentHeading()->isHidden());
    // Qt reads an ampersand in a button text as a shortcut mark, so this caption is compared in
    // its plain form.
    QCOMPARE(Captions::plain(screen.button(Choice::ReportQuery)->text()),
             QStringLiteral("Query & Response Layout"));
    QCOMPARE(screen.button(Choice::ReportInstruction)->text(),
             QStringLiteral("Instruction Layout"));
    for (Choice c : {Choice::ReportQuery, Choice::ReportInstruction}) {
        QVERIFY(screen.button(c)->isVisible());
        QVERIFY(screen.button(c)->styleSheet().isEmpty());
    }
    for (Choice c : {Choice::DocumentQuery, Choice::DocumentInstruction})
        QVERIFY(screen.button(c)->isHidden());
    QLabel *nothing = screen.findChild<QLabel *>(QStringLiteral("closeText"));
    QVERIFY(nothing && nothing->text() == QStringLiteral("Don't Print Anything"));
    // The text must stand beside the close button: their vertical centres may differ by less than
    // the button's height.
    QVERIFY(qAbs(nothing->geometry().center().y() - screen.closeButton()->geometry().center().y()) <
            screen.closeButton()->height());

    // A click on a layout button ends the dialog with the number of the choice as its result.
    screen.button(Choice::ReportInstruction)->click();
    QCOMPARE(screen.result(), int(Choice::ReportInstruction));
}

void TestSheetPrinting::documentsWithTemplates_data() {
    // The number is used twice, as the proposal passed to the screen and as the button expected to
    // be marked.
    QTest::addColumn<int>("proposal");
    QTest::addRow("query") << int(Choice::DocumentQuery);
    QTest::addRow("instruction") << int(Choice::DocumentInstruction);
}

void TestSheetPrinting::documentsWithTemplates() {
    QFETCH(int, proposal);
    m_f->w->sv.usetqtemplates = true;
    SheetLayoutScreen screen(*m_f->w->context, {proposal});
    screen.show();
    screen.activateWindow();
    // A widget has the keyboard focus only in an active window, so without this wait the
    // hasFocus() checks below could fail at random.
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    QCOMPARE(screen.documentHeading()->text(), QStringLiteral("MS Word Versions:"));
    QVERIFY(screen.documentHeading()->isVisible() && screen.reportHeading()->isHidden());
    for (Choice c : {Choice::ReportQuery, Choice::ReportInstruction})
        QVERIFY(screen.button(c)->isHidden());
    for (Choice c : {Choice::DocumentQuery, Choice::DocumentInstruction}) {
        QPushButton *b = screen.button(c);
        QVERIFY(b->isVisible());
        // Both the blue mark and the focus must follow the proposal: in the "query" row
        // DocumentQuery has them and DocumentInstruction has neither.
        const bool proposed = int(c) == proposal;
        QCOMPARE(b->styleSheet().contains(QStringLiteral("rgb(0,0,255)")), proposed);
        QCOMPARE(b->hasFocus(), proposed);
    }
    // The close button (Escape) chooses nothing.
    QTest::keyClick(&screen, Qt::Key_Escape);
    QVERIFY(!screen.isVisible());
    QCOMPARE(screen.result(), int(Choice::None));
}

void TestSheetPrinting::proposalFollowsTheFurtherLabel() {
    // TQ has a label for further action, SI has an empty one. The SI sheet does hold a
    // further-action text, so the text alone does not lead to the query form.
    QCOMPARE(SheetPrinting::proposal(m_f->db(), m_tq1), Choice::DocumentQuery);
    QCOMPARE(SheetPrinting::proposal(m_f->db(), RegisterFixture::key("ACME", "SI", "00001")),
             Choice::DocumentInstruction);
    QCOMPARE(SheetPrinting::layoutName(Choice::ReportQuery), QStringLiteral("PRNQSHEET"));
    QCOMPARE(SheetPrinting::layoutName(Choice::ReportInstruction), QStringLiteral("PRNINSTR"));
    // ZED is a known company but has raised no sheet. A key without a sheet gives no records.
    QVERIFY(SheetPrinting::reportRecords(m_f->db(), RegisterFixture::key("ZED", "TQ", "00001"))
                .isEmpty());
}

void TestSheetPrinting::queryResponseForm() {
    // The checks go down the form from top to bottom; each block is compared with the one found
    // before it, so the order of the blocks is tested along with their texts.
    const PaginatedReport report = run(QStringLiteral("PRNQSHEET"), m_tq1);
    QCOMPARE(report.title, QStringLiteral("Technical Query ACM00001"));
    QCOMPARE(report.orientation, QPageLayout::Portrait);
    // The heading texts are looked for on the first page only, while Printed::find() takes the
    // whole report. The page total comes from the report, so the test does not depend on how many
    // pages the form fills.
    const ReportPage &first = report.pages.first();
    for (const QString &text :
         {QStringLiteral("Technical Query"), QStringLiteral("Riverside Hospital Extension"),
          QStringLiteral("ACM00001"), QStringLiteral("Printed 16/03/2024"),
          QStringLiteral("Page 1 of %1").arg(report.pageCount())})
        QVERIFY2(first.findText(text), qPrintable(text));

    // Each field in its box: the type's label, the value under it.
    const QList<std::pair<QString, QString>> fields = {{"Originator", "ACME - Acme Builders Ltd"},
                                                       {"TQ No.", "ACM00001"},
                                                       {"MCI No.", "M-101"},
                                                       {"Issued by Originator", "01/03/2024"},
                                                       {"Issued to Actionee", "04/03/2024"},
                                                       {"Due Back from Actionee", "08/03/2024"},
                                                       {"Returned from Actionee", "12/03/2024"},
                                                       {"Returned to Originator", "20/03/2024"}};
    const ReportElement *previous = nullptr;
    for (const auto &[caption, value] : fields) {
        const ReportElement *c = Printed::find(report, caption);
        QVERIFY2(c, qPrintable(caption));
        const ReportElement *v = under(report, c);
        QVERIFY2(v && v->text == value, qPrintable(caption));
        // Boxes on one line must follow in the order of the list. When a caption starts a new line
        // there is nothing to compare, and the check resumes with the next one.
        if (previous && Printed::onOneLine(previous, c))
            QVERIFY(c->rect.left() > previous->rect.left());
        previous = c;
    }
    QVERIFY(Printed::find(report,
                          QStringLiteral("Status as at 16/03/2024: "
                                         "Overdue Return to Orig."),
                          true));

    // The query, the narrative and the actionees with names, dealt-with marks and comments.
    const ReportElement *details = Printed::find(report, QStringLiteral("Details of Query"));
    const ReportElement *text =
        Printed::find(report, QStringLiteral("Fire stopping at grid line 4."));
    QVERIFY(details && details->style.bold && text && text->rect.top() > details->rect.top());
    // The line break inside DETAILS must give two separate texts, the second lower than the first.
    const ReportElement *second =
        Printed::find(report, QStringLiteral("Please confirm the rating."));
    QVERIFY(second && second->rect.top() > text->rect.top());
    const ReportElement *narrative =
        Printed::find(report, QStringLiteral("Please respond within five days."));
    QVERIFY(narrative && narrative->style.italic && narrative->rect.top() > second->rect.top());
    const ReportElement *action = Printed::find(report, QStringLiteral("Action By"));
    QVERIFY(action && action->rect.top() > narrative->rect.top());
    const ReportElement *buildco = Printed::find(report, QStringLiteral("BUILDCO"));
    QVERIFY(buildco && buildco->rect.top() > action->rect.top());
    // The company name, the mark and the comment must be in the same table row as the reference
    // and to the right of it.
    for (const QString &cell : {QStringLiteral("Buildco Services"), QStringLiteral("Yes"),
                                QStringLiteral("Agreed, see sketch SK-1")}) {
        const ReportElement *e = Printed::find(report, cell);
        QVERIFY2(Printed::onOneLine(e, buildco) && e->rect.left() > buildco->rect.left(),
                 qPrintable(cell));
    }
    const ReportElement *zed = Printed::find(report, QStringLiteral("ZED"));
    QVERIFY(zed && zed->rect.top() > buildco->rect.top());
    QVERIFY(Printed::onOneLine(Printed::find(report, QStringLiteral("Zed Architects")), zed));
    // ZED is not marked as dealt with in either stage, so only BUILDCO's row may say "Yes".
    QCOMPARE(countOf(report, QStringLiteral("Yes")), 1);

    // The further-action stage after the first stage's signatures.
    const ReportElement *further =
        Printed::find(report, QStringLiteral("Details of Further Action"));
    QVERIFY(further && further->style.bold && further->rect.top() > zed->rect.top());
    QVERIFY(Printed::find(report, QStringLiteral("Update the fire strategy drawing")));
    QVERIFY(Printed::find(report, QStringLiteral("Further action is asked as follows.")));
    QVERIFY(Printed::find(report, QStringLiteral("Further Action By")));
    QVERIFY(Printed::find(report, QStringLiteral("Strategy to follow")));
    // Two signatures belong to the first stage and one to the further stage; instructionForm()
    // finds just the two.
    QCOMPARE(countOf(report, QStringLiteral("Signed")), 3);
    // "Name" stands once at each of the three signatures and once as a heading in each of the two
    // recipient tables, which makes five.
    QCOMPARE(countOf(report, QStringLiteral("Name")), 3 + 2); // and the two table headings
    int boxes = 0;
    for (const ReportPage &page : report.pages) {
        // Boxes are picked out by their height of 14, so frames of another height are not counted.
        // The comparison adds 0 or 1 and allows for rounding.
        for (const ReportElement &e : page.elements)
            boxes += e.kind == ReportElement::Kind::Box && qAbs(e.rect.height() - 14) < 0.01;
    }
    QCOMPARE(boxes, 9);
}

void TestSheetPrinting::instructionForm() {
    // Uses the TQ sheet, whose further stage is labelled and filled. The missing texts below are
    // thus the work of the layout and not of the type or the data.
    const PaginatedReport report = run(QStringLiteral("PRNINSTR"), m_tq1);
    QVERIFY(Printed::find(report, QStringLiteral("Fire stopping at grid line 4.")));
    QVERIFY(Printed::find(report, QStringLiteral("Agreed, see sketch SK-1")));
    // The return date is no part of the further stage: it stays on the instruction form as long as
    // the type labels it.
    QVERIFY(Printed::find(report, QStringLiteral("Returned to Originator")));
    for (const QString &text :
         {QStringLiteral("Details of Further Action"),
          QStringLiteral("Update the fire strategy drawing"),
          QStringLiteral("Further action is asked as follows."),
          QStringLiteral("Further Action By"), QStringLiteral("Strategy to follow")})
        QVERIFY2(!Printed::find(report, text, true), qPrintable(text));
    // One less than on the query form, as the signature of the further stage goes with its stage.
    QCOMPARE(countOf(report, QStringLiteral("Signed")), 2);
}

void TestSheetPrinting::unlabelledFieldsLeftOut() {
    // A type without a further-action label has no further stage even on the query form.
    const PaginatedReport report =
        run(QStringLiteral("PRNQSHEET"), RegisterFixture::key("ACME", "SI", "00001"));
    QCOMPARE(report.title, QStringLiteral("Site Instruction ACM00001"));
    QVERIFY(Printed::find(report, QStringLiteral("SI No.")));
    QVERIFY(Printed::find(report, QStringLiteral("Move the door D12")));
    // "Never printed" is stored in the sheet's FURTHER field; the other two are captions whose
    // labels init() has emptied for SI.
    for (const QString &text :
         {QStringLiteral("Never printed"), QStringLiteral("Returned to Originator"),
          QStringLiteral("MCI No.")})
        QVERIFY2(!Printed::find(report, text, true), qPrintable(text));
    const ReportElement *none = Printed::find(report, QStringLiteral("None"));
    QVERIFY(none); // no actionees yet
    // The same layout gives three signatures for TQ, so the count depends on the type's labels
    // too.
    QCOMPARE(countOf(report, QStringLiteral("Signed")), 2);
}

void TestSheetPrinting::printSheetFromTheRegister() {
    // Must come before the first click, since the preview opens during the click.
    capturePreviews();
    ScriptedUi &ui = m_f->w->ui;
    QuerySheetsScreen sheets(*m_f->w->context);
    sheets.show();
    // The register opens on the SI sheet, so the test has to move to the TQ sheet before it
    // prints.
    QCOMPARE(sheets.currentSheet(), RegisterFixture::key("ACME", "SI", "00001"));
    sheets.showSheetOf(m_tq1);
    QPushButton *print = sheets.findChild<QPushButton *>(QStringLiteral("printSheetButton"));
    QVERIFY(print && print->text() == QStringLiteral("Print Sheet") && print->isEnabled());

    // Both start with values that fail the checks below, so the test cannot pass if the handler
    // never runs.
    int proposal = -1;
    bool marked = true;
    // The three TQSELE handlers are used up in the order they are registered, one for each click
    // on Print Sheet: query report, Escape, instruction report.
    ui.onScreen(QStringLiteral("TQSELE"), [&](QDialog &dialog) {
        auto &screen = static_cast<SheetLayoutScreen &>(dialog);
        proposal = int(screen.proposal());
        marked = screen.button(Choice::ReportQuery)->styleSheet().contains("0,0,255") ||
                 screen.button(Choice::ReportInstruction)->styleSheet().contains("0,0,255");
        screen.button(Choice::ReportQuery)->click();
        return 0;
    });
    ui.onScreen(QStringLiteral("TQSELE"), [&](QDialog &dialog) {
        QTest::keyClick(&dialog, Qt::Key_Escape);
        return 0;
    });
    ui.onScreen(QStringLiteral("TQSELE"), [&](QDialog &dialog) {
        static_cast<SheetLayoutScreen &>(dialog).button(Choice::ReportInstruction)->click();
        return 0;
    });

    // The click returns after the choice and the preview have closed, so the results can be
    // checked at once. The handlers use local variables by reference, which are still alive then.
    print->click();
    QCOMPARE(proposal, int(Choice::DocumentQuery));
    // The proposal is a document while report buttons are on offer, so neither of these is marked.
    QVERIFY(!marked);
    QCOMPARE(m_previews, 1);
    QCOMPARE(m_report.title, QStringLiteral("Technical Query ACM00001"));
    QVERIFY(m_report.pages.first().findText(QStringLiteral("Details of Further Action")));

    // Closing the choice prints nothing and makes no file.
    print->click();
    QCOMPARE(m_previews, 1);
    QVERIFY(filesBelow(m_f->w->sv.datalocation + QStringLiteral("Attachments")).isEmpty());
    QVERIFY(ui.openedWithDesktop.isEmpty());

    print->click();
    QCOMPARE(m_previews, 2);
    // m_report now holds the second preview, the instruction form of the same sheet, which has no
    // further stage.
    QVERIFY(!m_report.pages.first().findText(QStringLiteral("Details of Further Action")));
    // The second TQSELE has no REPORTPREVIEW after it: that is the choice closed with Escape.
    QCOMPARE(ui.screensOpened,
             (QStringList{"TQSELE", "REPORTPREVIEW", "TQSELE", "TQSELE", "REPORTPREVIEW"}));
}

void TestSheetPrinting::documentFromTheRegister() {
    ScriptedUi &ui = m_f->w->ui;
    // With templates in use the same button leads to a document that is opened on the desktop, not
    // to a preview.
    m_f->w->sv.usetqtemplates = true;
    QuerySheetsScreen sheets(*m_f->w->context);
    sheets.show();
    sheets.showSheetOf(RegisterFixture::key("ACME", "SI", "00001"));
    int proposal = -1;
    ui.onScreen(QStringLiteral("TQSELE"), [&](QDialog &dialog) {
        auto &screen = static_cast<SheetLayoutScreen &>(dialog);
        proposal = int(screen.proposal());
        screen.button(Choice::DocumentInstruction)->click();
        return 0;
    });
    // The message must be announced before the click that brings it up. The type appears in it
    // with a trailing blank, "SI ", and the answer Yes lets the document be made without a
    // template.
    ui.expect(QStringLiteral("There is no 'Template' for [SI ]"), Ui::Answer::Yes);
    sheets.findChild<QPushButton *>(QStringLiteral("printSheetButton"))->click();
    QCOMPARE(proposal, int(Choice::DocumentInstruction));
    QVERIFY(ui.allMessagesShown());
    // The document must be opened once, from the Attachments folder, with the kind of form in its
    // path in any letter case.
    QCOMPARE(ui.openedWithDesktop.size(), 1);
    QVERIFY(ui.openedWithDesktop.first().contains(QStringLiteral("Attachments")));
    QVERIFY(ui.openedWithDesktop.first().contains(QStringLiteral("(Instruction)"),
                                                  Qt::CaseInsensitive));
    QVERIFY(!ui.screensOpened.contains(QStringLiteral("REPORTPREVIEW")));
}

void TestSheetPrinting::reportsButtonOpensTheRegisterReport() {
    ScriptedUi &ui = m_f->w->ui;
    QuerySheetsScreen sheets(*m_f->w->context);
    sheets.show();
    sheets.showSheetOf(m_tq1);
    QString type;
    QString originator;
    ui.onScreen(QStringLiteral("PRNTQSHT"), [&](QDialog &dialog) {
        auto &screen = static_cast<RegisterReportScreen &>(dialog);
        // The boxes are read inside the handler, while the dialog exists. They must already show
        // the type and originator of the sheet that was current in the register.
        type = screen.typeBox()->currentReference();
        originator = screen.originatorBox()->currentReference();
        QTest::keyClick(&screen, Qt::Key_Escape);
        return 0;
    });
    QPushButton *reports = sheets.findChild<QPushButton *>(QStringLiteral("reportsButton"));
    QVERIFY(reports && reports->text() == QStringLiteral("Reports"));
    reports->click();
    // Escape leaves the report screen without printing, so no further screen follows.
    QCOMPARE(ui.screensOpened, QStringList{"PRNTQSHT"});
    QCOMPARE(type, QStringLiteral("TQ"));
    QCOMPARE(originator, QStringLiteral("ACME"));

    // Both buttons wait while a sheet is being edited.
    sheets.edit();
    QVERIFY(!reports->isEnabled());
    QVERIFY(!sheets.findChild<QPushButton *>(QStringLiteral("printSheetButton"))->isEnabled());
}

// The test class is declared in this source file, so its moc output has to be included after it.
QTEST_MAIN(TestSheetPrinting)
#include "tst_sheetprinting.moc"
