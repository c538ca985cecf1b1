// The import of an existing query log into the register: the dry run's count and its refused
// rows with their reasons, the sheets, recipients and companies the import stores in one
// transaction, the mapping saved for the next log of the same shape, and bad input that leaves
// the register as it was.

#include "base/errors.h"
#include "core/companies/companies.h"
#include "core/logimport/logimport.h"
#include "core/logimport/logtable.h"
#include "core/logimport/savedmappings.h"
#include "core/queries/recipients.h"
#include "logfixtures.h"
#include "registerfixture.h"
#include "storage/memotext.h"

#include <QTest>

using namespace LogFixtures;

namespace {

// Every row of every project table as stored, to tell that nothing changed.
QStringList everyRow(Database &db) {
    // Rows are read in rowid order and the values joined as text, so two calls can be compared as
    // plain lists. A failed comparison then shows the first row that differs.
    QStringList rows;
    for (const TableDef &table : Schema::projectTables()) {
        // SQL cannot bind a table name as a parameter, so it is put into the statement from the
        // schema's own list.
        Statement st =
            db.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table.name));
        while (st.step()) {
            QStringList values;
            for (int c = 0; c < st.columnCount(); ++c)
                values << st.column(c).toString();
            // The table name leads the line, so equal values in two tables remain different rows.
            rows << table.name + u'|' + values.join(u'|');
        }
    }
    return rows;
}

// Turns notes into the wording a user sees, such as "row 11: no number", so the tests check row
// and reason together.
QStringList lines(const QList<LogImport::RowNote> &notes) {
    QStringList out;
    for (const LogImport::RowNote &n : notes)
        out << LogImport::lineOf(n);
    return out;
}

// A log with every awkward case, as a spreadsheet program saves it with ';' separators and a
// byte-order mark: a title row and a blank row above the headings, line breaks, quotes and
// separators in cells, a day number for a date, 29/02/2023, keys taken, a total row.
const char awkwardLog[] =
    "\xEF\xBB\xBFProject X - TQ Log;;;;;;;;;\r\n"
    ";;;;;;;;;\r\n"
    "TQ Ref;From;Raised;Due;Subject;To;Response;Status;Other Ref;Type\r\n"
    "ABC-0001;ABC;01/03/2023;15/03/2023;\"Line one\r\nline \"\"two\"\"; with semicolon\";"
    "XYZ (Dealt With);\"We agree.\r\nSee drawing\";Closed;REF-1234567890123456;\r\n"
    "ABC-0002;Acme Builders Ltd;45000;;Second;\"XYZ\r\nABC\";;Open;;\r\n"
    ";;;;;;;;;\r\n"
    "ABC-0003;ABC;29/02/2023;;Third;;;;;\r\n"
    "0005;ABC;;;Existing;;;;;TQ\r\n"
    "ABC-123456;ABC;;;Too long;;;;;\r\n"
    "ABC-0001;ABC;;;Again;;;;;\r\n"
    ";ABC;;;No number;;;;;\r\n"
    "XY-7;;02/03/2023;;By the prefix;;;;;\r\n"
    "RFI-8;XYZ;;;The type from the number;;;;;\r\n"
    "ABC-0009;ABC;;;Bad type;;;;;QQ\r\n"
    "ABC-0010;ABC;;;;;;;;\r\n"
    "Total;;;;;;;;;\r\n";

} // namespace

// Each test works on a fresh register made by init(). Most write a log into the project folder,
// take the suggested mapping through startingMapping(), adjust it if needed, and then compare the
// import's result and the stored rows with what the log held.
class TestLogImport : public QObject {
    Q_OBJECT

private:
    // Created in init() and dropped in cleanup(), so neither sheets nor saved mappings pass from
    // one test to the next.
    std::unique_ptr<RegisterFixture> f;
    QString file(const QString &name) const { return f->w->root() + name; }

