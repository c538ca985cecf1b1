/*
 * Exports the fixture's small register to CSV and to a workbook, and reads the files back to check
 * columns, rows, cell types and formats. init makes a new register and output folder for each
 * test, so a test may change settings or add sheets freely. Most tests take the fixture's request,
 * narrow it if needed, write a file and look at both the returned Outcome and the file itself.
 * Several also list the output folder, since an export must leave nothing else there, even when it
 * is stopped or refused.
 */
#include "exportfixture.h"
#include "officetools.h"
#include "testfiles.h"
#include "xlsxpeek.h"

#include "reports/export/registerexport.h"
#include "reports/registerselection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace RegisterExport;
using ExportFixture::march;

namespace {

// Reduces the columns to their field names, so that one comparison covers both the choice and the
// order.
QStringList fieldsOf(const QList<Column> &columns) {
    QStringList fields;
    for (const Column &c : columns)
        fields << c.field;
    return fields;
}

// The entries of a folder other than . and .., hidden ones too.
QStringList entriesOf(const QString &folder) {
    // Folders count as entries too, which unwritableTargetIsRefused needs for the target that is a
    // folder. Sorting by name keeps the comparisons stable.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Twenty-six captions, so in the workbook they fill columns A to Z; Days Late, the tenth, is
// column J. The string ends with CR LF and can be joined directly to the rows that follow.
const QString tqHeader = QStringLiteral(
    "TQ No.,Originator,MCI No.,Issued by Originator,Issued to Actionee,Due Back from Actionee,"
    "Returned from Actionee,Returned to Originator,Status,Days Late,Action By,"
    "Further Action By,Details of Query,Response,Details of Further Action,Remarks,"
    "Value Status,Estimated Value,Reported Value,Client Offer,Value Agreed,Cost Status,"
    "Estimated Cost,Reported Cost,Sub-Con. Assessment,Cost Agreed\r\n");

} // namespace

class TestRegisterExport : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void columnsFollowTheType_data();
    void columnsFollowTheType();
    void csvQuotesAndDatesAsRfc4180Asks();
    void rowsAreTheReportsSelection();
    void workbookHoldsRealDatesAndNumbers_data();
    void workbookHoldsRealDatesAndNumbers();
    void workbookNamesTheSelection();
    void libreOfficeReadsTheWorkbook();
    void overlongTextIsCutAndCounted();
    void stoppedExportLeavesTheEarlierFile_data();
    void stoppedExportLeavesTheEarlierFile();
    void unwritableTargetIsRefused_data();
    void unwritableTargetIsRefused();

private:
    Database &db() { return m_f->db(); }
    const SharedValues &sv() { return m_f->w->sv; }

    // Holds the database that db() and sv() refer to, so their references are good only until
    // cleanup.
    std::unique_ptr<RegisterFixture> m_f;
    std::unique_ptr<QTemporaryDir> m_out;
};

void TestRegisterExport::init() {
    m_f = std::make_unique<RegisterFixture>();
    ExportFixture::fill(*m_f);
    m_out = std::make_unique<QTemporaryDir>();
    // Stops the test early if there is no folder to write to.
    QVERIFY(m_out->isValid());
}

void TestRegisterExport::cleanup() {
    m_f.reset();
    m_out.reset();
}

