/*
 * Checks which query sheets the register criteria select, how the register screen builds those
 * criteria, and what the layouts print from the result. Before each test init fills a fresh
 * register with ten sheets of two types whose dates lie on both sides of one fixed as-at date, and
 * the expected lists follow from those dates. The first tests call the selection functions
 * directly, the middle ones work RegisterReportScreen by clicks and keys, and the last ones pass
 * selected records to run and look up text on the pages. A test that opens a preview first calls
 * capturePreviews, which stores the shown report and its parameters in members.
 */
#include "printedreport.h"
#include "registerfixture.h"
#include "uiworkplace.h"

#include "core/querytypes/reporttitles.h"
#include "pdftools.h"
#include "reports/registerselection.h"
#include "reports/reportjob.h"
#include "reports/sheetrows.h"
#include "reportwriter/reportpainter.h"
#include "storage/memotext.h"
#include "ui/printing/reportpreviewscreen.h"
#include "ui/reports/daterangescreen.h"
#include "ui/reports/registerreportscreen.h"
#include "ui/widgets/datefield.h"
#include "ui/widgets/referencecombobox.h"

#include <QCheckBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace RegisterSelection;
using O = DateOption;

namespace {

// The day against which returned, outstanding and overdue are judged. Changing it shifts nearly
// all expected selections and the summary counts.
const QDate asAt(2024, 3, 15);

// The sheets' dates all lie in this month, so a day number is enough to read them against the
// as-at day, the 15th.
QDate march(int day) {
    return QDate(2024, 3, day);
}

// "ACME TQ 00001" for a record.
QString shortKey(const Record &r) {
    // Key fields come padded from the record, so each part is trimmed before joining.
    return QStringLiteral("%1 %2 %3")
        .arg(r.trimmed(QStringLiteral("MADEBY")), r.trimmed(QStringLiteral("TYPE")),
             r.trimmed(QStringLiteral("QUERYNO")));
}

// Keeps the order of the records, so comparing the result with a list checks the sorting as well
// as the choice of sheets.
QStringList shortKeys(const QList<Record> &records) {
    QStringList keys;
    for (const Record &r : records)
        keys << shortKey(r);
    return keys;
}

// Types a reference into a reference box and leaves it.
void typeReference(ReferenceComboBox *box, const QString &text) {
    // Selecting the old text makes the typed keys replace it, and Return makes the screen apply
    // the reference.
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), text);
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
}

} // namespace

// Each test and each data row gets its own init and cleanup, so added sheets, blanked labels and
// stored titles do not reach the next one.
class TestRegisterReports : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dateTests_data();
    void dateTests();
    void selection_data();
    void selection();
    void searchTextsAsStored();
    void walkReportsEachSheetAndStops();

    void openingStartsFromTheSheet();
    void titlesAndTheirFallbacks();
    void manualOptionsClearTheCriterion();
    void rangesAndBoldCaptions();
    void excludeBoxFollowsTheActionees();
    void clearedActioneeKeepsDealtWithActionees();
    void datePickersChooseAnyDay();
    void previewCompilesAndStoresTheTitle();
    void emptyTypeProducesNothing();
    void escapeStopsTheWalk();
    void earlierEscapeDoesNotStop();
    void printGoesToThePrinter();
    void badAsAtDateIsRefused();

    void simpleLayout();
    void fullLayout();
    void dealtWithActioneesLeftOut();
    void longRegisterRepeatsItsHeadings();
    void longFullRegisterKeepsEachSheetsTexts();
    void financialLayouts_data();
    void financialLayouts();

private:
    Criteria criteriaFor(Criterion criterion, const QString &type = QStringLiteral("TQ")) const;
    PaginatedReport run(const QString &layout, const QList<Record> &records,
                        const QString &type = QStringLiteral("TQ"));
    void capturePreviews();

    // Owns the workplace that the screens refer to. The screens are locals of the tests and so go
    // first.
    std::unique_ptr<RegisterFixture> m_f;
    // What run() hands the layout besides the type and the printing date.
    ReportParameters m_parameters;
    PaginatedReport m_report;
    // The parameters of the job the last preview showed.
    ReportParameters m_shownParameters;
    // The screen's message line is blank again once the preview has closed, so its text is noted
    // while the preview is open.
    QString m_messageAtPreview;
    // The compact rows the job of the last preview read.
    std::shared_ptr<const SheetRows> m_shownSheets;
    int m_previews = 0;
};

void TestRegisterReports::init() {
    // The fixture takes over a workplace with a scripted user interface, so dialogs and messages
    // are answered by the tests and do not wait for a user.
    m_f = std::make_unique<RegisterFixture>(std::make_unique<UiWorkplace>());
    m_parameters = {};
    m_shownParameters = {};
    RegisterFixture &f = *m_f;
    f.nameProject(QStringLiteral("P100"), QStringLiteral("Riverside Hospital Extension"));
    // The second argument is the prefix printed before the sheet number: sheet 00001 of ACME
    // appears as ACM00001.
    f.addCompany(QStringLiteral("ACME"), QStringLiteral("ACM"), 0,
                 QStringLiteral("Acme Builders Ltd"));
    f.addCompany(QStringLiteral("ACMEBLD"), QStringLiteral("ABS"), 0,
                 QStringLiteral("Acme Building Services"));
    f.addCompany(QStringLiteral("BUILDCO"), QStringLiteral("BCO"), 0,
                 QStringLiteral("Buildco Services"));
    f.addCompany(QStringLiteral("ZED"), {}, 0, QStringLiteral("Zed Architects"));
    // The three flags pick what the simplified layout shows: the received date, the due date and
    // the actionees. The full layout prints the other labelled dates too.
    f.addTypeWithLabels(
        QStringLiteral("TQ"), QStringLiteral("Technical Query"), RegisterFixture::queryLabels(),
        {QStringLiteral("SDATERECD"), QStringLiteral("SRETNDATE"), QStringLiteral("SACTIONEE")});
    // Same labels except for a blank RETURNDATE and ACTIONBY. The blank return label is what hides
    // the fifth date row on the screen and changes how criteria E and F select.
    QMap<QString, QString> cvi = RegisterFixture::queryLabels();
    cvi[QStringLiteral("RETURNDATE")] = QString();
    cvi[QStringLiteral("ACTIONBY")] = QString();
    cvi[QStringLiteral("QUERYNO")] = QStringLiteral("CVI No.");
    f.addTypeWithLabels(QStringLiteral("CVI"), QStringLiteral("Confirm. Verbal Instruction"), cvi);

    using F = QMap<QString, QVariant>;
    // Due on the 8th and not returned, so overdue on the 15th. Amounts are held in hundredths:
    // 125000 prints as 1250.00.
    f.addSheetPlainText("ACME", "TQ", "00001",
                        F{{"DATERECD", march(1)},
                          {"ISSUDATE", march(1)},
                          {"RETNDATE", march(8)},
                          {"MCINO", "M-101"},
                          {"DETAILS", "Fire stopping at grid line 4"},
                          {"VALUEEST", qint64(125000)},
                          {"VALUESTATU", "E"},
                          {"COSTEST", qint64(80000)},
                          {"COSTSTATUS", "S"}});
    // Due on the as-at day itself, which still counts as outstanding and not as overdue. The quote
    // in the details tests searching in escaped text.
    f.addSheetPlainText("ACME", "TQ", "00002",
                        F{{"DATERECD", march(6)},
                          {"RETNDATE", march(15)},
                          {"DETAILS", "Mr O'Brien asks for the slab opening"},
                          {"VALUEEST", qint64(50050)},
                          {"VALUESTATU", "A"},
                          {"COSTAGR", qint64(100000)}});
    // Has no dates at all. It passes the overdue test, which accepts a missing due date, while the
    // printed summary counts it under "No Return Date Specified".
    f.addSheetPlainText("ACME", "TQ", "00003", F{{"FURTHER", "Ductwork clash to be resolved"}});
    f.addSheetPlainText(
        "ACME", "TQ", "00004",
        F{{"DATERECD", march(4)}, {"RETNDATE", march(10)}, {"RETEDATE", march(12)}});
    f.addSheetPlainText("ACME", "TQ", "00005",
                        F{{"DATERECD", march(5)},
                          {"RETNDATE", march(11)},
                          {"RETEDATE", march(12)},
                          {"RETURNDATE", march(14)}});
    // The reply is dated the 20th, after the as-at day, so the sheet is still unreturned on the
    // 15th. It prints as overdue, yet criterion B leaves it out because its date is not empty.
    f.addSheetPlainText(
        "ACME", "TQ", "00006",
        F{{"DATERECD", march(7)}, {"RETNDATE", march(11)}, {"RETEDATE", march(20)}});
    // Replied on the 12th but sent back on the 18th, so on the 15th the return to the originator
    // is still to come.
    f.addSheetPlainText("ACME", "TQ", "00007",
                        F{{"DATERECD", march(11)},
                          {"RETNDATE", march(12)},
                          {"RETEDATE", march(12)},
                          {"RETURNDATE", march(18)}});
    // The originator's reference begins with ACME, which shows that the originator test compares
    // whole references. It sorts after all ACME sheets.
    f.addSheetPlainText("ACMEBLD", "TQ", "00001",
                        F{{"DATERECD", march(2)}, {"RETNDATE", march(5)}});
    f.addSheetPlainText("ACME", "CVI", "00001",
                        F{{"RETEDATE", march(12)}, {"RETURNDATE", march(13)}});
    f.addSheetPlainText("ACME", "CVI", "00002");

    // Level "A" marks actionees and a blank level the further-action recipients. BUILDCO is still
    // open on this sheet, while ZED has dealt with it.
    const auto s1 = RegisterFixture::key("ACME", "TQ", "00001");
    f.addRecipientPlainText(s1, "A", "BUILDCO");
    f.addRecipientPlainText(s1, "A", "ZED", true, QStringLiteral("Checked on site"));
    f.addRecipientPlainText(s1, " ", "ACMEBLD");
    f.addRecipientPlainText(RegisterFixture::key("ACME", "TQ", "00002"), "A", "BUILDCO", true);
    f.addRecipientPlainText(RegisterFixture::key("ACME", "TQ", "00003"), "A", "ZED");
    // BUILDCO is just a further-action recipient here, so a search for the actionee BUILDCO must
    // not find sheet 00004.
    f.addRecipientPlainText(RegisterFixture::key("ACME", "TQ", "00004"), " ", "BUILDCO");

    // The register screen takes its as-at date from this shared value when it opens.
    f.w->sv.date = asAt;
    m_previews = 0;
    m_report = {};
    m_messageAtPreview.clear();
    m_shownSheets.reset();
}