    // The mapping the import starts from for a log.
    LogMapping startingMapping(const QString &path, const QString &type = QStringLiteral("TQ")) {
        // Twenty rows are read because the suggestion is given sample rows as well as the
        // headings.
        const LogTable::Preview p = LogTable::preview(path, {}, 20);
        return LogImport::startingMapping(f->db(), f->w->sv.datalocation, p.headings, p.rows, type,
                                          false);
    }

private slots:
    // Qt Test runs this before each test function and again for each row of test data.
    void init() {
        f = std::make_unique<RegisterFixture>();
        f->addTypeWithLabels("TQ", "Technical Query", RegisterFixture::queryLabels());
        f->addTypeWithLabels("RFI", "Request for Information", {{"MADEBY", "Originator"}});
        f->addCompany("ABC", "ABC", 0, "ABC Contractors");
        // The prefix XY differs from the reference XYZ, so XY-7 in the awkward log can be traced
        // to this company by its prefix alone.
        f->addCompany("XYZ", "XY", 0, "XYZ Design");
        // Takes the key that row 8 of the awkward log asks for, so that row must be refused as
        // already in the register.
        f->addSheet("ABC", "TQ", "00005");
    }
    void cleanup() { f.reset(); }

    void awkwardLogDryRunAndImport() {
        QVERIFY(writeBytes(file("log.csv"), awkwardLog));
        const LogMapping mapping = startingMapping(file("log.csv"));
        // Shows that the headings were found below the title and the blank row, and which field
        // each one was taken for. Reading a single row is enough here, as just the headings are
        // used.
        QCOMPARE(
            LogMappings::text(mapping.columns, LogTable::preview(file("log.csv"), {}, 1).headings),
            QString("TQ Ref=number; From=originator; Raised=raised; Due=due; "
                    "Subject=details; To=actionees; Response=response; Status=dealtwith; "
                    "Other Ref=otherref; Type=type"));
        // Taken before the dry run, so that the comparison after it covers all project tables and
        // not just the sheets.
        const QStringList before = everyRow(f->db());

        const LogImport::Result planned =
            LogImport::dryRun(f->db(), {file("log.csv"), {}}, mapping);
        QVERIFY2(planned.ok(), qPrintable(planned.problem));
        // The title is row 1 and the blank row is row 2. Rows are counted as a spreadsheet shows
        // them: a line break inside quotes does not start a new one, so ABC-0001 is row 4 although
        // it covers several lines of the file.
        QCOMPARE(planned.headingRow, 3);
        // Row 10 clashes with row 4 of the same file, not with the register, so the check also has
        // to remember the keys met earlier in the log. Row 8 has no prefix and gets its key from
        // the From and Type columns.
        QCOMPARE(lines(planned.refused),
                 (QStringList{
                     "row 7: the date \"29/02/2023\" in \"Raised\" is not a date",
                     "row 8: the key ABC TQ 00005 is already in the register",
                     "row 9: the number \"ABC-123456\" is too long: a query number has at most 5 "
                     "digits",
                     "row 10: the key ABC TQ 00001 is the same as row 4's",
                     "row 11: no number",
                     "row 14: there is no query type \"QQ\" in the register",
                     "row 15: The 'Details of Query' Must be Completed",
                     "row 16: a total row, not a query",
                 }));
        // Rows 4, 5, 12 and 13 are accepted. With the 8 refused that makes 12 of the 13 rows below
        // the headings; the blank row 6 counts as neither.
        QCOMPARE(planned.added, 4);
        QCOMPARE(planned.refusedCount, 8);
        // A text that is too long is shortened and reported, and its row is still imported. REF-
        // and the first 11 digits make the 15 characters that fit.
        QCOMPARE(lines(planned.cuts),
                 QStringList{"row 4: \"Other Ref\" cut to 15 characters: \"REF-12345678901\" "
                             "(was \"REF-1234567890123456\")"});
        // Acme Builders Ltd is the one name the register does not know. Its reference is the first
        // 8 letters in capitals, without the space.
        QCOMPARE(planned.newCompanies.size(), 1);
        QCOMPARE(planned.newCompanies.first().ref, QString("ACMEBUIL"));
        QCOMPARE(planned.newCompanies.first().name, QString("Acme Builders Ltd"));
        QCOMPARE(everyRow(f->db()), before);

        LogImport::Options options;
        options.addCompanies = true;
        const LogImport::Result done =
            LogImport::run(f->db(), {file("log.csv"), {}}, mapping, options);
        QVERIFY2(done.ok(), qPrintable(done.problem));
        QCOMPARE(done.added, 4);
        // The real import has to refuse the same rows for the same reasons, or the dry run would
        // mislead the user.
        QCOMPARE(lines(done.refused), lines(planned.refused));
        // The 4 imported sheets and the one from init().
        QCOMPARE(f->count("POPTQ"), 5);

        const Record first = f->sheet(RegisterFixture::key("ABC", "TQ", "00001"));
        // The stored text ends its lines with CR LF, the last one included. The doubled quotes of
        // the CSV have become single ones, and the semicolon inside the quotes did not split the
        // cell.
        QCOMPARE(uncodeText(first.text("DETAILS")),
                 QString("Line one\r\nline \"two\"; with semicolon\r\n"));
        QCOMPARE(first.date("DATERECD"), QDate(2023, 3, 1));
        QCOMPARE(first.date("RETNDATE"), QDate(2023, 3, 15));
        // The log has no column for this date, so it stays empty and is not filled from another
        // one.
        QCOMPARE(first.date("ISSUDATE"), QDate());
        QCOMPARE(first.trimmed("MCINO"), QString("REF-12345678901"));
        // The status Closed marks the sheet itself as dealt with. The note in brackets after XYZ
        // does the same for the recipient further down.
        QVERIFY(first.flag("DEALTWITH"));
        const QList<Record> recipients =
            Recipients::forSheet(f->db(), RegisterFixture::key("ABC", "TQ", "00001"));
        QCOMPARE(recipients.size(), 1);
        QCOMPARE(recipients.first().trimmed("NAMEREF"), QString("XYZ"));
        QCOMPARE(recipients.first().text("LEVEL"), QString("A"));
        QVERIFY(recipients.first().flag("DEALTWITH"));
        // The response is stored as the comment of the row's one actionee.
        QCOMPARE(Recipients::plainComments(recipients.first()),
                 QString("We agree.\r\nSee drawing\r\n"));

        // A day number, a new company, two actionees on two lines.
        const Record second = f->sheet(RegisterFixture::key("ACMEBUIL", "TQ", "00002"));
        // Spreadsheets count days from 30 December 1899, which makes day 45000 the 15th of March
        // 2023.
        QCOMPARE(second.date("DATERECD"), QDate(2023, 3, 15));
        // The status Open leaves the flag unset.
        QVERIFY(!second.flag("DEALTWITH"));
        QCOMPARE(
            Recipients::forSheet(f->db(), RegisterFixture::key("ACMEBUIL", "TQ", "00002")).size(),
            2);
        const std::optional<Record> acme = Companies::find(f->db(), "ACMEBUIL");
        QVERIFY(acme);
        QCOMPARE(acme->trimmed("NAME"), QString("Acme Builders Ltd"));
        // ABC has the prefix already: the new company does not take it.
        QCOMPARE(acme->trimmed("TQPREFIX"), QString());
        // The originator whose prefix the number carries; the type the number names.
        QVERIFY(QuerySheets::exists(f->db(), RegisterFixture::key("XYZ", "TQ", "00007")));
        // Row 13 names XYZ as the originator and leaves Type empty. RFI is therefore read as a
        // type and takes precedence over the TQ that the mapping was started with.
        QVERIFY(QuerySheets::exists(f->db(), RegisterFixture::key("XYZ", "RFI", "00008")));
    }