void TestRegisterExport::columnsFollowTheType_data() {
    QTest::addColumn<QString>("type");
    // The figures choice travels as a plain int and is cast back in the test.
    QTest::addColumn<int>("figures");
    QTest::addColumn<QStringList>("fields");
    // The sixteen columns without amounts. The figures choice adds the five value columns, the
    // five cost columns, both or neither behind them.
    const QStringList front{"QUERYNO",  "MADEBY",     "MCINO",   "DATERECD", "ISSUDATE", "RETNDATE",
                            "RETEDATE", "RETURNDATE", "STATUS",  "DAYSLATE", "ACTION",   "ACTIONBY",
                            "DETAILS",  "RESPONSE",   "FURTHER", "REMARKS"};
    const QStringList values{"VALUESTATU", "VALUEEST", "VALUERPT", "VALUECLI", "VALUEAGR"};
    const QStringList costs{"COSTSTATUS", "COSTEST", "COSTRPT", "COSTSUB", "COSTAGR"};
    QTest::newRow("every label, every figure")
        << "TQ" << int(Figures::CostAndValue) << front + values + costs;
    QTest::newRow("cost only") << "TQ" << int(Figures::CostOnly) << front + costs;
    QTest::newRow("value only") << "TQ" << int(Figures::ValueOnly) << front + values;
    QTest::newRow("no figures") << "TQ" << int(Figures::None) << front;
    // No return to the originator, no further action or its recipients, no amount labels.
    QTest::newRow("a type with fewer labels")
        << "CVI" << int(Figures::CostAndValue)
        << QStringList{"QUERYNO",  "MADEBY", "MCINO",    "DATERECD", "ISSUDATE", "RETNDATE",
                       "RETEDATE", "STATUS", "DAYSLATE", "ACTION",   "DETAILS",  "RESPONSE"};
}

void TestRegisterExport::columnsFollowTheType() {
    QFETCH(QString, type);
    QFETCH(int, figures);
    QFETCH(QStringList, fields);
    Request request = ExportFixture::request(type);
    request.figures = Figures(figures);
    const QList<Column> columns = RegisterExport::columns(db(), request);
    // Has to come before the lookups below, which use positions in fields as positions in columns.
    QCOMPARE(fieldsOf(columns), fields);
    // The type's labels head the columns; the derived ones have captions of their own.
    QCOMPARE(columns.at(0).header, type == u"TQ" ? QStringLiteral("TQ No.") : "CVI No.");
    QCOMPARE(columns.at(fields.indexOf("STATUS")).header, QStringLiteral("Status"));
    QCOMPARE(columns.at(fields.indexOf("DATERECD")).kind, Kind::Date);
    QCOMPARE(columns.at(fields.indexOf("DAYSLATE")).kind, Kind::Count);
    // Guarded because indexOf gives -1 for a missing field, and at(-1) is out of range.
    if (fields.contains("COSTEST"))
        QCOMPARE(columns.at(fields.indexOf("COSTEST")).kind, Kind::Amount);
}

void TestRegisterExport::csvQuotesAndDatesAsRfc4180Asks() {
    const QString path = m_out->filePath(QStringLiteral("register.csv"));
    const Outcome done = writeCsv(db(), sv(), ExportFixture::request(), path);
    QVERIFY2(done.written, qPrintable(done.problem));
    // Two sheets of ACME and one of BUILDCO. The CVI sheet in the same register is left out by the
    // type.
    QCOMPARE(done.sheets, 3);

    const QByteArray bytes = readFile(path);
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(bytes.mid(3));
    // The first sheet was due on 8 March and the as-at date is 15 March. That is seven calendar
    // days with one weekend between, and five days late are expected. Line breaks inside a cell
    // are a lone LF, while a record ends with CR LF.
    const QStringList expected{
        tqHeader,
        // Quotes doubled; commas and line breaks inside a quoted cell; ISO dates; days late
        // and amounts as plain numbers; each recipient a line of its own.
        QStringLiteral("ACM00001,ACME,M-101,2024-03-01,2024-03-04,2024-03-08,,,"
                       "Overdue from Actionee,5,\"BUILDCO\nZED (Dealt With)\",BUILDCO,"
                       "\"Fire stopping, \"\"type B\"\"\nat grid line 4\","
                       "\"ZED (Dealt With) :\nChecked on site\nSee sketch\",,"
                       "\"BUILDCO :\nAgreed, proceed\",Estimated,1250.00,0.00,0.00,0.00,"
                       "Sub-Con. Assessment,-800.50,0.00,0.00,0.00\r\n"),
        // A text that a spreadsheet program would run as a formula is kept a text.
        QStringLiteral("ACM00002,ACME,,2024-03-06,,2024-03-15,2024-03-12,,"
                       "Outstanding Return to Orig.,,,,'=SUM(A1:A2) is not a formula,,"
                       "Ductwork clash,,,0.00,0.00,0.00,0.00,,0.00,0.00,0.00,0.00\r\n"),
        QStringLiteral("BCO00001,BUILDCO,,2024-03-02,,,,,No Return Date Specified,,,,,,,,,"
                       "0.00,0.00,0.00,0.00,,0.00,0.00,0.00,0.00\r\n"),
    };
    // Comparing the whole text also fixes the order of the rows and the final line break.
    QCOMPARE(text, expected.join(QString()));
    QCOMPARE(entriesOf(m_out->path()), QStringList{"register.csv"});
}