void TestRegisterReports::cleanup() {
    m_f.reset();
}

// Turns a criterion into its date options as at the fixed day, with no range and no text test.
// Manual rows pass -1 and replace all the options afterwards.
Criteria TestRegisterReports::criteriaFor(Criterion criterion, const QString &type) const {
    Criteria c;
    c.type = type;
    c.asAt = asAt;
    const std::array<DateOption, dateCount> options = criterionOptions(criterion);
    for (int i = 0; i < dateCount; ++i)
        c.dates[i].option = options[i];
    return c;
}

// Paginates a layout directly, without a screen or a walk, so the layout tests can pass in any
// list of records.
PaginatedReport TestRegisterReports::run(const QString &layout, const QList<Record> &records,
                                         const QString &type) {
    ReportContext context;
    context.values = &m_f->w->sv;
    context.database = &m_f->db();
    context.records = records;
    context.parameters = m_parameters;
    // Has to follow the assignment of m_parameters, which would otherwise overwrite the type and
    // the printing date.
    context.parameters.type = type;
    context.parameters.printed = march(16);
    return ReportJob::named(layout, context).paginate();
}

// Stores what the next previews show. The job's rows are kept as a shared pointer, so a test can
// check that they are the screen's own object and not merely equal rows.
void TestRegisterReports::capturePreviews() {
    m_f->w->ui.onScreen(QStringLiteral("REPORTPREVIEW"), [this](QDialog &dialog) {
        auto &preview = static_cast<ReportPreviewScreen &>(dialog);
        ++m_previews;
        m_report = preview.currentReport();
        m_shownParameters = preview.job().context().parameters;
        m_shownSheets = preview.job().context().sheets;
        // The preview's parent is the register screen. Without such a parent the cast gives null
        // and the message is noted as empty.
        auto *screen = qobject_cast<ScreenBase *>(dialog.parentWidget());
        m_messageAtPreview = screen ? screen->messageLine()->text() : QString();
        return 0;
    });
}

void TestRegisterReports::dateTests_data() {
    QTest::addColumn<int>("option");
    QTest::addColumn<QDate>("value");
    QTest::addColumn<QDate>("dueBack");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<bool>("passes");

    // A null date stands for a missing date on the sheet or for an open end of a range.
    const QDate none;
    const auto row = [&](const char *name, O option, QDate value, QDate due, QDate from, QDate to,
                         bool passes) {
        QTest::newRow(name) << int(option) << value << due << from << to << passes;
    };
    row("any, set", O::Any, march(20), none, none, none, true);
    row("any, empty", O::Any, none, none, none, none, true);
    // Yes wants a date that is present and not after the as-at day: the 14th and the 15th pass,
    // the 16th and an empty date fail.
    row("yes, before", O::Yes, march(14), none, none, none, true);
    row("yes, on the date", O::Yes, asAt, none, none, none, true);
    row("yes, after", O::Yes, march(16), none, none, none, false);
    row("yes, empty", O::Yes, none, none, none, none, false);
    // No is the opposite of Yes: an empty date or one after the as-at day passes, while the 1st
    // and the 15th fail.
    row("no, empty", O::No, none, none, none, none, true);
    row("no, after", O::No, march(16), none, none, none, true);
    row("no, on the date", O::No, asAt, none, none, none, false);
    row("no, before", O::No, march(1), none, none, none, false);
    // Overdue wants the date itself empty and the due date before the as-at day. Due on the 14th
    // passes and on the 15th fails; a missing due date passes as well.
    row("o/due, due before", O::Overdue, none, march(14), none, none, true);
    row("o/due, due on the date", O::Overdue, none, asAt, none, none, false);
    row("o/due, due after", O::Overdue, none, march(16), none, none, false);
    row("o/due, no due date", O::Overdue, none, none, none, none, true);
    row("o/due, returned", O::Overdue, march(2), march(1), none, none, false);
    // Both ends of a range belong to it, so a range from the 4th to the 4th accepts the 4th.
    row("any, in range", O::Any, march(5), none, march(4), march(6), true);
    row("any, on both ends", O::Any, march(4), none, march(4), march(4), true);
    row("any, before range", O::Any, march(3), none, march(4), march(6), false);
    row("any, after range", O::Any, march(7), none, march(4), march(6), false);
    // Under Any an empty date passes even with a range set; Yes is needed to drop such sheets.
    row("any, empty in range", O::Any, none, none, march(4), march(6), true);
    row("any, from only", O::Any, march(3), none, march(4), none, false);
    row("any, to only", O::Any, march(3), none, none, march(4), true);
    row("yes, in range", O::Yes, march(5), none, march(4), march(6), true);
    row("yes, outside range", O::Yes, march(7), none, march(4), march(6), false);
    // No and Overdue ignore the range: the 20th passes No although the range is the 4th to the
    // 6th.
    row("no, range not applied", O::No, march(20), none, march(4), march(6), true);
    row("o/due, range not applied", O::Overdue, none, march(1), march(4), march(6), true);
}

void TestRegisterReports::dateTests() {
    QFETCH(int, option);
    QFETCH(QDate, value);
    QFETCH(QDate, dueBack);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(bool, passes);
    // The braces fill the test's option, from-date and to-date in that order.
    QCOMPARE(datePasses({DateOption(option), from, to}, value, dueBack, asAt), passes);
}