    void companiesNotAddedWhenDeclined() {
        QVERIFY(writeBytes(file("log.csv"), "TQ Ref,From,Subject,To\n1,New Partners LLP,x,"
                                            "Unknown Co\n"));
        // No options are passed, so the companies are not added. The row is imported all the same,
        // and the originator and the actionee are both reported as new.
        const LogImport::Result done =
            LogImport::run(f->db(), {file("log.csv"), {}}, startingMapping(file("log.csv")));
        QCOMPARE(done.added, 1);
        QCOMPARE(done.newCompanies.size(), 2);
        // Still just ABC and XYZ.
        QCOMPARE(f->count("POPNM"), 2);
        // The sheet's key uses the reference made from the name, although no company record goes
        // with it.
        QVERIFY(QuerySheets::exists(f->db(), RegisterFixture::key("NEWPARTN", "TQ", "00001")));
    }

    // A workbook written by libxlsxwriter: numbers as numbers, real dates, amounts, a formula's
    // cached value as the number, a true/false status.
    void workbookImport() {
        QVERIFY(writeWorkbook(file("log.xlsx"), [](lxw_workbook *book, lxw_worksheet *s) {
            // A workbook stores a date as a plain number, and the cell's number format is what
            // marks it as a date.
            lxw_format *date = workbook_add_format(book);
            format_set_num_format(date, "d mmm yyyy");
            const char *headings[] = {"RFI No",         "Date Raised", "Description",
                                      "Estimated Cost", "Dealt With",  "Answered By"};
            // Column indexes have a narrower type in libxlsxwriter than int, hence the cast.
            for (int c = 0; c < 6; ++c)
                worksheet_write_string(s, 0, lxw_col_t(c), headings[c], nullptr);
            worksheet_write_number(s, 1, 0, 12, nullptr);
            lxw_datetime d = day(2024, 2, 29);
            worksheet_write_datetime(s, 1, 1, &d, date);
            worksheet_write_string(s, 1, 2, "Slab edge", nullptr);
            worksheet_write_number(s, 1, 3, 1250.5, nullptr);
            worksheet_write_boolean(s, 1, 4, 1, nullptr);
            worksheet_write_string(s, 1, 5, "XYZ\n*ABC", nullptr);
            // libxlsxwriter does not calculate formulas, so the result is passed in: A2 holds 12,
            // which makes 13. The import is expected to read this stored value and make number
            // 00013 from it.
            worksheet_write_formula_num(s, 2, 0, "=A2+1", nullptr, 13);
            worksheet_write_string(s, 2, 2, "Formula number", nullptr);
        }));
        LogMapping mapping = startingMapping(file("log.xlsx"));
        // Neither 12 nor 13 carries a prefix and the sheet has no originator column, so the key
        // needs a default.
        mapping.defaultOriginator = "ABC";
        // Columns count from 0, so this is the fifth one, Dealt With.
        QCOMPARE(mapping.fieldOf(4), LogField::DealtWith);
        // Set by hand, so the amount check below does not depend on what was suggested for this
        // heading.
        mapping.columns[3] = LogField::CostEst;
        const LogImport::Result done = LogImport::run(f->db(), {file("log.xlsx"), {}}, mapping);
        QVERIFY2(done.ok(), qPrintable(done.problem));
        QCOMPARE(lines(done.refused), QStringList());
        QCOMPARE(done.added, 2);
        const Record sheet = f->sheet(RegisterFixture::key("ABC", "TQ", "00012"));
        QCOMPARE(sheet.date("DATERECD"), QDate(2024, 2, 29));
        // Amounts are kept as whole hundredths: 1250.5 becomes 125050.
        QCOMPARE(sheet.number("COSTEST"), 125050);
        QVERIFY(sheet.flag("DEALTWITH"));
        const QList<Record> actionees =
            Recipients::forSheet(f->db(), RegisterFixture::key("ABC", "TQ", "00012"), "A");
        QCOMPARE(actionees.size(), 2);
        // ABC comes first although the cell lists XYZ before it, so the position in the list does
        // not follow the cell.
        QCOMPARE(actionees.at(0).trimmed("NAMEREF"), QString("ABC"));
        // The star before ABC in the cell marks that actionee as dealt with.
        QVERIFY(actionees.at(0).flag("DEALTWITH"));
        // XYZ has no star and stays open, even though the sheet as a whole is dealt with.
        QVERIFY(!actionees.at(1).flag("DEALTWITH"));
        QVERIFY(QuerySheets::exists(f->db(), RegisterFixture::key("ABC", "TQ", "00013")));
    }