void TestRegisterExport::rowsAreTheReportsSelection() {
    // Overdue only, as at 15 March, of one originator, without dealt-with actionees.
    Request request = ExportFixture::request();
    // The options of the overdue preset, one for each date criterion and in the same order as
    // criteria.dates, so one index serves both.
    const auto options =
        RegisterSelection::criterionOptions(RegisterSelection::Criterion::OverdueOnly);
    for (int i = 0; i < RegisterSelection::dateCount; ++i)
        request.criteria.dates[i].option = options[i];
    // Leaves out BUILDCO's sheet. Of ACME's two, 00002 was due on the as-at day and is already
    // returned, so 00001 alone remains.
    request.criteria.originator = QStringLiteral("ACME");
    request.criteria.excludeDealtWith = true;
    // The selection itself comes from the criteria, as selectSheets below is not given this value.
    // It is set to match the options copied above.
    request.criterion = RegisterSelection::Criterion::OverdueOnly;
    // Checks the report's own selection first, so that the export is compared with a known count
    // of one.
    QCOMPARE(RegisterSelection::selectSheets(db(), request.criteria).records.size(), 1);

    const QString path = m_out->filePath(QStringLiteral("overdue.csv"));
    const Outcome done = writeCsv(db(), sv(), request, path);
    QVERIFY2(done.written, qPrintable(done.problem));
    QCOMPARE(done.sheets, 1);
    const QStringList lines =
        QString::fromUtf8(readFile(path).mid(3)).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 3); // header, one sheet, the empty text after the last CR LF
    QVERIFY2(lines.at(1).startsWith(QStringLiteral("ACM00001,")), qPrintable(lines.at(1)));
    // As the report: the actionee who has dealt with the sheet is left out of the list.
    QVERIFY2(lines.at(1).contains(QStringLiteral(",5,BUILDCO,BUILDCO,")), qPrintable(lines.at(1)));
}

void TestRegisterExport::workbookHoldsRealDatesAndNumbers_data() {
    QTest::addColumn<bool>("us");
    QTest::addColumn<QString>("dateFormat");
    QTest::newRow("day/month/year") << false << "dd/mm/yyyy";
    QTest::newRow("US project") << true << "mm/dd/yyyy";
}