// An empty options list keeps those of the criterion, and rangeDate is the index of the date that
// gets the range, with -1 for none. Expected sheets are listed in key order.
void TestRegisterReports::selection_data() {
    QTest::addColumn<int>("criterion");
    QTest::addColumn<QList<int>>("options");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("originator");
    QTest::addColumn<int>("rangeDate");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("texts"); // actionee, or, details, further
    QTest::addColumn<bool>("exclude");
    QTest::addColumn<QStringList>("expected");

    const QString tq = QStringLiteral("TQ");
    // Null strings switch off all four text tests.
    const QStringList noTexts{{}, {}, {}, {}};
    const auto s = [](int n) { return QStringLiteral("ACME TQ %1").arg(n, 5, 10, QChar(u'0')); };
    const QString other = QStringLiteral("ACMEBLD TQ 00001");
    // Rows for the predefined criteria of type TQ, with no originator, range or text, so the date
    // options alone decide.
    const auto crit = [&](const char *name, Criterion c, const QStringList &expected) {
        QTest::newRow(name) << int(c) << QList<int>{} << tq << QString() << -1 << QDate() << QDate()
                            << noTexts << false << expected;
    };
    crit("A all records", Criterion::AllRecords, {s(1), s(2), s(3), s(4), s(5), s(6), s(7), other});
    // Sheet 1 was due on the 8th and the ACMEBLD sheet on the 5th; sheet 3 has no due date and
    // passes too. Sheet 2 is due on the 15th itself, and sheets 4 to 7 have a returned date.
    crit("B overdue only", Criterion::OverdueOnly, {s(1), s(3), other});
    // Takes sheets whose RETEDATE is empty or after the as-at day. Sheet 6 comes in through its
    // reply on the 20th.
    crit("C outstanding & overdue", Criterion::OutstandingAndOverdue,
         {s(1), s(2), s(3), s(6), other});
    crit("D returned", Criterion::Returned, {s(4), s(5), s(7)});
    // Sheets 4, 5 and 7 were all replied to on the 12th. Sheet 5 went back to the originator on
    // the 14th and drops out; sheet 7 went back on the 18th, which is still ahead, and stays.
    crit("E reviewed not returned", Criterion::ReviewedNotReturned, {s(4), s(7)});
    crit("F any not returned", Criterion::AnyNotReturned,
         {s(1), s(2), s(3), s(4), s(6), s(7), other});

    // ACME must not bring in ACMEBLD, whose reference merely starts the same way.
    QTest::newRow("originator exactly")
        << int(Criterion::AllRecords) << QList<int>{} << tq << QStringLiteral("ACME") << -1
        << QDate() << QDate() << noTexts << false
        << QStringList{s(1), s(2), s(3), s(4), s(5), s(6), s(7)};
    QTest::newRow("originator without sheets")
        << int(Criterion::AllRecords) << QList<int>{} << tq << QStringLiteral("ZED") << -1
        << QDate() << QDate() << noTexts << false << QStringList{};
    // With no label for RETURNDATE its test is not applied, so F takes both sheets, even the one
    // returned on the 13th.
    QTest::newRow("no RETURNDATE row: F takes all")
        << int(Criterion::AnyNotReturned) << QList<int>{} << QStringLiteral("CVI") << QString()
        << -1 << QDate() << QDate() << noTexts << false
        << QStringList{"ACME CVI 00001", "ACME CVI 00002"};
    // E loses its second condition in the same way, which leaves the test for a reply: sheet 00001
    // has one and sheet 00002 has not.
    QTest::newRow("no RETURNDATE row: E as D")
        << int(Criterion::ReviewedNotReturned) << QList<int>{} << QStringLiteral("CVI") << QString()
        << -1 << QDate() << QDate() << noTexts << false << QStringList{"ACME CVI 00001"};
    // An empty type selects nothing, even with the criterion for all records.
    QTest::newRow("empty type") << int(Criterion::AllRecords) << QList<int>{} << QString()
                                << QString() << -1 << QDate() << QDate() << noTexts << false
                                << QStringList{};

    // Rows with no predefined criterion. The options stand in the order DATERECD, ISSUDATE,
    // RETNDATE, RETEDATE, RETURNDATE, and rangeDate counts in the same order from 0.
    const auto manual = [&](const char *name, const QList<int> &options, int rangeDate, QDate from,
                            QDate to, const QStringList &expected) {
        QTest::newRow(name) << -1 << options << tq << QString() << rangeDate << from << to
                            << noTexts << false << expected;
    };
    const int any = int(O::Any);
    // Sheet 4 joins the overdue ones here: it was replied to but not sent back, and its due date
    // of the 10th has passed. Sheets 5 and 7 have a return date, and sheet 2 is not due before the
    // 15th.
    manual("RETURNDATE o/due", {any, any, any, any, int(O::Overdue)}, -1, {}, {},
           {s(1), s(3), s(4), s(6), other});
    manual("DATERECD yes", {int(O::Yes), any, any, any, any}, -1, {}, {},
           {s(1), s(2), s(4), s(5), s(6), s(7), other});
    manual("ISSUDATE no", {any, int(O::No), any, any, any}, -1, {}, {},
           {s(2), s(3), s(4), s(5), s(6), s(7), other});
    // Sheets 2, 4 and 5 were received from the 4th to the 6th. Sheet 3 has no received date and
    // stays under Any; with Yes in the next row it goes.
    manual("DATERECD range, any keeps empty dates", {any, any, any, any, any}, 0, march(4),
           march(6), {s(2), s(3), s(4), s(5)});
    manual("DATERECD range, yes", {int(O::Yes), any, any, any, any}, 0, march(4), march(6),
           {s(2), s(4), s(5)});
    manual("DATERECD from only", {any, any, any, any, any}, 0, march(7), {}, {s(3), s(6), s(7)});
    manual("DATERECD to only", {any, any, any, any, any}, 0, {}, march(2), {s(1), s(3), other});
    // The range lies well before the sheets' dates and would exclude any filled date, but No does
    // not look at it.
    manual("RETEDATE no ignores its range", {any, any, any, int(O::No), any}, 3, QDate(2024, 1, 1),
           QDate(2024, 2, 1), {s(1), s(2), s(3), s(6), other});

    const auto texts = [&](const char *name, const QStringList &t, bool exclude,
                           const QStringList &expected) {
        QTest::newRow(name) << int(Criterion::AllRecords) << QList<int>{} << tq << QString() << -1
                            << QDate() << QDate() << t << exclude << expected;
    };
    // BUILDCO is an actionee of sheets 1 and 2. On sheet 2 it has dealt with the query, so the row
    // with the exclusion leaves sheet 1.
    texts("actionee", {"BUILDCO", {}, {}, {}}, false, {s(1), s(2)});
    texts("actionee, dealt with excluded", {"BUILDCO", {}, {}, {}}, true, {s(1)});
    // The second reference works without the first. ZED is on sheets 1 and 3, and with the
    // exclusion sheet 1 goes because ZED has dealt with it.
    texts("second reference alone", {{}, "ZED", {}, {}}, false, {s(1), s(3)});
    texts("second reference, dealt with excluded", {{}, "ZED", {}, {}}, true, {s(3)});
    texts("either reference", {"BUILDCO", "ZED", {}, {}}, false, {s(1), s(2), s(3)});
    texts("reference compared whole", {"BUILD", {}, {}, {}}, false, {});
    texts("further-action recipients do not count", {"ACMEBLD", {}, {}, {}}, false, {});
    // Finds "Fire stopping" although the case differs; the quote in the next row is found although
    // it is stored as an escape.
    texts("details", {{}, {}, "FIRE", {}}, false, {s(1)});
    texts("details with a quote", {{}, {}, "O'BRIEN", {}}, false, {s(2)});
    texts("details text not found", {{}, {}, "STEEL", {}}, false, {});
    texts("further", {{}, {}, {}, "DUCTWORK CLASH"}, false, {s(3)});
    // The tests combine with "and", the two references with "or". Sheet 1 passes through BUILDCO,
    // since its other actionee ZED has dealt with it.
    texts("all tests together", {"BUILDCO", "ZED", "FIRE", {}}, true, {s(1)});
}

void TestRegisterReports::selection() {
    QFETCH(int, criterion);
    QFETCH(QList<int>, options);
    QFETCH(QString, type);
    QFETCH(QString, originator);
    QFETCH(int, rangeDate);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, texts);
    QFETCH(bool, exclude);
    QFETCH(QStringList, expected);

    Criteria c = criteriaFor(Criterion(criterion), type);
    // Manual rows bring five options, which replace all those set by criteriaFor. For the other
    // rows the list is empty and the loop does nothing.
    for (int i = 0; i < options.size(); ++i)
        c.dates[i].option = DateOption(options.at(i));
    if (rangeDate >= 0) {
        c.dates[rangeDate].from = from;
        c.dates[rangeDate].to = to;
    }
    c.originator = originator;
    c.actionee = texts.at(0);
    c.orActionee = texts.at(1);
    c.details = texts.at(2);
    c.further = texts.at(3);
    c.excludeDealtWith = exclude;
    const Result result = selectSheets(m_f->db(), c);
    QVERIFY(!result.stopped);
    QCOMPARE(shortKeys(result.records), expected);
    // The report's compact work table holds the same sheets.
    const std::shared_ptr<SheetRows> rows = selectRows(m_f->db(), c);
    QVERIFY(rows);
    QCOMPARE(shortKeys(recordsOf(*rows)), expected);
}

void TestRegisterReports::searchTextsAsStored() {
    // Stored escapes in either case count as the character they stand for.
    QVERIFY(storedTextContains(QStringLiteral("don%/l%t"), storedSearchText("DON'T")));
    QVERIFY(storedTextContains(QStringLiteral("a %/Q%b%/Q%"), storedSearchText("\"B\"")));
    // A stored line break is not a space, so words on two lines are not found as one phrase.
    QVERIFY(!storedTextContains(QStringLiteral("line%/C%%/N%two"), storedSearchText("LINE TWO")));
    // An empty search text matches any stored text, which means that no test is made.
    QVERIFY(storedTextContains(QStringLiteral("anything"), storedSearchText({})));

    // The copy is the whole stored record, memo texts as stored.
    const Result result = selectSheets(m_f->db(), criteriaFor(Criterion::AllRecords));
    // Records come in key order, so the first is sheet 00001 of ACME, the one read back for
    // comparison below.
    const Record &first = result.records.first();
    const Record stored =
        *QuerySheets::read(m_f->db(), RegisterFixture::key("ACME", "TQ", "00001"));
    QCOMPARE(first.values(), stored.values());
    QCOMPARE(first.text(QStringLiteral("DETAILS")), encodeText("Fire stopping at grid line 4"));
    // The compact rows give back every field as stored.
    const std::shared_ptr<SheetRows> rows =
        selectRows(m_f->db(), criteriaFor(Criterion::AllRecords));
    QCOMPARE(rows->record(0).values(), stored.values());
    // Fields not kept read as empty.
    const std::shared_ptr<SheetRows> simple =
        selectRows(m_f->db(), criteriaFor(Criterion::AllRecords),
                   printedFields(ReportColumns::SimpleNonFinancial));
    const SheetRows::Row row = simple->at(0);
    // A kept text field has its full column width, here 15 characters. DETAILS and VALUEEST are
    // filled on this sheet, but the simple layout does not print them, so they read as empty and
    // 0.
    QCOMPARE(row.text(SheetRows::field(QStringLiteral("MCINO"))),
             padded(QStringLiteral("M-101"), 15));
    QCOMPARE(row.text(SheetRows::field(QStringLiteral("DETAILS"))), QString());
    QCOMPARE(row.number(SheetRows::field(QStringLiteral("VALUEEST"))), 0);
}