    void amountsAndStatuses_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("status");
        QTest::addColumn<qint64>("units");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("told"); // the refusal or the cut; empty when neither
        // The currency sign and the thousands comma are dropped, and the status word is reduced to
        // its code, A.
        QTest::newRow("pounds and commas") << "\u00a31,250.50"
                                           << "Agreed" << qint64(125050) << "A"
                                           << "";
        // A single decimal counts as tenths, so -80.5 is -8050 and not -805. A lower-case code is
        // stored as a capital.
        QTest::newRow("negative") << "-80.5"
                                  << "e" << qint64(-8050) << "E"
                                  << "";
        QTest::newRow("blank") << ""
                               << "" << qint64(0) << ""
                               << "";
        // The code is X and not the word's first letter, so known words are translated before any
        // cutting takes place.
        QTest::newRow("cancelled value") << "1"
                                         << "Cancelled" << qint64(100) << "X"
                                         << "";
        // A word that is not known keeps its first character. This is reported as a cut and the
        // row is still imported.
        QTest::newRow("a status cut") << "1"
                                      << "Maybe" << qint64(100) << "M"
                                      << "row 2: \"Value Status\" cut to 1 character: \"M\" "
                                         "(was \"Maybe\")";
        // The row is refused, since taking the leading 12 would store an amount nobody wrote.
        QTest::newRow("not an amount") << "12abc"
                                       << "" << qint64(0) << ""
                                       << "row 2: \"12abc\" in \"Estimated Value\" is not an "
                                          "amount";
        // The refusal quotes the amount as it was written. The units and code given here are not
        // compared, because no sheet is stored.
        QTest::newRow("too large") << "1,000,000,000.00"
                                   << "" << qint64(0) << ""
                                   << "row 2: the amount 1,000,000,000.00 in \"Estimated "
                                      "Value\" is too large";
    }
    void amountsAndStatuses() {
        QFETCH(QString, amount);
        QFETCH(QString, status);
        QFETCH(qint64, units);
        QFETCH(QString, code);
        QFETCH(QString, told);
        // Semicolons separate the columns because the amounts contain commas. The text is written
        // as UTF-8 for the sake of the pound sign.
        QVERIFY(
            writeBytes(file("log.csv"),
                       QStringLiteral("TQ Ref;Subject;Estimated Value;Value Status\n1;x;%1;%2\n")
                           .arg(amount, status)
                           .toUtf8()));
        LogMapping mapping = startingMapping(file("log.csv"));
        mapping.defaultOriginator = "ABC";
        const LogImport::Result done = LogImport::run(f->db(), {file("log.csv"), {}}, mapping);
        QVERIFY2(done.ok(), qPrintable(done.problem));
        // Refusals and cuts are joined into one list, so a case that expects nothing fails on
        // either kind.
        const QStringList toldLines = lines(done.refused) + lines(done.cuts);
        QCOMPARE(toldLines, told.isEmpty() ? QStringList() : QStringList{told});
        // A refused row leaves no sheet to look up.
        if (done.added == 0)
            return;
        const Record sheet = f->sheet(RegisterFixture::key("ABC", "TQ", "00001"));
        QCOMPARE(sheet.number("VALUEEST"), units);
        QCOMPARE(sheet.trimmed("VALUESTATU"), code);
    }

    void badInput_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("problem");
        // The length is given because the bytes include zeros. The literal is split after \x7F
        // since the E that follows is a hexadecimal digit and would be read as part of the escape.
        QTest::newRow("not a spreadsheet") << "log.csv"
                                           << QByteArray("\x7F"
                                                         "ELF\x02\x01\x01\x00\x00\x00",
                                                         10)
                                           << "not a spreadsheet";
        QTest::newRow("headings only") << "log.csv" << QByteArray("TQ Ref;From;Raised\r\n")
                                       << "holds its headings but no rows";
        // Separators and empty lines alone count as no rows, which is reported differently from
        // headings without rows.
        QTest::newRow("nothing at all") << "log.csv" << QByteArray(";;\r\n\r\n") << "holds no rows";
        QTest::newRow("no number column") << "log.csv" << QByteArray("Colour,Size\nred,1\n")
                                          << "No column is taken for the query number";
        QTest::newRow("a field for two columns")
            << "log.csv" << QByteArray("A,B\n1,2\n") << "chosen for two columns, A and B";
        // For the workbooks the bytes are not file content but a word that tells badInput() how to
        // damage the file.
        QTest::newRow("cut-off workbook") << "log.xlsx" << QByteArray("cut") << "damaged";
        QTest::newRow("workbook damaged after some rows")
            << "log.xlsx" << QByteArray("cutxml") << "damaged";
    }
    void badInput() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, problem);
        const QString path = file(name);
        if (name.endsWith(u".xlsx")) {
            QVERIFY(writeWorkbook(path, [](lxw_workbook *, lxw_worksheet *s) {
                worksheet_write_string(s, 0, 0, "TQ Ref", nullptr);
                worksheet_write_string(s, 1, 0, "1", nullptr);
            }));
            if (bytes == "cut") {
                // The directory that lists a zip archive's parts stands at its end. Without the
                // last 40 bytes its closing record is gone, so the archive cannot be opened.
                QFile cut(path);
                QVERIFY(cut.resize(cut.size() - 40));
            } else {
                // Rows 1 to 3 are complete and the XML breaks off inside row 4. The error
                // therefore appears after two importable rows have been read, and neither may be
                // kept.
                QVERIFY(rewritePart(path, "xl/worksheets/sheet1.xml",
                                    "<worksheet><sheetData><row r=\"1\"><c t=\"inlineStr\"><is>"
                                    "<t>TQ Ref</t></is></c></row><row r=\"2\"><c><v>1</v></c>"
                                    "</row><row r=\"3\"><c><v>2</v></c></row><row r=\"4\"><c>"));
            }
        } else {
            QVERIFY(writeBytes(path, bytes));
        }
        const QStringList before = everyRow(f->db());
        LogMapping mapping;
        // A mapping that suits the workbooks: one number column, with type and originator from the
        // defaults. The two CSV cases about the mapping itself replace the columns below.
        mapping.columns = {LogField::Number};
        mapping.defaultType = "TQ";
        mapping.defaultOriginator = "ABC";
        if (name == u"log.csv" && bytes.startsWith("Colour"))
            mapping.columns = {LogField::Ignore, LogField::Ignore};
        if (name == u"log.csv" && bytes.startsWith("A,B"))
            mapping.columns = {LogField::Details, LogField::Details};
        // The dry run and the real import have to report the same problem, and neither may count a
        // row as added.
        for (bool dry : {true, false}) {
            const LogImport::Result result = dry ? LogImport::dryRun(f->db(), {path, {}}, mapping)
                                                 : LogImport::run(f->db(), {path, {}}, mapping);
            QVERIFY2(result.problem.contains(problem), qPrintable(result.problem));
            QCOMPARE(result.added, 0);
        }
        QCOMPARE(everyRow(f->db()), before);
    }

    // A formula whose value the spreadsheet never worked out has none to import.
    void formulaWithoutValue() {
        const QString path = file("formula.xlsx");
        // Written by the library first so that the other parts of the workbook are in order. The
        // sheet is replaced afterwards because libxlsxwriter stores a value with each formula, 0
        // by default.
        QVERIFY(writeWorkbook(path, [](lxw_workbook *, lxw_worksheet *s) {
            worksheet_write_string(s, 0, 0, "TQ Ref", nullptr);
        }));
        // Row 2 has a number formula without a value, row 3 a plain number with such a formula
        // under Due, and row 4 a formula with its value stored.
        QVERIFY(rewritePart(path, "xl/worksheets/sheet1.xml",
                            "<worksheet><sheetData><row r=\"1\"><c t=\"inlineStr\"><is><t>TQ Ref"
                            "</t></is></c><c t=\"inlineStr\"><is><t>Due</t></is></c></row>"
                            "<row r=\"2\"><c><f>ROW()</f></c></row>"
                            "<row r=\"3\"><c><v>3</v></c><c><f>TODAY()+14</f></c></row>"
                            "<row r=\"4\"><c><f>ROW()</f><v>4</v></c></row>"
                            "</sheetData></worksheet>"));
        LogMapping mapping;
        mapping.columns = {LogField::Number, LogField::Due};
        mapping.defaultType = "RFI";
        mapping.defaultOriginator = "ABC";
        const LogImport::Result result = LogImport::dryRun(f->db(), {path, {}}, mapping);
        // A missing value refuses the row even in a column that may be empty, such as Due, so the
        // user learns that a date was lost.
        QCOMPARE(lines(result.refused),
                 (QStringList{"row 2: the number is a formula without a stored value (open the "
                              "file in the spreadsheet program and save it again)",
                              "row 3: \"Due\" is a formula without a stored value (open the file "
                              "in the spreadsheet program and save it again)"}));
        // Row 4, whose formula carries the stored value 4.
        QCOMPARE(result.added, 1);
    }

    void savedMappingReused() {
        QVERIFY(writeBytes(file("a.csv"), "Ref,Colour,Raised\n1,red,01/02/2023\n"));
        LogMapping mapping = startingMapping(file("a.csv"));
        QCOMPARE(mapping.columns,
                 (QList<LogField>{LogField::Number, LogField::Ignore, LogField::Raised}));
        // Colour would not be suggested for the details, as the comparison above shows. Getting
        // this choice back later therefore proves that it came from the saved mapping.
        mapping.columns[1] = LogField::Details;
        // Date format and originator are changed as well, because they have to be saved together
        // with the columns.
        mapping.dateFormat = LogDates::Format::MonthDayYear;
        mapping.defaultOriginator = "XYZ";
        QString problem;
        QVERIFY2(SavedMappings::save(f->w->sv.datalocation, {"Ref", "Colour", "Raised"}, mapping,
                                     &problem),
                 qPrintable(problem));
        QVERIFY(QFile::exists(f->w->sv.datalocation + SavedMappings::fileName()));

        // The next log of the same shape (headings written differently) gets it back.
        QVERIFY(writeBytes(file("b.csv"), "REF;colour;Raised\n2;blue;02/03/2023\n"));
        // This file differs from the first in the case of its headings and in its separator, and
        // neither may prevent the match.
        const LogTable::Preview p = LogTable::preview(file("b.csv"), {}, 5);
        bool saved = false;
        const LogMapping again = LogImport::startingMapping(
            f->db(), f->w->sv.datalocation, p.headings, p.rows, "TQ", false, &saved);
        QVERIFY(saved);
        QCOMPARE(again.columns, mapping.columns);
        QCOMPARE(again.dateFormat, LogDates::Format::MonthDayYear);
        QCOMPARE(again.defaultOriginator, QString("XYZ"));

        QVERIFY(writeBytes(file("c.csv"), "Ref,Colour,Raised,Due\n1,red,01/02/2023,\n"));
        // Set to true first, so the false expected below can only have been written by the call.
        saved = true;
        // One more heading, Due, makes this a log of another shape, to which the saved mapping
        // must not be applied.
        const LogTable::Preview other = LogTable::preview(file("c.csv"), {}, 5);
        (void)LogImport::startingMapping(f->db(), f->w->sv.datalocation, other.headings, other.rows,
                                         "TQ", false, &saved);
        QVERIFY(!saved);
    }

    // For a text that parses, the result is the field of each column in order. For the others it
    // is a part of the problem that is reported.
    void mappingText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        // Entries end at a semicolon or a line break. The number 2 counts from 1 and means From,
        // the letter C means Raised, and Subject is not named and so is ignored.
        QTest::newRow("by heading, number and letter") << "TQ Ref=number; 2=originator\nC=raised"
                                                       << "number,originator,raised,ignore";
        QTest::newRow("unknown column") << "Nope=number"
                                        << "column \"Nope\"";
        QTest::newRow("unknown field") << "TQ Ref=size"
                                       << "field \"size\"";
        // Two columns for one field would leave open which of them to import, so the text is
        // refused as a whole.
        QTest::newRow("a field twice") << "A=number;B=number"
                                       << "two columns";
        QTest::newRow("no equals sign") << "TQ Ref"
                                        << "not column=field";
    }
    void mappingText() {
        QFETCH(QString, text);
        QFETCH(QString, result);
        QString problem;
        const std::optional<QList<LogField>> fields =
            LogMappings::parse(text, {"TQ Ref", "From", "Raised", "Subject"}, &problem);
        // Without fields the expected result is a piece of the message. If a text that should be
        // refused were parsed, the comparison at the end would fail instead.
        if (!fields) {
            QVERIFY2(problem.contains(result), qPrintable(problem));
            return;
        }
        QStringList names;
        for (LogField field : *fields)
            names << LogFields::name(field);
        QCOMPARE(names.join(u','), result);
    }

    // The import is one transaction: when the register refuses a write part of the way, the
    // sheets before it are not kept either.
    void oneTransaction() {
        // Two valid rows: the first can be stored, and the trigger below stops the second.
        QVERIFY(writeBytes(file("log.csv"), "TQ Ref,Subject\n1,a\n2,b\n"));
        LogMapping mapping = startingMapping(file("log.csv"));
        mapping.defaultOriginator = "ABC";
        // The pattern ends in % because the stored number is padded with spaces. ABORT undoes just
        // the failing statement, so the first sheet disappears only if the import rolls back its
        // own transaction.
        f->db().exec("CREATE TRIGGER refuse_second BEFORE INSERT ON POPTQ "
                     "WHEN NEW.QUERYNO LIKE '00002%' BEGIN SELECT RAISE(ABORT, 'disk full'); "
                     "END");
        const QStringList before = everyRow(f->db());
        bool thrown = false;
        // Bad input comes back in the result's problem, but a write that the database refuses is
        // thrown as an exception, so callers have to handle both.
        try {
            (void)LogImport::run(f->db(), {file("log.csv"), {}}, mapping);
        } catch (const TollivantError &) {
            thrown = true;
        }
        QVERIFY(thrown);
        // Sheet 00001 was accepted before the failure, so this is the check that it did not stay
        // behind.
        QCOMPARE(everyRow(f->db()), before);
    }
};

QTEST_GUILESS_MAIN(TestLogImport)
#include "tst_logimport.moc"