void TestRegisterExport::workbookHoldsRealDatesAndNumbers() {
    QFETCH(bool, us);
    QFETCH(QString, dateFormat);
    // Set after init has filled the register and before the export reads it.
    m_f->w->sv.usDateFormat = us;
    const QString path = m_out->filePath(QStringLiteral("register.xlsx"));
    const Outcome done = writeXlsx(db(), sv(), ExportFixture::request(), path);
    QVERIFY2(done.written, qPrintable(done.problem));
    QCOMPARE(done.sheets, 3);
    QCOMPARE(entriesOf(m_out->path()), QStringList{"register.xlsx"});

    const XlsxPeek book(path);
    QVERIFY(book.isOpen());
    QCOMPARE(book.sheetNames(), (QStringList{"Register", "Selection"}));
    // Sheets are counted from 1: this is Register, and 2 is Selection.
    const QMap<QString, XlsxPeek::Cell> cells = book.cells(1);

    // The header row: the captions, bold, frozen, with a filter over every row.
    QCOMPARE(cells.value("A1").value, QStringLiteral("TQ No."));
    QCOMPARE(cells.value("D1").value, QStringLiteral("Issued by Originator"));
    QCOMPARE(cells.value("Z1").value, QStringLiteral("Cost Agreed"));
    QVERIFY(book.style(cells.value("A1").style).bold);
    const QString sheetXml = QString::fromUtf8(book.part("xl/worksheets/sheet1.xml"));
    QVERIFY2(sheetXml.contains(QStringLiteral("ySplit=\"1\"")) &&
                 sheetXml.contains(QStringLiteral("state=\"frozen\"")),
             "the header row is frozen");
    // Row 1 is the header and rows 2 to 4 are the three sheets, hence A1:Z4.
    QVERIFY2(sheetXml.contains(QStringLiteral("<autoFilter ref=\"A1:Z4\"")),
             "the filter covers the header and the three rows");
    QVERIFY2(sheetXml.contains(QStringLiteral("<col ")), "the columns have widths");

    // A date is a number with a date format; the empty date is no cell at all.
    const XlsxPeek::Cell issued = cells.value("D2");
    QCOMPARE(issued.type, QStringLiteral("n"));
    // A date is stored as a count of days; in the usual 1900 date system, 1 March 2024 is 45352.
    // The cell's number format is what makes it look like a date.
    QCOMPARE(issued.value.toDouble(), serialOf(2024, 3, 1));
    QCOMPARE(book.style(issued.style).numberFormat, dateFormat);
    // Column G is Returned from Actionee, which the first sheet does not have.
    QVERIFY(!cells.contains("G2"));
    // Amounts and days late are numbers.
    const XlsxPeek::Cell value = cells.value("R2");
    QCOMPARE(value.type, QStringLiteral("n"));
    // The fixture's 125000 hundredths. The cell holds the bare number, and the thousands separator
    // comes from the format.
    QCOMPARE(value.value.toDouble(), 1250.0);
    QCOMPARE(book.style(value.style).numberFormat, QStringLiteral("#,##0.00"));
    QCOMPARE(cells.value("W2").value.toDouble(), -800.5);
    QCOMPARE(cells.value("J2").type, QStringLiteral("n"));
    QCOMPARE(cells.value("J2").value, QStringLiteral("5"));
    // Texts are whole, wrapped, with their line breaks; a leading '=' stays a text.
    const XlsxPeek::Cell details = cells.value("M2");
    // An inline string keeps its text in the cell itself and is not evaluated.
    QCOMPARE(details.type, QStringLiteral("inlineStr"));
    QCOMPARE(details.value, QStringLiteral("Fire stopping, \"type B\"\nat grid line 4"));
    QVERIFY(book.style(details.style).wrapped);
    QCOMPARE(cells.value("N2").value,
             QStringLiteral("ZED (Dealt With) :\nChecked on site\nSee sketch"));
    // The cell type already marks this as text, so the workbook needs no apostrophe before the
    // '=', unlike the CSV file.
    QCOMPARE(cells.value("M3").type, QStringLiteral("inlineStr"));
    QCOMPARE(cells.value("M3").value, QStringLiteral("=SUM(A1:A2) is not a formula"));
    QCOMPARE(cells.value("A4").value, QStringLiteral("BCO00001"));
    QCOMPARE(cells.value("I4").value, QStringLiteral("No Return Date Specified"));

    // The project in the document's properties.
    const QString core = QString::fromUtf8(book.part("docProps/core.xml"));
    // The title is the project name that ExportFixture::fill gives.
    QVERIFY2(core.contains(QStringLiteral("<dc:title>Riverside Hospital Extension</dc:title>")),
             qPrintable(core));
}