void TestRegisterReports::walkReportsEachSheetAndStops() {
    QStringList walked;
    Criteria c = criteriaFor(Criterion::AllRecords);
    c.originator = QStringLiteral("ACME");
    // The callback is called for each sheet before its tests are finished with, and returning true
    // lets the walk go on. Its arguments are the padded key fields, eight characters each.
    Result result = selectSheets(m_f->db(), c, [&](const QString &madeby, const QString &queryno) {
        walked << madeby + queryno;
        return true;
    });
    // Only the sheets of the type are walked; the originator's CVI sheets are passed over.
    QCOMPARE(walked.size(), 7);
    QCOMPARE(walked.first(), QStringLiteral("ACME    00001   "));

    walked.clear();
    result = selectSheets(m_f->db(), c, [&](const QString &madeby, const QString &queryno) {
        walked << madeby + queryno;
        // Returns false on the third call. That sheet is no longer added, so three are walked and
        // two are in the result.
        return walked.size() < 3;
    });
    QVERIFY(result.stopped);
    QCOMPARE(walked.size(), 3);
    QCOMPARE(result.records.size(), 2);
}

void TestRegisterReports::openingStartsFromTheSheet() {
    SharedValues &sv = m_f->w->sv;
    // Leftovers of an earlier report. Opening the screen has to clear all ten range dates, or old
    // limits would narrow the new selection unnoticed.
    sv.daterecdfm = march(1);
    sv.returndateto = march(2);
    sv.date = march(10);
    RegisterReportScreen screen(*m_f->w->context, {QStringLiteral("ACME    "), "TQ "});
    screen.show();
    QCOMPARE(screen.windowTitle(), QStringLiteral("Print Query Sheets"));
    QCOMPARE(screen.typeBox()->currentReference(), QStringLiteral("TQ"));
    QCOMPARE(screen.originatorBox()->currentReference(), QStringLiteral("ACME"));
    // The as-at field starts from the shared date, here the 10th, and not from the current day.
    QCOMPARE(screen.asAtField()->date(), march(10));
    for (const QDate &d :
         {sv.daterecdfm, sv.daterecdto, sv.issudatefm, sv.issudateto, sv.retndatefm, sv.retndateto,
          sv.retedatefm, sv.retedateto, sv.returndatefm, sv.returndateto})
        QVERIFY(d.isNull());
    QCOMPARE(screen.topLineField()->text(), QStringLiteral("Technical Query"));
    QCOMPARE(screen.secondLineField()->text(), QStringLiteral("All Records Selected"));
    QVERIFY(screen.criterionButton(Criterion::AllRecords)->isChecked());
    QVERIFY(screen.columnsButton(ReportColumns::SimpleNonFinancial)->isChecked());
    QCOMPARE(screen.dateCaption(0)->text(), QStringLiteral("Issued by Originator"));
    QCOMPARE(screen.dateCaption(3)->text(), QStringLiteral("Returned from Actionee"));
    for (int i = 0; i < dateCount; ++i) {
        QVERIFY(screen.dateOptionButton(i, O::Any)->isChecked());
        QVERIFY(!screen.rangeButton(i)->isHidden());
        QVERIFY(!screen.rangeButton(i)->font().bold());
        // Not all dates offer the overdue option. Where they don't, there is no such button and
        // the accessor returns null.
        QCOMPARE(screen.dateOptionButton(i, O::Overdue) != nullptr, offersOverdue(i));
    }
    // Without an actionee to test there is nothing to exclude, so box and label start disabled.
    QVERIFY(!screen.excludeBox()->isEnabled() && !screen.excludeLabel()->isEnabled());
    QCOMPARE(screen.pages()->tabText(0), QStringLiteral("Pre-Defined Status Criteria"));
    QCOMPARE(screen.pages()->tabText(1), QStringLiteral("Manual Criteria"));
}

void TestRegisterReports::titlesAndTheirFallbacks() {
    // Titles are stored per type and criterion letter. It has to be there before the screen is
    // built, because the constructor already fills the second line.
    QueryTypes::storeReportTitle(m_f->db(), QStringLiteral("TQ"), u'A',
                                 QStringLiteral("Every query of the project"));
    RegisterReportScreen screen(*m_f->w->context, {QStringLiteral("ACME    "), "TQ "});
    screen.show();
    QCOMPARE(screen.secondLineField()->text(), QStringLiteral("Every query of the project"));

    screen.criterionButton(Criterion::AnyNotReturned)->click();
    // No title is stored for this criterion, so the built-in wording is used, which names the
    // originator.
    QCOMPARE(screen.secondLineField()->text(), QStringLiteral("Any Not Returned to Originator"));
    QVERIFY(screen.dateOptionButton(4, O::No)->isChecked());

    // Applying another type: its labels and description, and the type path's fallback.
    typeReference(screen.typeBox(), QStringLiteral("CVI"));
    QCOMPARE(screen.topLineField()->text(), QStringLiteral("Confirm. Verbal Instruction"));
    QCOMPARE(screen.secondLineField()->text(), QStringLiteral("Any Not Returned Records"));
    // The blank RETURNDATE label takes the whole fifth row off the page, while the fourth stays.
    QCOMPARE(screen.dateCaption(4)->text(), QString());
    QVERIFY(screen.rangeButton(4)->isHidden());
    QVERIFY(screen.dateOptionButton(4, O::Any)->isHidden());
    QVERIFY(!screen.rangeButton(3)->isHidden());

    screen.criterionButton(Criterion::AllRecords)->click();
    QCOMPARE(screen.secondLineField()->text(), QStringLiteral("All Records Selected"));
    screen.criterionButton(Criterion::OutstandingAndOverdue)->click();
    QCOMPARE(screen.secondLineField()->text(), QStringLiteral("Outstanding & Overdue "));
    typeReference(screen.typeBox(), QStringLiteral("TQ"));
    QCOMPARE(screen.secondLineField()->text(), QStringLiteral("Outstanding & Overdue "));
    // The stored title comes back when both its type and its criterion are in force again.
    screen.criterionButton(Criterion::AllRecords)->click();
    QCOMPARE(screen.secondLineField()->text(), QStringLiteral("Every query of the project"));
}

void TestRegisterReports::manualOptionsClearTheCriterion() {
    RegisterReportScreen screen(*m_f->w->context, {QStringLiteral("ACME    "), "TQ "});
    screen.show();
    // The order matters: AllRecords comes last and has to turn the No that AnyNotReturned set for
    // the fifth date back to Any.
    const QList<std::pair<Criterion, QList<O>>> table = {
        {Criterion::OverdueOnly, {O::Any, O::Any, O::Any, O::Overdue, O::Any}},
        {Criterion::OutstandingAndOverdue, {O::Any, O::Any, O::Any, O::No, O::Any}},
        {Criterion::Returned, {O::Any, O::Any, O::Any, O::Yes, O::Any}},
        {Criterion::ReviewedNotReturned, {O::Any, O::Any, O::Any, O::Yes, O::No}},
        {Criterion::AnyNotReturned, {O::Any, O::Any, O::Any, O::Any, O::No}},
        {Criterion::AllRecords, {O::Any, O::Any, O::Any, O::Any, O::Any}}};
    for (const auto &[criterion, options] : table) {
        screen.criterionButton(criterion)->click();
        for (int i = 0; i < dateCount; ++i)
            QCOMPARE(screen.dateOption(i), options.at(i));
    }

    screen.criterionButton(Criterion::Returned)->click();
    screen.pages()->setCurrentIndex(1);
    // One manual choice takes the screen off the predefined criterion but keeps the other options:
    // the fourth date still has the Yes that Returned gave it.
    screen.dateOptionButton(0, O::Yes)->click();
    QCOMPARE(screen.criterion(), Criterion::None);
    for (int i = 0; i < criterionCount; ++i)
        QVERIFY(!screen.criterionButton(Criterion(i))->isChecked());
    QCOMPARE(screen.secondLineField()->text(), QString());
    QCOMPARE(screen.dateOption(0), O::Yes);
    QCOMPARE(screen.dateOption(3), O::Yes);

    // A type applied while a manual criterion is in force leaves the second line alone.
    screen.secondLineField()->setText(QStringLiteral("Hand-picked"));
    typeReference(screen.typeBox(), QStringLiteral("CVI"));
    QCOMPARE(screen.secondLineField()->text(), QStringLiteral("Hand-picked"));
    QCOMPARE(screen.topLineField()->text(), QStringLiteral("Confirm. Verbal Instruction"));

    // A run with a manual criterion stores no title.
    capturePreviews();
    QTest::mouseClick(screen.previewButton(), Qt::LeftButton);
    QCOMPARE(m_previews, 1);
    QCOMPARE(m_shownParameters.secondLine, QStringLiteral("Hand-picked"));
    // Titles are kept per criterion letter, so a run without a criterion has nothing to store one
    // under.
    QCOMPARE(Tables::count(m_f->db(), Schema::table(QStringLiteral("POPTQTIT"))), 0);
}

