// Reading query logs as they come: CSV files with every awkward case written by hand, workbooks
// written by libxlsxwriter and by LibreOffice, and files that are no log or a damaged one.

#include "core/logimport/csvreader.h"
#include "core/logimport/logdates.h"
#include "core/logimport/logfields.h"
#include "core/logimport/logfile.h"
#include "core/logimport/logtable.h"
#include "logfixtures.h"
#include "officetools.h"

#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace LogFixtures;

// Most tests write a file into the temporary folder and read it back through the import's own
// readers. Where rows are compared as text, each is "row number|cell|cell", so "4|2|x" is row 4
// with the cells 2 and x. A slot ending in _data supplies the cases for the slot of the same name,
// which runs once for each.
class TestLogReading : public QObject {
    Q_OBJECT

private:
    // One folder serves all the tests and is deleted with this object. Cases that use the same
    // file name overwrite each other's file, so each writes its file before reading it.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // The first sheet's cells of a small workbook with every kind of cell, row 2.
    static void everyKindOfCell(lxw_workbook *book, lxw_worksheet *sheet) {
        lxw_format *dmy = workbook_add_format(book);
        format_set_num_format(dmy, "dd/mm/yyyy");
        // A date format with a locale prefix and a text section around the day, month and year,
        // which the reader has to see past to find a date.
        lxw_format *long_ = workbook_add_format(book);
        format_set_num_format(long_, "[$-809]d mmmm yyyy;@");
        lxw_format *money = workbook_add_format(book);
        format_set_num_format(money, "#,##0.00");
        // Chosen by its index and not by a format text, so the reader has to know that 14 is a
        // date.
        lxw_format *builtIn = workbook_add_format(book);
        format_set_num_format_index(builtIn, 14);
        const char *headings[] = {"RFI No",  "Raised",  "Due",      "Value",     "Next",
                                  "Closed?", "Subject", "Answered", "Text date", "Label"};
        for (int c = 0; c < 10; ++c)
            worksheet_write_string(sheet, 0, lxw_col_t(c), headings[c], nullptr);
        // libxlsxwriter counts rows and columns from 0, so (1, 0) is cell A2, which both formulas
        // below refer to.
        worksheet_write_number(sheet, 1, 0, 12, nullptr);
        lxw_datetime raised = day(2023, 3, 15);
        worksheet_write_datetime(sheet, 1, 1, &raised, dmy);
        lxw_datetime due = day(2024, 2, 29);
        worksheet_write_datetime(sheet, 1, 2, &due, long_);
        worksheet_write_number(sheet, 1, 3, 1250.5, money);
        // libxlsxwriter does not calculate, so the result to store is passed in: A2 is 12, and 12
        // + 1 gives 13.
        worksheet_write_formula_num(sheet, 1, 4, "=A2+1", nullptr, 13);
        worksheet_write_boolean(sheet, 1, 5, 1, nullptr);
        // Quotes, a line break and a comma in one cell, so that a CSV file made from this workbook
        // has to quote it.
        worksheet_write_string(sheet, 1, 6, "Two \"quoted\"\nlines, one comma", nullptr);
        lxw_datetime answered = day(2023, 3, 20);
        worksheet_write_datetime(sheet, 1, 7, &answered, builtIn);
        // A string cell, and 2023 has no 29 February; it has to come back as text, unlike the real
        // leap day in Due.
        worksheet_write_string(sheet, 1, 8, "29/02/2023", nullptr);
        // Written without a result, for which libxlsxwriter stores 0; workbookCells allows for
        // that.
        worksheet_write_formula(sheet, 1, 9, "=\"RFI-\"&A2", nullptr);
    }

private slots:
    void csvRecords_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("rows");
        // The doubled quotes become single ones and the CR LF inside the cell becomes one line
        // feed. The cell spans two lines, yet the record is row 2.
        QTest::newRow("quotes, commas and line breaks in cells")
            << QByteArray("No,Details\r\n1,\"Line one\r\nline \"\"two\"\", with comma\"\r\n")
            << QStringList{"1|No|Details", "2|1|Line one\nline \"two\", with comma"};
        // Unless the mark is dropped it becomes part of the first heading, which would then no
        // longer equal "No".
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFNo,Name\n1,Caf\xC3\xA9\n")
                                         << QStringList{"1|No|Name", "2|1|Caf\u00e9"};
        // With the semicolon as separator, the unquoted c,d stays one cell, and the semicolon that
        // ends the last line leaves an empty third cell.
        QTest::newRow("semicolons, a comma in a quoted cell")
            << QByteArray("No;Details;Due\n1;\"a, b\";01/02/2023\n2;c,d;\n")
            << QStringList{"1|No|Details|Due", "2|1|a, b|01/02/2023", "3|2|c,d|"};
        QTest::newRow("tabs") << QByteArray("No\tDetails\n1\tx, y\n")
                              << QStringList{"1|No|Details", "2|1|x, y"};
        // The byte E9 followed by a space is not valid UTF-8, so the text has to be read as
        // Windows-1252, where 80, 96, 93 and 94 are the euro sign, a dash and curly quotes.
        QTest::newRow("Windows-1252")
            << QByteArray("No,Name\n1,Caf\xE9 \x80\x96 \x93q\x94\n")
            << QStringList{"1|No|Name", "2|1|Caf\u00e9 \u20ac\u2013 \u201cq\u201d"};
        // Both the empty line and the line holding only spaces and a comma are passed over but
        // still counted, so the record after them is row 4. Messages can then name the row the
        // user sees in the file.
        QTest::newRow("blank rows skipped, numbers kept")
            << QByteArray("No,A\n\n , \n2,x\n") << QStringList{"1|No|A", "4|2|x"};
        QTest::newRow("no line break at the end")
            << QByteArray("No,A\n1,x") << QStringList{"1|No|A", "2|1|x"};
        // A quote opens a quoted cell only at its start; after the 5 it is an ordinary character.
        QTest::newRow("quote inside an unquoted cell")
            << QByteArray("No,A\n1,5\" pipe\n") << QStringList{"1|No|A", "2|1|5\" pipe"};
        // The line break, the comma and the next record all become part of the open cell, so two
        // rows come back and not three.
        QTest::newRow("a quote that never closes runs to the end")
            << QByteArray("No,A\n1,\"open\n2,x\n") << QStringList{"1|No|A", "2|1|open\n2,x\n"};
        // The line naming the separator is neither returned nor counted: the headings after it are
        // still row 1.
        QTest::newRow("the separator named on the first line")
            << QByteArray("sep=;\r\nNo;Details\r\n1;a,b\r\n")
            << QStringList{"1|No|Details", "2|1|a,b"};
        // The apostrophe is removed only where it guards a formula-like text: '=SUM(A1) loses it,
        // 'plain keeps it.
        QTest::newRow("a formula-like text written with an apostrophe")
            << QByteArray("No,Details\n1,'=SUM(A1)\n2,'plain\n")
            << QStringList{"1|No|Details", "2|1|=SUM(A1)", "3|2|'plain"};
        // Each character here has a zero high byte, so without the mark the file would look like
        // the binary one that refusedFiles expects to be turned away.
        QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        QTest::newRow("UTF-16 with its mark, tabs")
            << QByteArray(utf16.encode(QStringLiteral("No\tName\n1\t\u00c5sa\n")))
            << QStringList{"1|No|Name", "2|1|\u00c5sa"};
    }
    void csvRecords() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, rows);
        QVERIFY(writeBytes(path("log.csv"), bytes));
        QString problem;
        QCOMPARE(rowTexts(path("log.csv"), {}, &problem), rows);
        QCOMPARE(problem, QString());
    }

    // A record that grows without end (a quote that never closes in a large file) is refused
    // rather than held in memory.
    void overlongRecordRefused() {
        // The quote is never closed, so the record cannot end, and its ten characters over the
        // limit force the refusal.
        QByteArray bytes("No,A\n1,\"");
        bytes.append(QByteArray(CsvReader::maxRecordChars + 10, 'x'));
        QVERIFY(writeBytes(path("long.csv"), bytes));
        QString problem;
        const QStringList rows = rowTexts(path("long.csv"), {}, &problem);
        // Rows are handed out as they are read, so the headings arrive before row 2 is refused. A
        // caller has to look at the problem even when it has received rows.
        QCOMPARE(rows, QStringList{"1|No|A"});
        QVERIFY2(problem.contains(u"Row 2 is longer than"), qPrintable(problem));
    }

    void refusedFiles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("problem");
        // The length is passed because of the zero bytes, at which the array would otherwise end.
        QTest::newRow("binary") << "log.csv" << QByteArray("\x01\x02\x00\x00junk", 8)
                                << "not a spreadsheet";
        // Named .csv, yet reported as a PDF: the contents are looked at, not just the name.
        QTest::newRow("PDF") << "log.csv" << QByteArray("%PDF-1.7\n...") << "PDF document";
        QTest::newRow("old Excel")
            << "log.xls" << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") << "Excel 97-2003";
        QTest::newRow("empty") << "log.csv" << QByteArray() << "The file is empty";
        // The reverse case: under the name .xlsx, readable CSV text is refused and not read as
        // CSV.
        QTest::newRow("text named .xlsx")
            << "log.xlsx" << QByteArray("No,A\n1,x\n") << "not an .xlsx workbook";
        // It begins as a zip archive does and then stops, so it is reported as damaged and not as
        // the wrong kind of file.
        QTest::newRow("cut-off zip")
            << "log.xlsx" << QByteArray("PK\x03\x04\x14\x00\x00\x00", 8) << "damaged";
    }
    void refusedFiles() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, problem);
        QVERIFY(writeBytes(path(name), bytes));
        const LogFile::Opened log = LogFile::open(path(name));
        // A refused file gives no reader, so callers test the reader before using it and take the
        // reason from the problem.
        QVERIFY(!log.reader);
        QVERIFY2(log.problem.contains(problem), qPrintable(log.problem));
    }

    void workbookCells_data() {
        // The same cells are stored in three ways, and the checks below have to hold for each of
        // them.
        QTest::addColumn<bool>("inlineStrings");
        QTest::addColumn<bool>("zip64");
        QTest::newRow("shared strings") << false << false;
        QTest::newRow("inline strings") << true << false;
        QTest::newRow("zip64 archive") << false << true;
    }
    void workbookCells() {
        QFETCH(bool, inlineStrings);
        QFETCH(bool, zip64);
        QVERIFY(writeWorkbook(path("cells.xlsx"), everyKindOfCell, "Log", inlineStrings, zip64));
        LogFile::Opened log = LogFile::open(path("cells.xlsx"));
        QVERIFY2(log.reader, qPrintable(log.problem));
        QCOMPARE(log.sheets, QStringList{"Log"});
        LogRow row;
        QVERIFY(log.reader->next(row));
        QCOMPARE(row.number, 1);
        QCOMPARE(row.cell(9).text, QString("Label"));
        QVERIFY(log.reader->next(row));
        QCOMPARE(row.number, 2);
        using K = LogCell::Kind;
        QCOMPARE(row.cell(0).kind, K::Number);
        // A whole number reads as "12" and not "12.0", so its text can serve as a query number.
        QCOMPARE(row.cell(0).text, QString("12"));
        QCOMPARE(row.cell(1).kind, K::Date);
        QCOMPARE(row.cell(1).date, QDate(2023, 3, 15));
        QCOMPARE(row.cell(2).date, QDate(2024, 2, 29));
        QCOMPARE(row.cell(3).kind, K::Number); // an amount's format is no date
        QCOMPARE(row.cell(3).number, 1250.5);
        QCOMPARE(row.cell(4).text, QString("13")); // the formula's cached value
        QCOMPARE(row.cell(5).kind, K::Boolean);
        QCOMPARE(row.cell(6).text, QString("Two \"quoted\"\nlines, one comma"));
        QCOMPARE(row.cell(7).date, QDate(2023, 3, 20)); // built-in date format 14
        QCOMPARE(row.cell(8).kind, K::Text);
        QCOMPARE(row.cell(8).text, QString("29/02/2023"));
        // The formula was written without a result. The reader may say so, or may give the 0 that
        // libxlsxwriter puts in its place; either is accepted.
        QVERIFY(row.cell(9).formulaWithoutValue || row.cell(9).text == u"0");
        // The reader returns false both at the end and on a fault, so the empty problem on the
        // next line is what shows that the whole sheet was read.
        QVERIFY(!log.reader->next(row));
        QCOMPARE(log.reader->problem(), QString());
    }

    void namedSheet() {
        QVERIFY(writeWorkbook(path("two.xlsx"), [](lxw_workbook *book, lxw_worksheet *first) {
            worksheet_write_string(first, 0, 0, "Cover", nullptr);
            lxw_worksheet *second = workbook_add_worksheet(book, "TQ Log");
            worksheet_write_string(second, 0, 0, "TQ Ref", nullptr);
            worksheet_write_string(second, 1, 0, "TQ-001", nullptr);
        }));
        // With no sheet named, the first one is read.
        QCOMPARE(rowTexts(path("two.xlsx")), QStringList{"1|Cover"});
        // The sheet is found whatever the case of its name: "tq log" finds "TQ Log".
        QCOMPARE(rowTexts(path("two.xlsx"), "tq log"), (QStringList{"1|TQ Ref", "2|TQ-001"}));
        const LogFile::Opened missing = LogFile::open(path("two.xlsx"), "Sheet9");
        QVERIFY(!missing.reader);
        QCOMPARE(missing.problem, QString("The workbook has no sheet \"Sheet9\"; its sheets are: "
                                          "Log, TQ Log"));
    }

    // A title row above the headings is passed over; a heading merged over two rows or two
    // columns names each column it covers.
    void mergedHeadings() {
        QVERIFY(writeWorkbook(path("merged.xlsx"), [](lxw_workbook *, lxw_worksheet *s) {
            // The ranges are first row, first column, last row, last column, from 0. The title
            // covers A1:E1, "RFI No" A2:A3, "Dates" B2:C2 and "Subject" D2:E3, so the headings
            // take up rows 2 and 3 and the data starts in row 4.
            worksheet_merge_range(s, 0, 0, 0, 4, "Project X - RFI Log", nullptr);
            worksheet_merge_range(s, 1, 0, 2, 0, "RFI No", nullptr);
            worksheet_merge_range(s, 1, 1, 1, 2, "Dates", nullptr);
            worksheet_write_string(s, 2, 1, "Raised", nullptr);
            worksheet_write_string(s, 2, 2, "Due", nullptr);
            worksheet_merge_range(s, 1, 3, 2, 4, "Subject", nullptr);
            worksheet_write_string(s, 3, 0, "RFI-001", nullptr);
            worksheet_write_string(s, 3, 3, "Piling", nullptr);
        }));
        const LogTable::Preview p = LogTable::preview(path("merged.xlsx"), {}, 5);
        QVERIFY2(p.ok(), qPrintable(p.problem));
        // Of the two heading rows the lower one counts, so the data begins right after it.
        QCOMPARE(p.headingRow, 3);
        // In the second and third columns the lower texts Raised and Due win over the merged
        // "Dates" above them. "Subject" appears twice because its range covers two columns.
        QCOMPARE(p.headings, (QStringList{"RFI No", "Raised", "Due", "Subject", "Subject"}));
        QCOMPARE(p.rows.size(), 1);
        QCOMPARE(p.rows.first().cell(3).text, QString("Piling"));
    }

    void damagedWorkbooks_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("problem");
        // A zip archive keeps its directory at the end, so half a file has lost it.
        QTest::newRow("cut in half") << "truncate"
                                     << "damaged";
        QTest::newRow("sheet missing") << "remove"
                                       << "damaged";
        QTest::newRow("sheet XML cut off") << "cutxml"
                                           << "damaged";
        // Here the archive itself is sound but lacks the part that describes the workbook, so it
        // gets a message of its own.
        QTest::newRow("no workbook") << "noworkbook"
                                     << "holds no workbook";
    }
    void damagedWorkbooks() {
        QFETCH(QString, damage);
        QFETCH(QString, problem);
        const QString file = path("damaged.xlsx");
        QVERIFY(writeWorkbook(file, everyKindOfCell));
        if (damage == u"truncate") {
            QFile f(file);
            QVERIFY(f.resize(f.size() / 2));
        } else if (damage == u"remove") {
            // The workbook still lists the sheet, but the part that held its cells is gone.
            QVERIFY(rewritePart(file, "xl/worksheets/sheet1.xml", {}, true));
        } else if (damage == u"cutxml") {
            // Row 1 is complete and the text stops inside the value of A2, so the damage shows
            // only once reading has begun.
            QVERIFY(rewritePart(file, "xl/worksheets/sheet1.xml",
                                "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas."
                                "openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                                "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>RFI No</t>"
                                "</is></c></row><row r=\"2\"><c r=\"A2\"><v>1"));
        } else {
            QVERIFY(rewritePart(file, "xl/workbook.xml", {}, true));
        }
        // Damage may be found on opening or part way through the rows. Only the problem is
        // checked, as some rows may have been read before it.
        QString found;
        (void)rowTexts(file, {}, &found);
        QVERIFY2(found.contains(problem), qPrintable(found));
    }

    // A workbook as LibreOffice Calc writes it, from a CSV file: shared strings, its own styles
    // for the dates it recognised, a line break inside a cell.
    void libreOfficeWorkbook() {
        const QString office = officeProgram();
        if (office.isEmpty())
            QSKIP("LibreOffice is not installed");
        QVERIFY(writeBytes(path("lo.csv"), "RFI No,Raised,Subject,Amount\n"
                                           "1,2023-03-15,\"two\nlines\",1250.50\n"
                                           "2,2023-02-28,\"say \"\"when\"\"\",\n"));
        // LibreOffice gets a profile inside the temporary folder, so the run neither uses nor
        // changes the user's settings and does not hand the job to a copy already open.
        QProcess process;
        process.start(office, {QStringLiteral("-env:UserInstallation=") +
                                   QUrl::fromLocalFile(path("profile")).toString(),
                               "--headless", "--infilter=CSV:44,34,76,1", "--convert-to", "xlsx",
                               "--outdir", path("out"), path("lo.csv")});
        // The limit is three minutes, in milliseconds, as a first start also has to create the
        // profile. The call returns true whatever the exit code, so the next check looks for the
        // file itself.
        QVERIFY(process.waitForFinished(180000));
        const QString xlsx = path("out/lo.xlsx");
        QVERIFY2(QFile::exists(xlsx), process.readAllStandardError().constData());
        LogFile::Opened log = LogFile::open(xlsx);
        QVERIFY2(log.reader, qPrintable(log.problem));
        LogRow row;
        QVERIFY(log.reader->next(row));
        QCOMPARE(row.cell(2).text, QString("Subject"));
        QVERIFY(log.reader->next(row));
        QCOMPARE(row.cell(0).text, QString("1"));
        // The CSV file held plain text; LibreOffice made a date cell of it, and the reader has to
        // recognise that from the style LibreOffice chose.
        QCOMPARE(row.cell(1).kind, LogCell::Kind::Date);
        QCOMPARE(row.cell(1).date, QDate(2023, 3, 15));
        QCOMPARE(row.cell(2).text, QString("two\nlines"));
        QCOMPARE(row.cell(3).number, 1250.5);
        QVERIFY(log.reader->next(row));
        QCOMPARE(row.cell(1).date, QDate(2023, 2, 28));
        QCOMPARE(row.cell(2).text, QString("say \"when\""));
    }

    // A CSV file as LibreOffice Calc saves a workbook: its dates as the cells show them, quoted
    // line breaks and quotes.
    void libreOfficeCsv() {
        const QString office = officeProgram();
        if (office.isEmpty())
            QSKIP("LibreOffice is not installed");
        QVERIFY(writeWorkbook(path("calc.xlsx"), everyKindOfCell));
        QProcess process;
        process.start(office,
                      {QStringLiteral("-env:UserInstallation=") +
                           QUrl::fromLocalFile(path("profile")).toString(),
                       "--headless", "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1",
                       "--outdir", path("calc"), path("calc.xlsx")});
        QVERIFY(process.waitForFinished(180000));
        const QString csv = path("calc/calc.csv");
        QVERIFY2(QFile::exists(csv), process.readAllStandardError().constData());
        QString problem;
        const QStringList rows = rowTexts(csv, {}, &problem);
        QCOMPARE(problem, QString());
        // The line break inside Subject must not make a third row.
        QCOMPARE(rows.size(), 2);
        // The first piece is the row number, so each cell sits one place further on: Raised, cell
        // 1 of the workbook, is piece 2, and Subject, cell 6, is piece 7. This works because no
        // cell here contains the dividing bar.
        const QStringList cells = rows.at(1).split(u'|');
        QCOMPARE(cells.value(1), QString("12"));
        // The CSV file holds the date as the cell showed it, 15/03/2023, so it is parsed with the
        // day first.
        QCOMPARE(LogDates::parse(cells.value(2), LogDates::Format::DayMonthYear),
                 QDate(2023, 3, 15));
        QCOMPARE(cells.value(5), QString("13"));
        QCOMPARE(cells.value(7), QString("Two \"quoted\"\nlines, one comma"));
        QCOMPARE(cells.value(9), QString("29/02/2023"));
    }

    void dates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("format");
        QTest::addColumn<QDate>("date"); // invalid: not a date; null: empty
        QTest::addColumn<bool>("isDate");
        using F = LogDates::Format;
        // The format travels as a number, so the enum needs no registration with Qt's meta-types;
        // dates() turns it back.
        const auto row = [](const char *name, const char *text, F format, QDate date,
                            bool isDate = true) {
            QTest::newRow(name) << QString::fromUtf8(text) << int(format) << date << isDate;
        };
        row("day first", "15/03/2023", F::DayMonthYear, QDate(2023, 3, 15));
        row("month first", "03/15/2023", F::MonthDayYear, QDate(2023, 3, 15));
        row("29 February 2023", "29/02/2023", F::DayMonthYear, {}, false);
        row("29 February 2024", "29/02/2024", F::DayMonthYear, QDate(2024, 2, 29));
        // 15 is no month, and the parser refuses the text rather than trying the day first, since
        // a guess could turn a wrong setting into wrong dates unnoticed.
        row("month 13", "15/03/2023", F::MonthDayYear, {}, false);
        row("ISO in any format", "2023-03-15", F::MonthDayYear, QDate(2023, 3, 15));
        row("ISO only", "15/03/2023", F::Iso, {}, false);
        // Digits alone are taken as a spreadsheet's day count, the same 45000 that serialNumbers
        // checks.
        row("day number", "45000", F::DayMonthYear, QDate(2023, 3, 15));
        // A month written as a word leaves no doubt about the order, so this and the next case are
        // read against the order their format asks for.
        row("month name", "15-Mar-2023", F::MonthDayYear, QDate(2023, 3, 15));
        row("month name first", "March 15, 2023", F::DayMonthYear, QDate(2023, 3, 15));
        row("with a time", "15/03/2023 10:30", F::DayMonthYear, QDate(2023, 3, 15));
        row("two-digit year", "15.03.23", F::DayMonthYear, QDate(2023, 3, 15));
        // Blank text is accepted and gives a null date, so a cell left empty is not reported as a
        // wrong date.
        row("empty", "  ", F::DayMonthYear, QDate());
        row("words", "next week", F::DayMonthYear, {}, false);
    }
    void dates() {
        QFETCH(QString, text);
        QFETCH(int, format);
        QFETCH(QDate, date);
        QFETCH(bool, isDate);
        const std::optional<QDate> read = LogDates::parse(text, LogDates::Format(format));
        // Whether there is a value is checked first, as the value may be taken out only when there
        // is one. For blank text the comparison is then between two null dates.
        QCOMPARE(read.has_value(), isDate);
        if (isDate)
            QCOMPARE(*read, date);
    }

    void serialNumbers() {
        // Spreadsheets count 1900 as a leap year, so day 60 stands for a date that does not exist.
        // Days up to 59 and days from 61 therefore need different offsets: 59 is 28 February and
        // 61 is 1 March, one real day apart.
        QCOMPARE(LogDates::fromSerial(1), QDate(1900, 1, 1));
        QCOMPARE(LogDates::fromSerial(59), QDate(1900, 2, 28));
        QVERIFY(!LogDates::fromSerial(60)); // the 29 February 1900 that never was
        QCOMPARE(LogDates::fromSerial(61), QDate(1900, 3, 1));
        // The fraction is the time of day, here 18:00, and is dropped.
        QCOMPARE(LogDates::fromSerial(45000.75), QDate(2023, 3, 15));
        // With the second argument true, days are counted in the 1904 system, where 0 is a valid
        // day.
        QCOMPARE(LogDates::fromSerial(0, true), QDate(1904, 1, 1));
        QVERIFY(!LogDates::fromSerial(-3));
    }

    void headings_data() {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<int>("field");
        const auto row = [](const char *h, LogField f) {
            // The heading is also the name of its case, so a failure shows which text was guessed
            // wrongly.
            QTest::newRow(h) << QString::fromUtf8(h) << int(f);
        };
        row("RFI No", LogField::Number);
        row("TQ Ref", LogField::Number);
        row("Query Ref #", LogField::Number);
        row("TQ No.", LogField::Number);
        row("Raised", LogField::Raised);
        row("Date Issued", LogField::Issued);
        row("Due", LogField::Due);
        // The note in brackets does not disturb the guess: the field is the same as for plain
        // "Due".
        row("Due Date (dd/mm/yy)", LogField::Due);
        row("Response", LogField::Response);
        // The other word decides what "Answered" means: with "Date" it is the day of the answer,
        // with "By" the people who gave it.
        row("Date Answered", LogField::Answered);
        row("Answered By", LogField::Actionees);
        row("Status", LogField::DealtWith);
        row("From", LogField::Originator);
        row("To", LogField::Actionees);
        row("Description", LogField::Details);
        row("Date Closed", LogField::Closed);
        row("Notes", LogField::Remarks);
        // A heading that matches nothing gives Ignore, so its column is left out unless the user
        // picks a field for it.
        row("Colour", LogField::Ignore);
    }
    void headings() {
        QFETCH(QString, heading);
        QFETCH(int, field);
        QCOMPARE(int(LogFields::guess(heading)), field);
    }
};

// These tests use no widgets, so a core application is enough and they run without a display.
QTEST_GUILESS_MAIN(TestLogReading)
#include "tst_logreading.moc"