void TestRegisterExport::workbookNamesTheSelection() {
    // Chosen so that no sheet fits: 00002 lies in the date range, but its details do not mention
    // fire, and BUILDCO's sheet has another originator.
    Request request = ExportFixture::request();
    request.criteria.originator = QStringLiteral("ACME");
    // Sets just the lower bound. The first date criterion is the one shown as "Issued by
    // Originator", and its option stays at "Any".
    request.criteria.dates[0].from = march(2);
    request.criteria.details = QStringLiteral("FIRE");
    // Without a preset, the Status Criteria line reads "Manual Criteria".
    request.criterion = RegisterSelection::Criterion::None;
    request.figures = Figures::CostOnly;
    const QString path = m_out->filePath(QStringLiteral("register.xlsx"));
    const Outcome done = writeXlsx(db(), sv(), request, path);
    QVERIFY2(done.written, qPrintable(done.problem));
    QCOMPARE(done.sheets, 0); // 00001 was issued on 1 March, before the range

    const XlsxPeek book(path);
    // Pairs the caption in column A with the value in column B of the same row: "A5" leads to
    // "B5". The checks then do not depend on which row a caption stands in.
    QMap<QString, XlsxPeek::Cell> byCaption;
    const QMap<QString, XlsxPeek::Cell> cells = book.cells(2);
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        if (it.key().startsWith(u'A'))
            byCaption.insert(it->value, cells.value(u'B' + it.key().mid(1)));
    }
    QCOMPARE(byCaption.value("Project Title").value,
             QStringLiteral("Riverside Hospital Extension"));
    QCOMPARE(byCaption.value("Type").value, QStringLiteral("TQ Technical Query"));
    QCOMPARE(byCaption.value("Originator").value, QStringLiteral("ACME"));
    const XlsxPeek::Cell asAt = byCaption.value("As at Date");
    // The as-at date is a real date here too, with the project's date format, while the range
    // below is plain text.
    QCOMPARE(asAt.value.toDouble(), serialOf(2024, 3, 15));
    QCOMPARE(book.style(asAt.style).numberFormat, QStringLiteral("dd/mm/yyyy"));
    QCOMPARE(byCaption.value("Status Criteria").value, QStringLiteral("Manual Criteria"));
    QCOMPARE(byCaption.value("Issued by Originator").value, QStringLiteral("Any, from 02/03/2024"));
    QCOMPARE(byCaption.value("Details of Query Contain").value, QStringLiteral("FIRE"));
    QCOMPARE(byCaption.value("Figures").value, QStringLiteral("Cost Only"));
    QCOMPARE(byCaption.value("Sheets").value, QStringLiteral("0"));
    // An empty selection still has its header row and filter.
    QCOMPARE(book.cells(1).value("A1").value, QStringLiteral("TQ No."));
}

void TestRegisterExport::libreOfficeReadsTheWorkbook() {
    // An empty result means that no LibreOffice was found, and the test is then skipped instead of
    // failed.
    const QString office = officeProgram();
    if (office.isEmpty())
        QSKIP("LibreOffice is not installed");
    const QString path = m_out->filePath(QStringLiteral("register.xlsx"));
    QVERIFY(writeXlsx(db(), sv(), ExportFixture::request(), path).written);
    // The conversion gets its own profile folder, so it keeps clear of the user's LibreOffice
    // settings. The folder goes at the end of the test.
    QTemporaryDir converted;
    // To CSV with the cells' contents as shown (the ninth option of the filter).
    const QString csv = convertWithOffice(
        office, converted.filePath(QStringLiteral("profile")), path,
        QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true"),
        converted.path());
    QVERIFY2(!csv.isEmpty(), "LibreOffice converts the workbook");
    const QString text = QString::fromUtf8(readFile(csv));
    // The dates as the project writes them, the amounts with two decimals.
    QString missing;
    // The texts are listed in the order in which they stand in the rows, so a row out of place
    // fails as well. What was not found goes into the failure message.
    QVERIFY2(
        inOrder(text,
                {"TQ No.", "ACM00001", "01/03/2024", "08/03/2024", "Overdue from Actionee",
                 "1,250.00", "-800.50", "ACM00002", "=SUM(A1:A2) is not a formula", "BCO00001"},
                &missing),
        qPrintable(missing + QStringLiteral(" in ") + text));
}

void TestRegisterExport::overlongTextIsCutAndCounted() {
    // A text longer than a cell holds, in one paragraph of words.
    QString words;
    // Adds ten characters at a time, so it stops at exactly 40000.
    while (words.size() < 40000)
        words += QStringLiteral("abcdefghi ");
    // Becomes the fourth TQ sheet and sorts last, so its details are in cell M5.
    m_f->addSheetPlainText("ZED", "TQ", "00001", {{"DETAILS", words}});
    const QString xlsx = m_out->filePath(QStringLiteral("long.xlsx"));
    const Outcome done = writeXlsx(db(), sv(), ExportFixture::request(), xlsx);
    QVERIFY2(done.written, qPrintable(done.problem));
    QCOMPARE(done.cutCells, 1);
    // The most characters a spreadsheet cell can hold; the rest of the 40000 is cut, and cutCells
    // reports it.
    QCOMPARE(XlsxPeek(xlsx).cells(1).value("M5").value.size(), 32767);
    // A CSV cell has no such limit.
    const QString csv = m_out->filePath(QStringLiteral("long.csv"));
    const Outcome csvDone = writeCsv(db(), sv(), ExportFixture::request(), csv);
    QCOMPARE(csvDone.cutCells, 0);
    QVERIFY(readFile(csv).size() > 40000);
}