void TestRegisterReports::rangesAndBoldCaptions() {
    RegisterReportScreen screen(*m_f->w->context, {QStringLiteral("ACME    "), "TQ "});
    screen.show();
    SharedValues &sv = m_f->w->sv;
    ScriptedUi &ui = m_f->w->ui;

    // The four visits of SELDATES, in order.
    QDate received;
    bool startsInFrom = false;
    bool refused = false;
    // The handlers for one screen name are used up in the order of registration, one per visit.
    // They write to locals of this test, which works because each runs inside a click below.
    ui.onScreen(QStringLiteral("SELDATES"), [&](QDialog &dialog) {
        auto &range = static_cast<DateRangeScreen &>(dialog);
        received = range.fromDate();
        startsInFrom = range.windowTitle() == QStringLiteral("Select Range of Dates") &&
                       range.focusWidget() == range.fromField();
        range.fromField()->setDate(march(4));
        range.toField()->setDate(march(6));
        range.okButton()->click();
        return 0;
    });
    ui.onScreen(QStringLiteral("SELDATES"), [&](QDialog &dialog) {
        auto &range = static_cast<DateRangeScreen &>(dialog);
        received = range.toDate();
        // Changes the from-date and then leaves by Escape; the test below checks that the shared
        // value is still the 4th.
        range.fromField()->setDate(march(1));
        QTest::keyClick(&range, Qt::Key_Escape);
        return 0;
    });
    ui.onScreen(QStringLiteral("SELDATES"), [&](QDialog &dialog) {
        auto &range = static_cast<DateRangeScreen &>(dialog);
        // The refused date must leave the dialog open, so the same visit can go on to clear both
        // fields and confirm.
        range.toField()->setText(QStringLiteral("31/02/2024"));
        m_f->w->ui.expect(QStringLiteral("'31/02/2024' is not a date"));
        range.okButton()->click();
        refused = range.isVisible();
        range.fromClearButton()->click();
        range.toClearButton()->click();
        range.okButton()->click();
        return 0;
    });
    ui.onScreen(QStringLiteral("SELDATES"), [&](QDialog &dialog) {
        auto &range = static_cast<DateRangeScreen &>(dialog);
        // The visit for the fifth date: it sets the upper end alone.
        range.toField()->setDate(march(2));
        range.okButton()->click();
        return 0;
    });

    // Runs the first handler from opening to OK before it returns, so the shared dates can be
    // checked straight after.
    screen.rangeButton(0)->click();
    QVERIFY(received.isNull());
    QVERIFY(startsInFrom);
    QCOMPARE(sv.daterecdfm, march(4));
    QCOMPARE(sv.daterecdto, march(6));
    QVERIFY(screen.rangeButton(0)->font().bold());
    QVERIFY(!screen.rangeButton(1)->font().bold());

    // Closing keeps the range; the range reaches the selection.
    screen.rangeButton(0)->click();
    QCOMPARE(received, march(6));
    QCOMPARE(sv.daterecdfm, march(4));
    QVERIFY(screen.rangeButton(0)->font().bold());
    QCOMPARE(screen.criteria().dates[0].from, march(4));
    // The range from the 4th to the 6th applies under Any, so sheet 00003 with no received date
    // stays in. ACMEBLD is out because the screen was opened for ACME.
    QCOMPARE(shortKeys(selectSheets(m_f->db(), screen.criteria()).records),
             (QStringList{"ACME TQ 00002", "ACME TQ 00003", "ACME TQ 00004", "ACME TQ 00005"}));

    // A text that is no date is refused; clearing both ends makes the caption plain again.
    screen.rangeButton(0)->click();
    QVERIFY(refused);
    QVERIFY(ui.allMessagesShown());
    QVERIFY(sv.daterecdfm.isNull() && sv.daterecdto.isNull());
    QVERIFY(!screen.rangeButton(0)->font().bold());

    // A range with only a to-date is bold too.
    screen.rangeButton(4)->click();
    QVERIFY(sv.returndatefm.isNull());
    QCOMPARE(sv.returndateto, march(2));
    QVERIFY(screen.rangeButton(4)->font().bold());
}

void TestRegisterReports::excludeBoxFollowsTheActionees() {
    RegisterReportScreen screen(*m_f->w->context, {QStringLiteral("ACME    "), "TQ "});
    screen.show();
    // The exclude box follows focus changes, and a widget gets real focus only in an active
    // window, so the test waits for that first.
    screen.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    QLineEdit *actionee = screen.actioneeField();
    QLineEdit *orActionee = screen.orActioneeField();
    // Eight characters is the width of a company reference.
    QCOMPARE(actionee->maxLength(), 8);
    QCOMPARE(screen.detailsField()->maxLength(), 30);

    actionee->setFocus();
    QTest::keyClicks(actionee, QStringLiteral("zed"));
    QCOMPARE(actionee->text(), QStringLiteral("ZED"));
    // Typing alone does not enable the box; it is updated when the field is left.
    QVERIFY(!screen.excludeBox()->isEnabled());
    orActionee->setFocus();
    QVERIFY(screen.excludeBox()->isEnabled() && screen.excludeLabel()->isEnabled());

    // Now the second reference stands alone. The box has to stay enabled for it and be disabled
    // once both fields are empty.
    actionee->clear();
    QTest::keyClicks(orActionee, QStringLiteral("buildco"));
    screen.detailsField()->setFocus();
    QVERIFY(screen.excludeBox()->isEnabled());
    orActionee->setFocus();
    orActionee->clear();
    screen.detailsField()->setFocus();
    QVERIFY(!screen.excludeBox()->isEnabled() && !screen.excludeLabel()->isEnabled());
}

void TestRegisterReports::clearedActioneeKeepsDealtWithActionees() {
    capturePreviews();
    RegisterReportScreen screen(*m_f->w->context, {QStringLiteral("ACME    "), "TQ "});
    screen.show();
    screen.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    QLineEdit *actionee = screen.actioneeField();
    QCheckBox *exclude = screen.excludeBox();
    actionee->setFocus();
    QTest::keyClicks(actionee, QStringLiteral("zed"));
    // Leaving the field is what enables the box, so it can be ticked only after this.
    screen.detailsField()->setFocus();
    QVERIFY(exclude->isEnabled());
    exclude->setChecked(true);
    QVERIFY(screen.criteria().excludeDealtWith);

    // Emptied and not yet left: the tick no longer counts.
    actionee->setFocus();
    actionee->selectAll();
    QTest::keyClick(actionee, Qt::Key_Delete);
    QVERIFY(!screen.criteria().excludeDealtWith);
    // Left: the box is disabled and its tick cleared with it.
    screen.detailsField()->setFocus();
    QVERIFY(!exclude->isEnabled());
    QVERIFY(!exclude->isChecked());

    // The report lists the dealt-with actionees (marked *), as without the tick.
    QTest::mouseClick(screen.previewButton(), Qt::LeftButton);
    // ZED on sheet 1 and BUILDCO on sheet 2 have dealt with their queries; a tick still in force
    // would remove both from the page.
    QCOMPARE(m_previews, 1);
    QVERIFY(!m_shownParameters.excludeDealtWith);
    QVERIFY(Printed::find(m_report, QStringLiteral("*ZED")));
    QVERIFY(Printed::find(m_report, QStringLiteral("*BUILDCO")));

    // Typing an actionee again enables the box unticked.
    actionee->setFocus();
    QTest::keyClicks(actionee, QStringLiteral("buildco"));
    screen.detailsField()->setFocus();
    QVERIFY(exclude->isEnabled() && !exclude->isChecked());
}

void TestRegisterReports::datePickersChooseAnyDay() {
    RegisterReportScreen screen(*m_f->w->context, {QStringLiteral("ACME    "), "TQ "});
    screen.show();
    SharedValues &sv = m_f->w->sv;
    // Set to true so the test can see it change: the calendar must find it false, which leaves all
    // days open to choice, and the old value must be back afterwards.
    sv.inhibithols = true;
    QList<bool> inhibited;
    QVariantList opened;
    // Stands in for the calendar. It passes the chosen day back in the shared date, and its first
    // argument is the day it was opened on.
    m_f->w->ui.fakeScreen(QStringLiteral("CALENDAR"), [&](const QVariantList &args) {
        inhibited << m_f->w->sv.inhibithols;
        opened << args.value(0);
        m_f->w->sv.date = march(23); // a Saturday
        return int(QDialog::Accepted);
    });
    screen.asAtCalendarButton()->click();
    QCOMPARE(screen.asAtField()->date(), march(23));
    QCOMPARE(opened.last().toDate(), asAt);

    m_f->w->ui.onScreen(QStringLiteral("SELDATES"), [&](QDialog &dialog) {
        auto &range = static_cast<DateRangeScreen &>(dialog);
        // Gives the shared date a value that an empty from-field must not hand to the calendar.
        // The field is opened by F7 and the other by its button, so both ways are covered.
        m_f->w->sv.date = march(2);
        QTest::keyClick(range.fromField(), Qt::Key_F7);
        range.toCalendarButton()->click();
        range.okButton()->click();
        return 0;
    });
    screen.rangeButton(2)->click();
    QCOMPARE(sv.retndatefm, march(23));
    QCOMPARE(sv.retndateto, march(23));
    // Three openings: the as-at date, the from-date and the to-date.
    QCOMPARE(inhibited, (QList<bool>{false, false, false}));
    QVERIFY(sv.inhibithols);
    QVERIFY(opened.at(1).toDate().isNull()); // an empty field opens the calendar on today
}

void TestRegisterReports::previewCompilesAndStoresTheTitle() {
    capturePreviews();
    RegisterReportScreen screen(*m_f->w->context, {QStringLiteral("ACME    "), "TQ "});
    screen.show();
    screen.criterionButton(Criterion::OutstandingAndOverdue)->click();
    screen.secondLineField()->setText(QStringLiteral("Awaiting response"));
    screen.topLineField()->setText(QStringLiteral("TQ Register"));
    screen.actioneeField()->setText(QStringLiteral("BUILDCO"));
    // Setting the text by code moves no focus, so the box is updated by hand here.
    screen.updateExcludeBox();
    screen.columnsButton(ReportColumns::FullNonFinancial)->click();
    // Moves the as-at day to the 14th. Sheets 1 and 2 have no reply and BUILDCO as actionee, so
    // two records come out, and the run writes the new day to the shared date.
    screen.asAtField()->setDate(march(14));
    QTest::mouseClick(screen.previewButton(), Qt::LeftButton);

    QCOMPARE(m_previews, 1);
    // Shown while the preview is open; the line is blank again after the click returns.
    QCOMPARE(m_messageAtPreview, QStringLiteral("Extracted:         2 Records"));
    QCOMPARE(screen.messageLine()->text(), QString());
    QCOMPARE(shortKeys(recordsOf(screen.workTable())),
             (QStringList{"ACME TQ 00001", "ACME TQ 00002"}));
    // The job reads the screen's own rows, not a copy of them.
    QCOMPARE(m_shownSheets.get(), &screen.workTable());
    const SharedValues &sv = m_f->w->sv;
    QCOMPARE(sv.date, march(14));
    QCOMPARE(m_shownParameters.topLine, QStringLiteral("TQ Register"));
    QCOMPARE(m_shownParameters.secondLine, QStringLiteral("Awaiting response"));
    QVERIFY(m_shownParameters.fullForm);
    QVERIFY(!m_shownParameters.excludeDealtWith);
    QCOMPARE(m_shownParameters.type, QStringLiteral("TQ "));
    QCOMPARE(m_shownParameters.originator, QStringLiteral("ACME"));
    // The edited second line is stored for this type under the letter of the criterion, so the
    // next opening can offer it.
    QCOMPARE(QueryTypes::reportTitle(m_f->db(), QStringLiteral("TQ"), u'C'),
             QStringLiteral("Awaiting response"));
    QCOMPARE(m_report.title, QStringLiteral("TQ Register - Awaiting response"));
    QVERIFY(m_report.pages.first().findText(QStringLiteral("As at 14/03/2024")));
    QCOMPARE(m_report.orientation, QPageLayout::Landscape);
    // The full form: the details text under the row.
    QVERIFY(Printed::find(m_report, QStringLiteral("Fire stopping at grid line 4")));

    // The next run over the simple layout with the box ticked.
    screen.excludeBox()->setChecked(true);
    // BUILDCO has dealt with sheet 2, so the tick set above reduces the extract from two records
    // to one.
    screen.columnsButton(ReportColumns::SimpleNonFinancial)->click();
    QTest::mouseClick(screen.previewButton(), Qt::LeftButton);
    QCOMPARE(m_previews, 2);
    QCOMPARE(m_messageAtPreview, QStringLiteral("Extracted:         1 Records"));
    QVERIFY(!m_shownParameters.fullForm);
    QVERIFY(m_shownParameters.excludeDealtWith);
    // The simple layout's rows leave out the texts it does not print.
    QVERIFY(!screen.workTable().keeps(SheetRows::field(QStringLiteral("DETAILS"))));
    QVERIFY(!Printed::find(m_report, QStringLiteral("Fire stopping at grid line 4")));
    // The second run used the same type and criterion, so it left one title row and not two.
    QCOMPARE(Tables::count(m_f->db(), Schema::table(QStringLiteral("POPTQTIT"))), 1);
}

// With no type neither button walks, opens a screen, shows a message or stores a title.
void TestRegisterReports::emptyTypeProducesNothing() {
    capturePreviews();
    RegisterReportScreen screen(*m_f->w->context, {QString(), QString()});
    screen.show();
    screen.topLineField()->setText(QStringLiteral("Nothing"));
    QTest::mouseClick(screen.previewButton(), Qt::LeftButton);
    QTest::mouseClick(screen.printButton(), Qt::LeftButton);
    QCOMPARE(m_previews, 0);
    QVERIFY(m_f->w->ui.screensOpened.isEmpty());
    QCOMPARE(screen.messageLine()->text(), QString());
    QCOMPARE(Tables::count(m_f->db(), Schema::table(QStringLiteral("POPTQTIT"))), 0);
}