void TestRegisterExport::stoppedExportLeavesTheEarlierFile_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("xlsx") << "register.xlsx";
    QTest::newRow("csv") << "register.csv";
}

void TestRegisterExport::stoppedExportLeavesTheEarlierFile() {
    QFETCH(QString, name);
    const QString path = m_out->filePath(name);
    // The earlier file is there before the export starts, so a writer that opened the target at
    // once would destroy it.
    QVERIFY(writeFile(path, "the earlier export"));
    int walked = 0;
    // The callback returns true on its first call and false on its second, which stops the export
    // after it has begun. The format follows from the file's extension.
    const Outcome done = write(db(), sv(), ExportFixture::request(), path, formatOf(path),
                               [&](const QString &, const QString &) { return ++walked < 2; });
    QVERIFY(done.stopped);
    QVERIFY(!done.written);
    QCOMPARE(readFile(path), QByteArray("the earlier export"));
    // The unfinished export must not leave a partial file beside the earlier one.
    QCOMPARE(entriesOf(m_out->path()), QStringList{name});

    // Not stopped, it replaces the earlier file.
    QVERIFY(write(db(), sv(), ExportFixture::request(), path, formatOf(path)).written);
    QVERIFY(readFile(path) != QByteArray("the earlier export"));
    QCOMPARE(entriesOf(m_out->path()), QStringList{name});
}

void TestRegisterExport::unwritableTargetIsRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("where");
    // Two names with three obstacles each make six rows. addRow formats its text like printf,
    // hence qPrintable.
    for (const QString &name : {QStringLiteral("register.xlsx"), QStringLiteral("register.csv")}) {
        QTest::addRow("%s in a missing folder", qPrintable(name)) << name << "missing";
        QTest::addRow("%s that is a folder", qPrintable(name)) << name << "folder";
        QTest::addRow("%s in a read-only folder", qPrintable(name)) << name << "read-only";
    }
}

void TestRegisterExport::unwritableTargetIsRefused() {
    QFETCH(QString, name);
    QFETCH(QString, where);
    // The target gets a folder of its own inside m_out, so the change of permissions below does
    // not touch m_out itself.
    const QString folder = m_out->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(folder));
    QString path = QDir(folder).filePath(name);
    QString problem;
    if (where == u"missing") {
        path = m_out->filePath(QStringLiteral("nowhere/") + name);
        problem = QStringLiteral("does not exist");
    } else if (where == u"folder") {
        // Makes a folder that bears the name of the file to be written.
        QVERIFY(QDir().mkpath(path));
        problem = QStringLiteral("is a folder");
    } else {
        // Permission bits do not hold for root, so the write would succeed. The skip comes before
        // the permissions are changed.
        if (::geteuid() == 0)
            QSKIP("a read-only folder does not stop the superuser");
        // Read and execute without write: the folder can be listed and entered, but no file can be
        // created in it.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        problem = QStringLiteral("cannot be written");
    }
    const Outcome done = write(db(), sv(), ExportFixture::request(), path, formatOf(path));
    // Comes before the checks because a failing one returns at once, and a folder left read-only
    // could not be emptied by QTemporaryDir.
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(!done.written);
    QVERIFY2(done.problem.contains(problem), qPrintable(done.problem));
    // A refused export adds nothing to the folder. In the "folder" case the one entry is the
    // folder that the test made itself.
    QCOMPARE(entriesOf(folder), where == u"folder" ? QStringList{name} : QStringList{});
}

// The exports are written and read back without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestRegisterExport)
#include "tst_registerexport.moc"