void TestRegisterReports::escapeStopsTheWalk() {
    capturePreviews();
    RegisterReportScreen screen(*m_f->w->context, {QString(), "TQ "});
    screen.show();
    // With an interval of 0 the keyboard is looked at without delay, so the Escape posted at the
    // third sheet stops the walk there.
    screen.setKeyInterval(0);
    QStringList messages;
    // The observer is called before the message names the sheet in hand, so each text is one sheet
    // behind: the first call still sees the general wording and the third sees sheet 00002.
    screen.setWalkObserver([&](int walked) {
        messages << screen.messageLine()->text();
        if (walked == 3) {
            // Posted and not sent, so it waits in the event queue until the walk looks for keys.
            // The queue takes ownership of the event.
            QCoreApplication::postEvent(
                screen.previewButton(),
                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        }
    });
    QTest::mouseClick(screen.previewButton(), Qt::LeftButton);
    QCOMPARE(m_previews, 0);
    QVERIFY(screen.isVisible()); // the Escape stopped the walk, not the screen
    QCOMPARE(messages.size(), 3);
    QCOMPARE(messages.at(0), QStringLiteral("Compiling Data..."));
    QCOMPARE(messages.at(1), QStringLiteral("Compiling Data: ACME     00001   "));
    QCOMPARE(messages.at(2), QStringLiteral("Compiling Data: ACME     00002   "));
    QCOMPARE(screen.messageLine()->text(), QString());
    // A stopped walk leaves no partial rows behind that a report could use.
    QVERIFY(screen.workTable().isEmpty());
    // The title was stored before the walk and stays.
    QVERIFY(QueryTypes::hasReportTitle(m_f->db(), QStringLiteral("TQ"), u'A'));

    // The next run goes through.
    screen.setWalkObserver({});
    // The Escape is used up with the stopped run. With no originator given, all eight TQ sheets
    // are walked.
    QTest::mouseClick(screen.previewButton(), Qt::LeftButton);
    QCOMPARE(m_previews, 1);
    QCOMPARE(screen.workTable().size(), 8);
}

void TestRegisterReports::earlierEscapeDoesNotStop() {
    capturePreviews();
    RegisterReportScreen screen(*m_f->w->context, {QString(), "TQ "});
    screen.show();
    screen.setKeyInterval(0);
    m_f->w->ui.onScreen(QStringLiteral("SELDATES"), [](QDialog &dialog) {
        QTest::keyClick(&dialog, Qt::Key_Escape);
        return 0;
    });
    screen.rangeButton(0)->click();
    // A lone key release must not count. Together with the Escape that closed the date screen, it
    // shows that only a press during the walk stops it.
    QCoreApplication::postEvent(&screen,
                                new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
    QTest::mouseClick(screen.previewButton(), Qt::LeftButton);
    QCOMPARE(m_previews, 1);
    QCOMPARE(screen.workTable().size(), 8);
}

void TestRegisterReports::printGoesToThePrinter() {
    capturePreviews();
    RegisterReportScreen screen(*m_f->w->context, {QString(), "TQ "});
    screen.show();
    // Announced before the click, because the message comes up inside it.
    m_f->w->ui.expect(QStringLiteral("Tollivant is unable to print"), Ui::Answer::Ok,
                      QStringLiteral("Problem"));
    QTest::mouseClick(screen.printButton(), Qt::LeftButton);
    QVERIFY(m_f->w->ui.allMessagesShown());
    QCOMPARE(m_previews, 0);
    // The sheets were compiled before printing failed, and the failure does not discard them.
    QCOMPARE(screen.workTable().size(), 8);
    QCOMPARE(screen.messageLine()->text(), QString());
    QVERIFY(screen.isVisible());
}

void TestRegisterReports::badAsAtDateIsRefused() {
    capturePreviews();
    RegisterReportScreen screen(*m_f->w->context, {QString(), "TQ "});
    screen.show();
    // A text in date form that is no day of the calendar. The run is refused before anything is
    // compiled, and the shared date keeps its old value.
    screen.asAtField()->setText(QStringLiteral("30/02/2024"));
    m_f->w->ui.expect(QStringLiteral("'30/02/2024' is not a date"));
    QTest::mouseClick(screen.previewButton(), Qt::LeftButton);
    QVERIFY(m_f->w->ui.allMessagesShown());
    QCOMPARE(m_previews, 0);
    QCOMPARE(m_f->w->sv.date, asAt);
}

void TestRegisterReports::simpleLayout() {
    // The simplified form prints the flagged columns and leaves out the details and remarks.
    m_parameters.fullForm = false;
    m_parameters.topLine = QStringLiteral("Technical Query");
    m_parameters.secondLine = QStringLiteral("All Records Selected");
    const QList<Record> records =
        selectSheets(m_f->db(), criteriaFor(Criterion::AllRecords)).records;
    const PaginatedReport report = run(QStringLiteral("PRNQSHT"), records);
    QCOMPARE(report.pageCount(), 1);
    QCOMPARE(report.orientation, QPageLayout::Landscape);
    const ReportPage &page = report.pages.first();
    for (const QString &text :
         {QStringLiteral("Technical Query"), QStringLiteral("All Records Selected"),
          QStringLiteral("As at 15/03/2024"), QStringLiteral("Page 1 of 1")})
        QVERIFY2(page.findText(text), qPrintable(text));
    QVERIFY(Printed::find(report, QStringLiteral("Type: TQ Technical Query"), true));
    QVERIFY(Printed::find(report, QStringLiteral("8 sheets"), true));

    // The headings: the labels of the dates included in the simplified layout only.
    const QStringList headings{
        "TQ No.",    "Originator", "Issued by Originator", "Due Back from Actionee", "Status",
        "Days Late", "Action By"};
    // The headings must stand on one line and run from left to right in the order of the list.
    const ReportElement *previous = nullptr;
    for (const QString &h : headings) {
        const ReportElement *e = Printed::heading(report, h);
        QVERIFY2(e, qPrintable(h));
        if (previous) {
            QVERIFY(Printed::onOneLine(previous, e));
            QVERIFY(e->rect.left() > previous->rect.left());
        }
        previous = e;
    }
    // These labels exist for the type but were not flagged for the simplified layout.
    for (const QString &h :
         {QStringLiteral("Issued to Actionee"), QStringLiteral("MCI No."),
          QStringLiteral("Returned from Actionee"), QStringLiteral("Further Action By")})
        QVERIFY2(!Printed::heading(report, h), qPrintable(h));

    // One row per sheet in key order, its cells beside each other under their headings.
    const QStringList refs{"ACM00001", "ACM00002", "ACM00003", "ACM00004",
                           "ACM00005", "ACM00006", "ACM00007", "ABS00001"};
    // Rows must run down the page in key order. ABS00001 comes last because its originator ACMEBLD
    // sorts after ACME; by the printed reference it would be first.
    qreal top = 0;
    for (const QString &ref : refs) {
        const ReportElement *e = Printed::find(report, ref);
        QVERIFY2(e && e->rect.top() > top, qPrintable(ref));
        top = e->rect.top();
    }
    const ReportElement *ref = Printed::find(report, QStringLiteral("ACM00001"));
    // Sheet 1 was due on the 8th, seven days before the as-at day; the weekend between is not
    // counted, which gives 5 Days. The space before BUILDCO is the place where a dealt-with
    // actionee has its asterisk.
    const QList<std::pair<QString, QString>> cells = {{"ACME", "Originator"},
                                                      {"01/03/2024", "Issued by Originator"},
                                                      {"08/03/2024", "Due Back from Actionee"},
                                                      {"Overdue from Actionee", "Status"},
                                                      {"5 Days", "Days Late"},
                                                      {" BUILDCO", "Action By"}};
    for (const auto &[text, heading] : cells) {
        const ReportElement *e = nullptr;
        // The same text can appear in other rows, so the run has to share the line of this sheet's
        // reference.
        for (const ReportElement *run : Printed::bodyTexts(report)) {
            if (run->text == text && Printed::onOneLine(run, ref))
                e = run;
        }
        QVERIFY2(e, qPrintable(text));
        const ReportElement *h = Printed::heading(report, heading);
        // A cell belongs to a heading when its left edge falls within the heading's width.
        QVERIFY2(e->rect.left() >= h->rect.left() - 0.01 &&
                     e->rect.left() < h->rect.left() + h->rect.width(),
                 qPrintable(text));
    }
    // The actionees as GET_TQACTION gives them: the dealt-with one marked on the next line.
    const ReportElement *zed = Printed::find(report, QStringLiteral("*ZED"));
    QVERIFY(zed && zed->rect.top() > ref->rect.top());
    // Overdue is printed in dark red, outstanding in black.
    QCOMPARE(Printed::find(report, QStringLiteral("Overdue from Actionee"))->style.color,
             QColor(176, 0, 0));
    QCOMPARE(Printed::find(report, QStringLiteral("Outstanding from Actionee"))->style.color,
             QColor(Qt::black));

    // The summary: counts per status as at the date, returns after it not yet made.
    const QList<std::pair<QString, QString>> counts = {{"No Return Date Specified", "1"},
                                                       {"Overdue from Actionee", "3"},
                                                       {"Outstanding from Actionee", "1"},
                                                       {"Overdue Return to Orig.", "2"},
                                                       {"Outstanding Return to Orig.", "0"},
                                                       {"Completed", "1"},
                                                       {"Total", "8"}};
    const ReportElement *summary = Printed::find(report, QStringLiteral("Summary as at"), true);
    QVERIFY(summary);
    // Sheet 6 counts as overdue besides sheet 1 and the ACMEBLD one, as its reply is after the
    // as-at day; sheets 4 and 7 wait for their return to the originator, and only sheet 5 is
    // complete. The counts add up to 1 + 3 + 1 + 2 + 0 + 1 = 8.
    for (const auto &[word, count] : counts) {
        const ReportElement *w = nullptr;
        for (const ReportElement *run : Printed::bodyTexts(report)) {
            // The status words also stand in the rows above, so the search is limited to what is
            // below the summary's heading.
            if (run->text == word && run->rect.top() > summary->rect.top())
                w = run;
        }
        QVERIFY2(w, qPrintable(word));
        bool found = false;
        for (const ReportElement *run : Printed::bodyTexts(report))
            found |= run->text == count && Printed::onOneLine(run, w);
        QVERIFY2(found, qPrintable(word));
    }
    QVERIFY(Printed::find(report, QStringLiteral("* the recipient has dealt with the sheet")));

    // The PDF carries the same text.
    const QString path = m_f->w->root() + QStringLiteral("register.pdf");
    QVERIFY(ReportPainter::writePdf(report, path));
    if (popplerTool(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed: the PDF text is not checked");
    const QString text = pdfText(path);
    // Checked on its own so that a failure to read the PDF is not reported as a missing sheet.
    QVERIFY2(!text.isEmpty(), "pdftotext read no text from the register's PDF");
    QVERIFY2(text.contains(QStringLiteral("ACM00007")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Overdue Return to Orig.")), qPrintable(text));
}

void TestRegisterReports::fullLayout() {
    m_parameters.fullForm = true;
    const QList<Record> records =
        selectSheets(m_f->db(), criteriaFor(Criterion::AllRecords)).records;
    const PaginatedReport report = run(QStringLiteral("PRNQSHT"), records);
    for (const QString &h :
         {QStringLiteral("MCI No."), QStringLiteral("Issued to Actionee"),
          QStringLiteral("Returned from Actionee"), QStringLiteral("Returned to Originator"),
          QStringLiteral("Further Action By")})
        QVERIFY2(Printed::heading(report, h), qPrintable(h));
    const ReportElement *ref = Printed::find(report, QStringLiteral("ACM00001"));
    const ReportElement *next = Printed::find(report, QStringLiteral("ACM00002"));
    QVERIFY(Printed::find(report, QStringLiteral("M-101")));
    // Under the first sheet's row: its details and the remarks of its recipients, captioned.
    const QList<std::pair<QString, QString>> blocks = {
        {"Details of Query:", "Fire stopping at grid line 4"},
        {"Remarks:", "ZED      (Dealt With) :"},
        {"", "Checked on site"}};
    // Each text must be no higher than the one before and end above the row of the next sheet,
    // which ties it to sheet 1.
    qreal top = ref->rect.bottom();
    for (const auto &[caption, text] : blocks) {
        const ReportElement *e = Printed::find(report, text);
        QVERIFY2(e && e->rect.top() >= top && e->rect.bottom() <= next->rect.top(),
                 qPrintable(text));
        QVERIFY(e->rect.left() > ref->rect.left() + 20);
        // The second line of a remark has no caption of its own, so there is nothing to compare it
        // with.
        if (!caption.isEmpty()) {
            const ReportElement *c = Printed::find(report, caption);
            QVERIFY2(Printed::onOneLine(c, e) && c->rect.right() <= e->rect.left() + 0.01,
                     qPrintable(caption));
        }
        top = e->rect.top();
    }
    QVERIFY(Printed::find(report, QStringLiteral(" ACMEBLD")));
    QVERIFY(Printed::find(report, QStringLiteral("Ductwork clash to be resolved")));
    // Looked up as a heading because this caption is long enough to be broken over several lines.
    QVERIFY(Printed::heading(report, QStringLiteral("Details of Further Action:")));
}

void TestRegisterReports::dealtWithActioneesLeftOut() {
    // This switch works in the layout alone: the selection below still returns all eight sheets,
    // and just the names of dealt-with actionees are left off.
    m_parameters.excludeDealtWith = true;
    const QList<Record> records =
        selectSheets(m_f->db(), criteriaFor(Criterion::AllRecords)).records;
    const PaginatedReport report = run(QStringLiteral("PRNQSHT"), records);
    QVERIFY(Printed::find(report, QStringLiteral(" BUILDCO")));
    QVERIFY(!Printed::find(report, QStringLiteral("*ZED")));
    QVERIFY(!Printed::find(report, QStringLiteral("*BUILDCO")));
}

void TestRegisterReports::longRegisterRepeatsItsHeadings() {
    // Adds 80 sheets, 00010 to 00089, to the eight of init, which gives 88 and more than one page.
    for (int i = 10; i < 90; ++i) {
        m_f->addSheetPlainText("ZED", "TQ", QStringLiteral("%1").arg(i, 5, 10, QChar(u'0')),
                               {{"RETNDATE", march(1)}});
    }
    const QList<Record> records =
        selectSheets(m_f->db(), criteriaFor(Criterion::AllRecords)).records;
    QCOMPARE(records.size(), 88);
    const PaginatedReport report = run(QStringLiteral("PRNQSHT"), records);
    QVERIFY(report.pageCount() >= 2);
    for (const ReportPage &page : report.pages) {
        QVERIFY(page.findText(
            QStringLiteral("Page %1 of %2").arg(page.number).arg(report.pageCount())));
        // A page with rows must repeat the headings, and a page without rows, such as one that
        // holds just the summary, must not have them. Comparing the two flags covers both.
        bool rows = false;
        bool heading = false;
        for (const ReportElement &e : page.elements) {
            if (e.origin != ReportElement::Origin::Body)
                continue;
            rows |= e.text == QStringLiteral("ZED");
            heading |= e.text == QStringLiteral("TQ No.");
            // The margin of 0.01 allows for rounding at the edges of the body area.
            QVERIFY(page.bodyRect.adjusted(-0.01, -0.01, 0.01, 0.01).contains(e.rect));
        }
        QCOMPARE(heading, rows);
    }
    QVERIFY(Printed::find(report, QStringLiteral("00089"), true));
}

// Many sheets' texts are measured side by side: each sheet's lines stay under its own row, in
// key order, and are broken as those of the sheet printed alone.
void TestRegisterReports::longFullRegisterKeepsEachSheetsTexts() {
    m_parameters.fullForm = true;
    // The number of words depends on the sheet, so neighbours differ in height: sheet 100 gets 8 +
    // 700 % 40 = 28 words and sheet 101 gets 8 + 707 % 40 = 35. The words carry multiples of the
    // number, so a text under the wrong row is noticed.
    const auto details = [](int i) {
        QString text = QStringLiteral("Sheet %1 asks").arg(i);
        for (int w = 0; w < 8 + (i * 7) % 40; ++w)
            text += QStringLiteral(" about word%1").arg(w * i);
        return text;
    };
    // Selects anew on each call, since sheets are added between the two reports.
    const auto allSheets = [&] {
        return selectSheets(m_f->db(), criteriaFor(Criterion::AllRecords)).records;
    };
    // Collects the lines of one text block: same band as the starting line, same left edge, and
    // not above it. The left edge keeps out captions and cells of other columns.
    const auto linesOf = [](const PaginatedReport &report, const QString &first) {
        QStringList lines;
        for (const ReportPage &page : report.pages) {
            const ReportElement *start = page.findText(first);
            if (!start)
                continue;
            for (const ReportElement &e : page.elements) {
                if (e.bandIndex == start->bandIndex && e.kind == ReportElement::Kind::Text &&
                    qAbs(e.rect.left() - start->rect.left()) < 0.01 &&
                    e.rect.top() >= start->rect.top() - 0.01)
                    lines << e.text;
            }
        }
        return lines;
    };
    // The reference report has to be made while this is the only long sheet, so that its line
    // breaks owe nothing to the others.
    m_f->addSheetPlainText("ZED", "TQ", "00100", {{"DETAILS", details(100)}});
    const PaginatedReport alone = run(QStringLiteral("PRNQSHT"), allSheets());
    const QStringList aloneLines =
        linesOf(alone, QStringLiteral("Sheet 100 asks about word0 about word100"));
    // The text must really wrap, or the comparison of line breaks below would prove nothing.
    QVERIFY(aloneLines.size() > 1);

    for (int i = 101; i < 200; ++i) {
        m_f->addSheetPlainText("ZED", "TQ", QStringLiteral("%1").arg(i, 5, 10, QChar(u'0')),
                               {{"DETAILS", details(i)}});
    }
    const PaginatedReport report = run(QStringLiteral("PRNQSHT"), allSheets());
    QCOMPARE(linesOf(report, aloneLines.first()), aloneLines);
    int lastPage = 0;
    qreal lastTop = -1;
    for (int i = 100; i < 200; ++i) {
        const QString first = QStringLiteral("Sheet %1 asks").arg(i);
        const ReportPage *page = nullptr;
        const ReportElement *start = nullptr;
        for (const ReportPage &p : report.pages) {
            for (const ReportElement &e : p.elements) {
                // Takes the first run that opens this sheet's text. The number is followed by
                // "asks" and a space, so one sheet's start cannot be taken for another's.
                if (!start && e.text.startsWith(first + u' ')) {
                    page = &p;
                    start = &e;
                }
            }
        }
        QVERIFY2(start, qPrintable(first));
        // The start must be on a later page or lower on the page than the previous sheet's, which
        // keeps the texts in key order.
        QVERIFY2(page->number > lastPage || start->rect.top() > lastTop, qPrintable(first));
        lastPage = page->number;
        lastTop = start->rect.top();
        // Wrapping drops one space per break, so joining the lines with single spaces must give
        // back the whole text, with no line lost or taken from another sheet.
        QCOMPARE(linesOf(report, start->text).join(u' '), details(i));
    }
}

// The rows list headings from left to right, headings that must be missing, cells of sheet 1 and
// the totals. In the last two lists the first entry finds the line and the rest are looked for on
// it.
void TestRegisterReports::financialLayouts_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<QStringList>("firstRow");
    QTest::addColumn<QStringList>("totals");

    // Totals are sums of stored hundredths: estimated values 125000 + 50050 = 175050 print as
    // 1750.50. The estimated cost comes from sheet 1 alone and the agreed cost from sheet 2.
    QTest::newRow("internal") << QStringLiteral("PRNFININT")
                              << QStringList{"TQ No.",         "Originator",      "Status",
                                             "Value Status",   "Estimated Value", "Reported Value",
                                             "Client Offer",   "Value Agreed",    "Cost Status",
                                             "Estimated Cost", "Reported Cost",   "Cost Agreed"}
                              << QStringList{"Details of Query", "Sub-Con. Assessment"}
                              << QStringList{"ACM00001", "Overdue from", "Estimated",
                                             "1250.00",  "Sub-Con.",     "800.00"}
                              << QStringList{"Totals", "1750.50", "800.00", "1000.00"};
    // This layout has the details and the cost columns and must show no value column.
    QTest::newRow("cost only")
        << QStringLiteral("PRNFINEXT")
        << QStringList{"TQ No.",      "Originator",     "Details of Query", "Status",
                       "Cost Status", "Estimated Cost", "Reported Cost",    "Cost Agreed"}
        << QStringList{"Value Status", "Estimated Value", "Value Agreed", "Sub-Con. Assessment"}
        << QStringList{"ACM00001", "Fire stopping at grid line 4", "Sub-Con.", "800.00"}
        << QStringList{"Totals", "800.00", "1000.00"};
    QTest::newRow("value only") << QStringLiteral("PRNFINVAL")
                                << QStringList{"TQ No.",       "Details of Query",
                                               "Value Status", "Estimated Value",
                                               "Client Offer", "Value Agreed"}
                                << QStringList{"Cost Status", "Estimated Cost", "Cost Agreed"}
                                << QStringList{"ACM00001", "Fire stopping at grid line 4",
                                               "Estimated", "1250.00"}
                                << QStringList{"Totals", "1750.50"};
}

// Blanks the COSTSUB label of the type before selecting, so "Sub-Con. Assessment" is among the
// absent headings of the layouts with costs. The type code in the update is padded to its three
// stored characters.
void TestRegisterReports::financialLayouts() {
    QFETCH(QString, layout);
    QFETCH(QStringList, headings);
    QFETCH(QStringList, absent);
    QFETCH(QStringList, firstRow);
    QFETCH(QStringList, totals);

    // A financial label left empty leaves its column out.
    Tables::update(m_f->db(), Schema::table(QStringLiteral("POPTQTYP")),
                   {{QStringLiteral("COSTSUB"), QString()}}, QStringLiteral("WHERE CODE = ?"),
                   {QStringLiteral("TQ ")});
    m_parameters.fullForm = true;
    const QList<Record> records =
        selectSheets(m_f->db(), criteriaFor(Criterion::AllRecords)).records;
    const PaginatedReport report = run(layout, records);
    QCOMPARE(report.orientation, QPageLayout::Landscape);
    const ReportElement *previous = nullptr;
    for (const QString &h : headings) {
        const ReportElement *e = Printed::heading(report, h);
        QVERIFY2(e, qPrintable(h));
        if (previous)
            QVERIFY2(e->rect.left() > previous->rect.left(), qPrintable(h));
        previous = e;
    }
    for (const QString &h : absent)
        QVERIFY2(!Printed::heading(report, h), qPrintable(h));
    // The reference of sheet 1 marks the line on which its other cells are looked for.
    const ReportElement *first = Printed::find(report, firstRow.first());
    for (const QString &cell : firstRow.mid(1)) {
        bool found = false;
        // A narrow column may break a text, as with "Overdue from", so the beginning is enough.
        // Bold runs are ruled out to keep headings and totals from matching.
        for (const ReportElement *e : Printed::bodyTexts(report))
            found |= e->text.startsWith(cell) && Printed::onOneLine(e, first) && !e->style.bold;
        QVERIFY2(found, qPrintable(cell));
    }
    // The totals row closes the table, each total under its column.
    const ReportElement *label = Printed::find(report, totals.first());
    QVERIFY(label && label->style.bold);
    // ABS00001 is the last sheet in key order, so a label below it is below all the rows.
    QVERIFY(label->rect.top() > Printed::find(report, QStringLiteral("ABS00001"))->rect.top());
    for (const QString &total : totals.mid(1)) {
        bool found = false;
        // Totals are compared whole and must be bold, so an equal amount in an ordinary row does
        // not pass for one.
        for (const ReportElement *e : Printed::bodyTexts(report))
            found |= e->text == total && Printed::onOneLine(e, label) && e->style.bold;
        QVERIFY2(found, qPrintable(total));
    }
}

// Supplies main with the QApplication the screens need; the moc file included below belongs to the
// class declared in this .cpp file.
QTEST_MAIN(TestRegisterReports)
#include "tst_registerreports.moc"
