// The RTF writer, reader and bookmark filler, the query-type templates built with them, and
// the sheet documents filled from them, including documents saved again by LibreOffice.

#include "core/documents/querydocument.h"
#include "core/documents/querytemplate.h"
#include "officetools.h"
#include "pdftools.h"
#include "rtf/rtfdocument.h"
#include "rtf/rtfwriter.h"
#include "rtfplaces.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Story = RtfDocument::Story;

// Turns the marks of the reader's plain text into printable ones: a paragraph end (\r) and a line
// break (\v) both become a newline, and a cell or row end (\a) becomes "|". The difference between
// paragraph and line break is lost here, so tests that depend on it compare the raw text instead.
QString readable(QString text) {
    text.replace(u'\r', u'\n').replace(u'\v', u'\n').replace(u'\a', u'|');
    return text;
}

// The size is fixed at 120 x 40 pixels because the logo test works out the display size from it.
// The format name decides only how the same picture is encoded.
QByteArray image(const char *format) {
    QImage picture(120, 40, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 30));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return buffer.data();
}

// A content with each label and both narratives filled, from which tests take away what they want
// to see missing. Some labels carry trailing blanks up to a fixed width; the expected texts below
// show them without, so the builder has to trim them. The two narratives differ in wording from
// those in firstSheet(), which makes it visible when a filled document takes them from the sheet.
QueryTemplateContent fullType(const QString &layout = QStringLiteral("Query")) {
    QueryTemplateContent c;
    c.layout = layout;
    c.desc = QStringLiteral("Technical Query               ");
    c.madeBy = QStringLiteral("Originator                    ");
    c.queryNo = QStringLiteral("TQ No.");
    c.dateRecd = QStringLiteral("Issued by Originator");
    c.issuDate = QStringLiteral("Issued to Actionee");
    c.retnDate = QStringLiteral("Due Back from Actionee");
    c.reteDate = QStringLiteral("Returned from Actionee");
    c.returnDate = QStringLiteral("Returned to Originator");
    c.mciNo = QStringLiteral("MCI No.");
    c.details = QStringLiteral("Details of Query");
    c.action = QStringLiteral("Action By");
    c.further = QStringLiteral("Details of Further Action");
    c.actionBy = QStringLiteral("Further Action By");
    c.actPreNar = QStringLiteral("Please reply within five days.");
    c.furPreNar = QStringLiteral("Then proceed.");
    return c;
}

// Values chosen so that each filling rule has something to act on: padded codes, a memo with a
// line end, two empty dates, numbers that need rounding, and recipients on both levels.
// secondSheet() starts from a copy of this one, so a change here reaches the refill tests too.
QueryDocumentSheet firstSheet() {
    QueryDocumentSheet s;
    s.queryNoPrefix = QStringLiteral("ABC");
    s.queryNo = QStringLiteral("00012   ");
    s.textFields = {{QStringLiteral("MADEBY"), QStringLiteral("ABC     ")},
                    {QStringLiteral("TYPE"), QStringLiteral("TQ ")},
                    {QStringLiteral("QUERYNO"), QStringLiteral("00012   ")},
                    {QStringLiteral("MCINO"), QStringLiteral("M-1")},
                    {QStringLiteral("DETAILS"), QStringLiteral("Line one\r\nLine two")},
                    {QStringLiteral("FURTHER"), QStringLiteral("Further text")}};
    // The two null dates are not left out of the map. They stand for fields that exist but are
    // empty, which are filled with a blank date and not skipped.
    s.dateFields = {{QStringLiteral("DATERECD"), QDate(2024, 3, 12)},
                    {QStringLiteral("ISSUDATE"), QDate(2024, 3, 13)},
                    {QStringLiteral("RETNDATE"), QDate(2024, 3, 20)},
                    {QStringLiteral("RETEDATE"), QDate()},
                    {QStringLiteral("RETURNDATE"), QDate()}};
    // Halves are rounded away from zero: 1234.50 becomes 1235 and -2.5 becomes -3, while 0.49
    // becomes 0. The values are kept as text up to the rounding.
    s.numericFields = {{QStringLiteral("VALUEEST"), QStringLiteral("1234.50")},
                       {QStringLiteral("COSTEST"), QStringLiteral("-2.5")},
                       {QStringLiteral("ACTIVITY"), QStringLiteral("0.49")}};
    s.typeMemos = {{QStringLiteral("ACTPRENAR"), QStringLiteral("Please reply")},
                   {QStringLiteral("FURPRENAR"), QStringLiteral("Then act")}};
    // The order in each row is reference, level, name, dealt with, comments. Level "A" feeds the
    // Action list and level " " the ActionBy list. The name of the first has blanks on both sides
    // to show that they are trimmed, and only this one has comments.
    s.recipients = {
        {QStringLiteral("ARCH    "), QStringLiteral("A"), QStringLiteral(" Architects Ltd  "), true,
         QStringLiteral("Comment one\r\nComment two\r\n")},
        {QStringLiteral("ENG     "), QStringLiteral("A"), QStringLiteral("Engineers"), false, {}},
        {QStringLiteral("QS      "), QStringLiteral(" "), QStringLiteral("Surveyors"), false, {}},
    };
    s.ownCompanyName = QStringLiteral("Own Company Ltd               ");
    s.ownCompanyAddress = QStringLiteral("1 High St  Town  AB1 2CD");
    return s;
}

// Changes the first sheet in the ways that can upset a second filling: a value replaced by one
// that looks like RTF, one that becomes empty, an empty date that gets a value, a recipient that
// gains a tick and comments, and one recipient more. What is left alone must come out the same
// again.
QueryDocumentSheet secondSheet() {
    QueryDocumentSheet s = firstSheet();
    s.textFields[QStringLiteral("DETAILS")] = QStringLiteral("Changed {text} \\par");
    s.textFields[QStringLiteral("MCINO")] = QString();
    s.dateFields[QStringLiteral("DATERECD")] = QDate(2024, 4, 1);
    s.dateFields[QStringLiteral("RETEDATE")] = QDate(2024, 4, 2);
    s.recipients[1].dealtWith = true;
    s.recipients[1].comments = QStringLiteral("Done\r\n");
    s.recipients.append({QStringLiteral("SURV    "),
                         QStringLiteral("A"),
                         QStringLiteral("Site Survey"),
                         false,
                         {}});
    return s;
}

// Keeps the order in which the document holds its bookmarks, so comparing two such lists finds a
// bookmark that has moved past another as well as one that is missing.
QStringList bookmarkNames(const RtfDocument &document) {
    QStringList names;
    for (const RtfDocument::Bookmark &bookmark : document.bookmarks())
        names.append(bookmark.name);
    return names;
}

// Draws only the first page at 30 dots per inch and looks for one pixel of exactly this colour.
// Mixed pixels at the edges do not count, so the colour has to fill an area large enough for a
// whole pixel. A renderer that produces no page gives false, the same as a missing colour.
bool pdfShowsColour(const QString &pdf, const QString &dir, const QColor &colour) {
    QProcess process;
    process.start(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-f"),
                   QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                   QStringLiteral("-png"), pdf, dir + QStringLiteral("/page")});
    process.waitForFinished(60000);
    // The renderer adds a page number to the given name, and its number of digits may vary, hence
    // the pattern in place of a fixed name.
    const QStringList pages = QDir(dir).entryList({QStringLiteral("page*.png")});
    if (pages.isEmpty())
        return false;
    const QImage page(dir + u'/' + pages.first());
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (page.pixelColor(x, y).rgb() == colour.rgb())
                return true;
        }
    }
    return false;
}

// Takes the text from the last row definition up to the end of that row. Searching from behind
// reaches the body because the footer, which holds a row of its own, is written before it.
QByteArray lastBodyRow(const QByteArray &rtf) {
    const qsizetype at = rtf.lastIndexOf("\\trowd");
    return rtf.mid(at, rtf.indexOf("\\row", at + 6) - at);
}

} // namespace

// Qt Test runs a function once for each row that its partner with the ending _data adds, and a
// function without such a partner once. The tests share no state: each one builds its documents
// anew, and those that write files do so in a temporary directory of their own.
class TestRtfDocuments : public QObject {
    Q_OBJECT

private slots:
    void escapesText_data();
    void escapesText();
    void readsLikeAWordProcessor();
    void rejectsWhatIsNotRtf();

    void templateContent_data();
    void templateContent();
    void narrativeSharesCellWithNextSection_data();
    void narrativeSharesCellWithNextSection();
    void headShowsLogoOrTitleBlock_data();
    void headShowsLogoOrTitleBlock();
    void savesTemplateOnlyOnce();

    void fillingRules_data();
    void fillingRules();
    void recipientLists();
    void fillsBuiltTemplate();
    void refillReplacesOnlyThePlaces();
    void insertedTextCannotChangeStructure();
    void readsDamagedGroupsSafely_data();
    void readsDamagedGroupsSafely();
    void mutatedDocumentsKeepTheirStructure();
    void pairsBookmarks();
    void fillsLibreOfficeDocument();
    void fillsFileInPlace();

    void libreOfficeShowsDocuments();
    void libreOfficeRoundTrip();
};

void TestRtfDocuments::escapesText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("skip");
    QTest::addColumn<bool>("lines");
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("read"); // what a reader makes of it again

    QTest::newRow("plain") << "Plain text" << 1 << false << QByteArray("Plain text")
                           << "Plain text";
    QTest::newRow("backslash and braces")
        << "a\\b{c}\\par" << 1 << false << QByteArray("a\\\\b\\{c\\}\\\\par") << "a\\b{c}\\par";
    QTest::newRow("latin and euro")
        << QString::fromUtf8("café €") << 1 << false << QByteArray("caf\\u233? \\u8364?")
        << QString::fromUtf8("café €");
    QTest::newRow("surrogate pair")
        << QString::fromUtf8("x😀y") << 1 << false << QByteArray("x\\u-10179?\\u-8704?y")
        << QString::fromUtf8("x😀y");
    // Half a pair is not a character, so U+FFFD takes its place: 65533 less 65536 gives the -3.
    // The letter after it must not be swallowed as the missing half.
    QTest::newRow("lone surrogate") << QString(QChar(0xd83d)) + u'z' << 1 << false
                                    << QByteArray("\\u-3?z") << QString(QChar(0xfffd)) + u'z';
    // The carriage return with its line feed counts as one line end, so the four letters are
    // parted by three paragraph ends and not four.
    QTest::newRow("line ends as paragraphs")
        << "a\r\nb\nc\rd" << 1 << false << QByteArray("a\\par b\\par c\\par d") << "a\rb\rc\rd";
    // Inside a table cell or between two bookmarks a new paragraph would alter the structure; a
    // line break keeps the text in the paragraph it is in.
    QTest::newRow("line ends as line breaks")
        << "a\r\nb\nc" << 1 << true << QByteArray("a\\line b\\line c") << "a\vb\vc";
    // Tab and line break have RTF words of their own. The other control characters have none and
    // are dropped, so they are missing from the text read back too.
    QTest::newRow("tab, line break, control characters")
        << QString::fromLatin1("a\tb\vc\x01\x1f\x7f") << 1 << false
        << QByteArray("a\\tab b\\line c") << "a\tb\vc";
    QTest::newRow("no fallback") << QString::fromUtf8("é1") << 0 << false << QByteArray("\\u233 1")
                                 << QString::fromUtf8("é1");
    QTest::newRow("two fallbacks") << QString::fromUtf8("é1") << 2 << false
                                   << QByteArray("\\u233??1") << QString::fromUtf8("é1");
}

void TestRtfDocuments::escapesText() {
    QFETCH(QString, text);
    QFETCH(int, skip);
    QFETCH(bool, lines);
    QFETCH(QByteArray, rtf);
    QFETCH(QString, read);

    const QByteArray escaped = RtfWriter::escapeText(
        text, lines ? RtfWriter::Breaks::Lines : RtfWriter::Breaks::Paragraphs, skip);
    QCOMPARE(escaped, rtf);
    // Wraps the escaped text in the smallest document that announces the same number of
    // substitutes, and reads it again. The test thus checks the exact bytes and also that reader
    // and writer understand each other.
    const RtfDocument document("{\\rtf1\\ansi\\uc" + QByteArray::number(skip) + ' ' + escaped +
                               '}');
    QVERIFY(document.isValid());
    QCOMPARE(document.text(), read);
}

void TestRtfDocuments::readsLikeAWordProcessor() {
    // One document with the constructs a word processor writes. Text in tables of fonts, colours
    // and styles, in the properties and in unknown starred groups must not show up. The three
    // bytes after \bin3 are a pair of braces and a backslash: read as RTF, the backslash would
    // turn the closing brace behind it into text and the groups would no longer balance.
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fswiss Arial;}}"
        "{\\colortbl;\\red1\\green2\\blue3;}{\\stylesheet{\\s0 Normal;}}"
        "{\\info{\\title Hidden title}}{\\*\\generator Hand;}\n"
        "\\headery709\\footery567{\\header\\pard Head text\\par}"
        "{\\footer\\pard Page {\\field{\\*\\fldinst PAGE}{\\fldrslt 7}}\\par}\n"
        "\\pard\\plain A\\tab B\\line C\\par\n"
        "{\\*\\unknowndest hidden}{\\pntext 1.\\tab}D\\'e9\\u8364\\'80{\\uc2\\u8212\\'97\\'97}E"
        "{\\uc0\\u233 F}\\~G\\emdash\\par\r\n"
        "{\\*\\bkmkstart Here}{\\*\\bkmkend Here}{\\b bo{\\i th}}\\par\n"
        "{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}\\par\n"
        "{\\*\\shppict{\\pict\\pngblip\\picw1\\pich1 0011}}"
        "{\\nonshppict{\\pict\\wmetafile8\\bin3 {}\\}}X\\par\n"
        "\\trowd\\cellx100\\cellx200\\pard\\intbl c1\\cell c2\\cell\\row\n"
        "{\\*\\bkmkstart \\bkmkcolf0 Caf\\u233\\'e9}"
        "}";
    const RtfDocument document(rtf);
    QVERIFY2(document.isValid(), qPrintable(document.errorString()));

    const QString body = QStringLiteral("A\tB\vC\r") + QString::fromUtf8("Dé€—Eé") +
                         QStringLiteral("F") + QChar(0xa0) + QString::fromUtf8("G—\r") +
                         QStringLiteral("both\rlink\r") + QChar(1) +
                         QStringLiteral("X\rc1\ac2\a\a");
    QCOMPARE(document.text(), body);
    QCOMPARE(document.text(Story::Header), QStringLiteral("Head text\r"));
    QCOMPARE(document.text(Story::Footer), QStringLiteral("Page 7\r"));

    const QList<RtfDocument::Bookmark> bookmarks = document.bookmarks();
    QCOMPARE(bookmarks.size(), 2);
    QCOMPARE(bookmarks.at(0).name, QStringLiteral("Here"));
    // A bookmark position is an index into the text of its story, so it can be compared directly
    // with what indexOf() finds.
    QCOMPARE(bookmarks.at(0).position, int(body.indexOf(u"both")));
    QCOMPARE(bookmarks.at(1).name, QString::fromUtf8("Café"));
    // The second bookmark stands behind the last character, so its position equals the length of
    // the text. Its name has an escaped letter followed by a substitute, and a column word that is
    // not part of the name.
    QCOMPARE(bookmarks.at(1).position, int(body.size()));
    // Names are looked up without regard to case, and an unknown one gives -1.
    QCOMPARE(document.bookmarkStart(QStringLiteral("HERE")), bookmarks.at(0).position);
    QCOMPARE(document.bookmarkStart(QStringLiteral("Nowhere")), -1);

    // The first two letters are bold only, and the last two sit in an inner group that adds
    // italic. Index 2 of the word is thus where the format changes while the bold of the outer
    // group goes on.
    const int both = int(body.indexOf(u"both"));
    QVERIFY(document.format(both).bold && !document.format(both).italic);
    QVERIFY(document.format(both + 2).bold && document.format(both + 2).italic);
    QVERIFY(!document.format(0).bold);
}

// Four ways to be unusable: no RTF header, a group left open, a closing brace before the start,
// and no bytes at all. For each of them the reader gives a reason, refuses changes, and the filler
// reports an error in place of a result.
void TestRtfDocuments::rejectsWhatIsNotRtf() {
    for (const QByteArray &bytes : {QByteArray("plain text"), QByteArray("{\\rtf1 open {group}"),
                                    QByteArray("}{\\rtf1 a}"), QByteArray()}) {
        RtfDocument document(bytes);
        QVERIFY2(!document.isValid(), bytes.constData());
        QVERIFY(!document.errorString().isEmpty());
        QVERIFY(!document.replace(0, 0, {{QStringLiteral("x"), {}, {}}}));
        const QueryDocument::Result result = QueryDocument::fill(bytes, firstSheet());
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
    }
}

namespace {

// Travels through the data table as an int and is turned back in templateContent(). A new value
// needs a case in the switch there.
enum Variant { Full, NoReturnDates, NoNarratives, NoQueryNoLabel, NoFurtherLabels, EmptyLabels };

// In the order in which the template holds them, each name followed by its partner with End in
// front. The list is compared as a whole, so a section that moves in the template has to move here
// as well.
const QStringList allBookmarks = {
    "Descrip",   "EndDescrip",   "MADEBY",     "EndMADEBY",     "Type",     "EndType",
    "QueryNo",   "EndQueryNo",   "PROJECT",    "EndPROJECT",    "ADDRESS",  "EndADDRESS",
    "DateRecd",  "EndDateRecd",  "IssuDate",   "EndIssuDate",   "RetnDate", "EndRetnDate",
    "ReteDate",  "EndReteDate",  "ReturnDate", "EndReturnDate", "MCINO",    "EndMCINO",
    "ActPreNar", "EndActPreNar", "Action",     "EndAction",     "Details",  "EndDetails",
    "FurPreNar", "EndFurPreNar", "Further",    "EndFurther",    "ActionBy", "EndActionBy"};

// Takes away both halves of each pair, because a section that is left out takes its start and its
// end bookmark with it.
QStringList without(QStringList list, const QStringList &names) {
    for (const QString &name : names) {
        list.removeAll(name);
        list.removeAll(QStringLiteral("End") + name);
    }
    return list;
}

// The rows of a grid in the form that readable() gives. Each row has six cells, a name and an
// empty box three times over, so a name is followed by two marks. The seventh mark, which ends the
// row, is the one that opens the next piece.
QStringList distribution(const QString &heading) {
    return {heading, "|MAIN CONTRACTOR||CLIENT||ARCHITECT||",
            "|Structural Engineer||Mech. Consultant||Elec. Consultant||",
            "|Services Consultant||PQS||Project Manager||", "|Other||||||"};
}

} // namespace

void TestRtfDocuments::templateContent_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("variant");
    QTest::addColumn<QStringList>("bookmarks");
    QTest::addColumn<QStringList>("pieces"); // in this order, cell marks as "|"
    QTest::addColumn<QStringList>("absent");
    // Body cells with the background colour. The full template has ten: the six labels from the
    // issue dates down to the MCI number, and the four sections for action, details, further
    // details and further action.
    QTest::addColumn<int>("shaded");
    QTest::addColumn<int>("signatureRows");
    QTest::addColumn<bool>("lastRowHeavy");

    const QStringList head = {"Technical Query\nOriginator: \nTQ No.:  \n||", "\n\n\n\n\n"};
    const QStringList dates = {"Issued by Originator:| "
                               "  /  /  "
                               "|",
                               "|Issued to Actionee:| ",
                               "|Due Back from Actionee:| ",
                               "|Returned from Actionee:| ",
                               "|Returned to Originator:| ",
                               "|MCI No.:| "
                               "  "
                               "|"};
    const QStringList firstStage = {"|\nAction By: \n|", "|Details of Query:\n\n|",
                                    "|Signed : |Date : |"};
    const QStringList secondStage = {"|\n\nDetails of Further Action:\n\n|",
                                     "|Further Action By: \n|"};

    // The pieces follow each other as the stages do: head, dates, first stage with its
    // distribution grid, then the second stage. The Query layout closes the second stage with a
    // signature row and a grid of its own, which the Instruction layout does not have; hence two
    // signature rows here and one there.
    QStringList query =
        head + dates + firstStage + distribution("|DISTRIBUTE DETAILS OF QUERY TO:|") + secondStage;
    query << "|Signed : |Date : |";
    query += distribution("|DISTRIBUTE DETAILS OF FURTHER ACTION TO:|");
    QTest::newRow("query, everything")
        << "Query" << int(Full) << allBookmarks << query << QStringList() << 10 << 2 << true;

    QStringList instruction =
        head + dates + firstStage + distribution("|DISTRIBUTE DETAILS OF QUERY TO:|") + secondStage;
    QTest::newRow("instruction, everything")
        << "Instruction" << int(Full) << allBookmarks << instruction
        << QStringList{"FURTHER ACTION TO:"} << 10 << 1 << false;

    // Two label rows fewer, so two shaded cells fewer: eight in place of ten. The layout name is
    // written in capitals here and in small letters in the next case, as its case must not matter.
    QStringList noReturns = query;
    noReturns.removeAll("|Returned from Actionee:| ");
    noReturns.removeAll("|Returned to Originator:| ");
    QTest::newRow("no return dates")
        << "QUERY" << int(NoReturnDates) << without(allBookmarks, {"ReteDate", "ReturnDate"})
        << noReturns << QStringList{"Returned from", "Returned to"} << 8 << 2 << true;

    QStringList noNarratives = query;
    // Without a narrative the label is the first thing in its cell, so the empty line that
    // separated the two goes as well. The label cells stay, and the shading count with them.
    noNarratives.replace(noNarratives.indexOf("|\nAction By: \n|"), "|Action By: \n|");
    noNarratives.replace(noNarratives.indexOf("|\n\nDetails of Further Action:\n\n|"),
                         "|Details of Further Action:\n\n|");
    QTest::newRow("no narratives")
        << "query" << int(NoNarratives) << without(allBookmarks, {"ActPreNar", "FurPreNar"})
        << noNarratives << QStringList() << 10 << 2 << true;

    QStringList noQueryNo = query;
    // The type code and the number share the line of this label. When the label is blank the whole
    // line goes, and the bookmarks of both with it.
    noQueryNo.replace(0, "Technical Query\nOriginator: \n||");
    QTest::newRow("no number label")
        << "Query" << int(NoQueryNoLabel) << without(allBookmarks, {"Type", "QueryNo"}) << noQueryNo
        << QStringList{"TQ No."} << 10 << 2 << true;

    // The last distribution grid then holds the insertion point and gets the heavy border.
    QTest::newRow("instruction without further sections")
        << "Instruction" << int(NoFurtherLabels)
        << without(allBookmarks, {"FurPreNar", "Further", "ActionBy"})
        << QStringList(head + dates + firstStage +
                       distribution("|DISTRIBUTE DETAILS OF QUERY TO:|"))
        << QStringList{"Further"} << 8 << 1 << true;

    // The opposite end from the full template: only the description is given. The places for
    // originator, project and address remain, as do the signature rows and the grids, whose
    // headings then have a gap where the label would be. No label cell is left, so none is shaded.
    QTest::newRow("empty labels") << "Query" << int(EmptyLabels)
                                  << QStringList{"Descrip", "EndDescrip", "MADEBY",  "EndMADEBY",
                                                 "PROJECT", "EndPROJECT", "ADDRESS", "EndADDRESS"}
                                  << QStringList{"Technical Query\n: \n||",
                                                 "\n\n\n\n\nSigned : |Date : |",
                                                 "|DISTRIBUTE  TO:|", "|Signed : |Date : |",
                                                 "|DISTRIBUTE  TO:|"}
                                  << QStringList{"Issued", "MCI", "Action", "Details"} << 0 << 2
                                  << true;
}

void TestRtfDocuments::templateContent() {
    QFETCH(QString, layout);
    QFETCH(int, variant);
    QFETCH(QStringList, bookmarks);
    QFETCH(QStringList, pieces);
    QFETCH(QStringList, absent);
    QFETCH(int, shaded);
    QFETCH(int, signatureRows);
    QFETCH(bool, lastRowHeavy);

    QueryTemplateContent content = fullType(layout);
    switch (Variant(variant)) {
    case Full:
        break;
    case NoReturnDates:
        // Blank text counts as empty just as a cleared string does. The variants use both forms,
        // and the narratives add a line end to the blanks.
        content.reteDate = QStringLiteral("   ");
        content.returnDate.clear();
        break;
    case NoNarratives:
        content.actPreNar = QStringLiteral(" \r\n");
        content.furPreNar.clear();
        break;
    case NoQueryNoLabel:
        content.queryNo = QStringLiteral("      ");
        break;
    case NoFurtherLabels:
        content.furPreNar.clear();
        content.further.clear();
        content.actionBy.clear();
        break;
    case EmptyLabels:
        // Starts again from a default content, so the layout has to be set once more; otherwise
        // the case would not build the layout that its row names.
        content = QueryTemplateContent();
        content.layout = layout;
        content.desc = QStringLiteral("Technical Query");
        break;
    }

    const QByteArray rtf = QueryTemplate::build(content);
    const RtfDocument document(rtf);
    QVERIFY(document.isValid());
    // Compares names, order and number at once, so an additional bookmark is as much a failure as
    // a missing one.
    QCOMPARE(bookmarkNames(document), bookmarks);

    const QString text = readable(document.text());
    QString missing;
    // Looks for the pieces one after the other and hands back the one it could not find, which
    // goes into the message with the whole text. A piece that exists but stands too early is
    // reported as well.
    QVERIFY2(inOrder(text, pieces, &missing),
             qPrintable(missing + QStringLiteral("\nin:\n") + text));
    for (const QString &piece : std::as_const(absent))
        QVERIFY2(!text.contains(piece), qPrintable(piece));
    QCOMPARE(int(text.count(u"Signed : ")), signatureRows);

    // Footer: closing line and the page fields; only the body is filled.
    const QString footer = readable(document.text(Story::Footer));
    // The results stored in the two page fields give "1 of 1" until a word processor works them
    // out anew. The field instructions are checked in the raw bytes because the reader returns
    // only the result.
    QVERIFY2(footer.startsWith(u"Produced by Tollivant|Page :1 of 1|"), qPrintable(footer));
    QVERIFY(rtf.contains("{\\field{\\*\\fldinst PAGE }"));
    QVERIFY(rtf.contains("{\\field{\\*\\fldinst NUMPAGES }"));
    QVERIFY(document.bookmarks(Story::Footer).isEmpty());

    // The body starts after the footer group; the head table's cells are heavy-bordered.
    const QByteArray body = rtf.mid(rtf.indexOf("\\row", rtf.indexOf("{\\footer")));
    QCOMPARE(int(body.count("\\clcbpat1")), shaded);
    // The shading refers to colour 1 of this table, the first entry after the empty default. With
    // no shaded cell the table may be absent.
    QVERIFY(rtf.contains("{\\colortbl;\\red204\\green255\\blue204;}") || shaded == 0);
    // One vertically centred cell in the head and twelve for each stage that has a signature row:
    // 13 with one stage and 25 with two.
    QCOMPARE(int(body.count("\\clvertalc")), 1 + 12 * signatureRows);
    const QByteArray headRow = body.mid(body.indexOf("\\trowd"), 400);
    // Cutting at the right edge of the last head cell leaves only the definition of this row, so
    // the borders of later rows do not enter the six.
    QCOMPARE(int(headRow.left(headRow.indexOf("\\cellx9638")).count("\\brdrw30")), 6);
    QCOMPARE(lastBodyRow(rtf).contains("\\brdrw30"), lastRowHeavy);
    QVERIFY(rtf.contains("\\viewkind1"));
    // Arial, with the font of the same metrics for a word processor that has no Arial.
    QVERIFY(rtf.contains("{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial{\\*\\falt Liberation Sans};}}"));
    // The alternative font is named in a group inside the font table. A reader that took this
    // group for text would put the name at the start of the document.
    QVERIFY(!document.text().contains(u"Liberation"));
}

void TestRtfDocuments::narrativeSharesCellWithNextSection_data() {
    QTest::addColumn<QString>("narrative");
    QTest::addColumn<QString>("label");

    QTest::newRow("first stage") << "ActPreNar"
                                 << "Action By: ";
    QTest::newRow("second stage") << "FurPreNar"
                                  << "Details of Further Action:";
}

void TestRtfDocuments::narrativeSharesCellWithNextSection() {
    QFETCH(QString, narrative);
    QFETCH(QString, label);

    // Built with both narratives, while a second document below is built without them. The pair
    // shows that the narrative and the label share a cell and that the label opens the cell by
    // itself when there is no narrative.
    const RtfDocument with(QueryTemplate::build(fullType()));
    const QString text = with.text();
    const int at = with.bookmarkStart(narrative);
    QVERIFY(at > 0);
    QCOMPARE(text.at(at - 1), QChar(u'\a')); // the narrative opens a cell of its own
    // The stretch from the narrative up to the label. A cell mark in it would mean that the two
    // had ended up in different cells.
    const QString rest = text.mid(at, text.indexOf(label, at) - at);
    QVERIFY2(!rest.contains(u'\a'), qPrintable(readable(rest))); // and the label follows in it

    QueryTemplateContent content = fullType();
    content.actPreNar.clear();
    content.furPreNar.clear();
    const RtfDocument alone(QueryTemplate::build(content));
    const QString plain = alone.text();
    QCOMPARE(plain.at(plain.indexOf(label) - 1), QChar(u'\a'));
}

void TestRtfDocuments::headShowsLogoOrTitleBlock_data() {
    QTest::addColumn<QByteArray>("logo");
    QTest::addColumn<bool>("picture");

    QTest::newRow("png") << image("PNG") << true;
    // The expected output is the same as for PNG, so a bitmap has to be converted before it is
    // embedded.
    QTest::newRow("bmp") << image("BMP") << true;
    QTest::newRow("none") << QByteArray() << false;
    // Begins like a bitmap but can't be decoded. It must give the same title block as no logo at
    // all, not a broken picture.
    QTest::newRow("not a picture") << QByteArray("BMnot really a bitmap") << false;
}

void TestRtfDocuments::headShowsLogoOrTitleBlock() {
    QFETCH(QByteArray, logo);
    QFETCH(bool, picture);

    QueryTemplateContent content = fullType();
    content.logo = logo;
    const QByteArray rtf = QueryTemplate::build(content);
    const RtfDocument document(rtf);
    const QString text = document.text();
    // A picture reads as the single character 1, and the cell mark right behind it shows that no
    // title text stands beside it. A pixel at 96 dots per inch is 15 twips, as an inch has 1440.
    if (picture) {
        QVERIFY(text.startsWith(QStringLiteral("\x01\a")));
        QVERIFY(rtf.contains("{\\pict\\pngblip"));
        // 120 x 40 pixels at 96 dpi fit the cell: 1800 x 600 twips.
        QVERIFY(rtf.contains("\\picwgoal1800\\pichgoal600"));
    } else {
        QVERIFY2(text.startsWith(u"Tollivant\rQuery & Response Sheet\a"), qPrintable(text));
        QVERIFY(!rtf.contains("\\pict"));
        QVERIFY(document.format(0).bold && document.format(0).italic);
        // The size is given in half points, so 36 means 18 point.
        QVERIFY(rtf.contains("\\fs36\\b\\i"));
    }
}

// The type keeps one blank before the bracket and the layout is put in capitals. The target folder
// does not exist yet, so saving has to create it. A second save to the same name is refused and
// leaves the first file alone, which protects a template that a user has changed by hand.
void TestRtfDocuments::savesTemplateOnlyOnce() {
    QTemporaryDir dir;
    QCOMPARE(QueryTemplate::fileName(QStringLiteral("TQ "), QStringLiteral("Query")),
             QStringLiteral("TQ (QUERY).DOC"));
    const QString path =
        dir.filePath(QStringLiteral("Templates/") +
                     QueryTemplate::fileName(QStringLiteral("TQ "), QStringLiteral("instruction")));
    QString error;
    QVERIFY2(QueryTemplate::save(fullType(), path, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Building twice from the same content must give the same bytes; a time or a random number in
    // the output would break this comparison.
    QCOMPARE(file.readAll(), QueryTemplate::build(fullType()));
    file.close();

    QueryTemplateContent other = fullType();
    other.desc = QStringLiteral("Changed");
    QVERIFY(!QueryTemplate::save(other, path, &error));
    QVERIFY(error.contains(u"exists"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("Changed"));
}

void TestRtfDocuments::fillingRules_data() {
    QTest::addColumn<QString>("bookmark");
    QTest::addColumn<bool>("usDates");
    // Tells a place that is filled, perhaps with blanks, from a bookmark the filler leaves alone.
    // In the second case the expected text is not looked at.
    QTest::addColumn<bool>("filled");
    QTest::addColumn<QString>("expected");

    QTest::newRow("number with prefix") << "QueryNo" << false << true << "ABC00012   ";
    QTest::newRow("character field, any case") << "madeBy" << false << true << "ABC     ";
    QTest::newRow("type code") << "Type" << false << true << "TQ ";
    QTest::newRow("memo field") << "DETAILS" << false << true << "Line one\r\nLine two";
    QTest::newRow("date") << "DateRecd" << false << true << "12/03/2024";
    QTest::newRow("US date") << "DateRecd" << true << true << "03/12/2024";
    // The blank date has ten characters like a written one, so the place keeps its width.
    QTest::newRow("empty date") << "ReteDate" << false << true << "  /  /    ";
    // Numbers are set to the right in ten characters: six blanks and 1235 here, eight blanks and
    // -3 in the next row, nine blanks and 0 after that.
    QTest::newRow("amount rounded up") << "VALUEEST" << false << true << "      1235";
    QTest::newRow("negative half") << "COSTEST" << false << true << "        -3";
    QTest::newRow("rounded to zero") << "ACTIVITY" << false << true << "         0";
    QTest::newRow("type narrative") << "ActPreNar" << false << true << "Please reply";
    // The trailing blanks stay and a line end follows. In a document this line end becomes a line
    // break that belongs to the place, so it is replaced along with the name on the next filling.
    QTest::newRow("own company") << "PROJECT" << false << true
                                 << "Own Company Ltd               \r\n";
    QTest::newRow("own address") << "Address" << false << true << "1 High St  Town  AB1 2CD\r\n";
    QTest::newRow("description stays") << "Descrip" << false << false << "";
    QTest::newRow("unknown name") << "Signature" << false << false << "";
}

void TestRtfDocuments::fillingRules() {
    QFETCH(QString, bookmark);
    QFETCH(bool, usDates);
    QFETCH(bool, filled);
    QFETCH(QString, expected);

    QueryDocumentSheet sheet = firstSheet();
    sheet.usDates = usDates;
    const std::optional<RtfFragment> value = QueryDocument::value(bookmark, sheet);
    // The name is not found by chance or by default: a bookmark without a rule gives no value at
    // all, which differs from an empty value, as that would clear the place.
    QCOMPARE(value.has_value(), filled);
    if (!filled)
        return;
    QString text;
    for (const RtfRun &run : *value) {
        // Tests that no setting is present, not that it is false. An explicit false would take
        // away the bold of a place that the template shows in bold.
        QVERIFY(!run.bold && !run.italic); // takes the formatting of its place
        text += run.text;
    }
    QCOMPARE(text, expected);
}

void TestRtfDocuments::recipientLists() {
    // A plain copy of a run in which an unset format counts as false. That keeps the expected
    // lists short, but this test can't tell a format that is unset from one that is switched off.
    struct Run {
        QString text;
        bool bold;
        bool italic;
    };
    const auto runs = [](const RtfFragment &fragment) {
        QList<Run> out;
        for (const RtfRun &run : fragment)
            out.append({run.text, run.bold.value_or(false), run.italic.value_or(false)});
        return out;
    };
    const auto compare = [](const QList<Run> &actual, const QList<Run> &expected) {
        if (actual.size() != expected.size())
            return false;
        for (int i = 0; i < actual.size(); ++i) {
            if (actual[i].text != expected[i].text || actual[i].bold != expected[i].bold ||
                actual[i].italic != expected[i].italic)
                return false;
        }
        return true;
    };

    const QueryDocumentSheet sheet = firstSheet();
    // Traced for ARCH: reference, tab, colon, tab, trimmed name and one blank in bold, then the
    // note in bold italic because it is dealt with, a bold line end, and the comments in italic
    // with one empty line after them. ENG has neither note nor comments and so goes straight to
    // its line end. QS is on the other level and does not appear.
    QVERIFY(compare(runs(*QueryDocument::value(QStringLiteral("ACTION"), sheet)),
                    {{"\r\n", false, false},
                     {"ARCH\t:\tArchitects Ltd ", true, false},
                     {"\t(Dealt With)", true, true},
                     {"\r\n", true, false},
                     {"Comment one\r\nComment two\r\n\r\n", false, true},
                     {"ENG\t:\tEngineers ", true, false},
                     {"\r\n", true, false}}));
    QVERIFY(compare(
        runs(*QueryDocument::value(QStringLiteral("ActionBy"), sheet)),
        {{"\r\n", false, false}, {"QS\t:\tSurveyors ", true, false}, {"\r\n", true, false}}));

    // With no recipients the list is still one line end and not empty, so the text that follows
    // keeps its place below the label.
    QueryDocumentSheet none = sheet;
    none.recipients.clear();
    QVERIFY(compare(runs(*QueryDocument::value(QStringLiteral("ACTION"), none)),
                    {{"\r\n", false, false}}));
}

void TestRtfDocuments::fillsBuiltTemplate() {
    const QByteArray built = QueryTemplate::build(fullType());
    const RtfDocument blank(built);
    const QueryDocument::Result result = QueryDocument::fill(built, firstSheet());
    QVERIFY(result.ok);
    // The names come back in capitals and in document order, however they are written in the
    // template. The description is not among them: its text was put in when the template was
    // built.
    QCOMPARE(result.filled,
             QStringList({"MADEBY", "TYPE", "QUERYNO", "PROJECT", "ADDRESS", "DATERECD", "ISSUDATE",
                          "RETNDATE", "RETEDATE", "RETURNDATE", "MCINO", "ACTPRENAR", "ACTION",
                          "DETAILS", "FURPRENAR", "FURTHER", "ACTIONBY"}));
    const RtfDocument filled(result.rtf);
    QVERIFY(filled.isValid());

    QCOMPARE(placeText(filled, "Descrip"), QStringLiteral("Technical Query"));
    QCOMPARE(placeText(filled, "MADEBY"), QStringLiteral("ABC     "));
    QCOMPARE(placeText(filled, "Type"), QStringLiteral("TQ "));
    QCOMPARE(placeText(filled, "QueryNo"), QStringLiteral("ABC00012   "));
    // The line end of the value has become a line break (\v). A paragraph end would split the
    // paragraph around the place and carry its settings into a new one.
    QCOMPARE(placeText(filled, "PROJECT"), QStringLiteral("Own Company Ltd               \v"));
    QCOMPARE(placeText(filled, "ADDRESS"), QStringLiteral("1 High St  Town  AB1 2CD\v"));
    QCOMPARE(placeText(filled, "DateRecd"), QStringLiteral("12/03/2024"));
    QCOMPARE(placeText(filled, "ReteDate"), QStringLiteral("  /  /    "));
    QCOMPARE(placeText(filled, "MCINO"), QStringLiteral("M-1"));
    QCOMPARE(placeText(filled, "ActPreNar"), QStringLiteral("Please reply"));
    QCOMPARE(placeText(filled, "Details"), QStringLiteral("Line one\vLine two"));
    // Comes from the sheet and replaces the wording "Then proceed." with which the template was
    // built.
    QCOMPARE(placeText(filled, "FurPreNar"), QStringLiteral("Then act"));
    QCOMPARE(placeText(filled, "Further"), QStringLiteral("Further text"));
    const QString action = placeText(filled, "Action");
    QCOMPARE(action, QStringLiteral("\vARCH\t:\tArchitects Ltd \t(Dealt With)\vComment one\v"
                                    "Comment two\v\vENG\t:\tEngineers \v"));
    QCOMPARE(placeText(filled, "ActionBy"), QStringLiteral("\vQS\t:\tSurveyors \v"));

    // Everything outside the places, the bookmarks and the footer are as built; the font
    // table with its alternative font byte for byte.
    const auto head = [](const QByteArray &rtf) { return rtf.left(rtf.indexOf("{\\colortbl")); };
    QVERIFY(head(built).contains("{\\*\\falt Liberation Sans}"));
    QCOMPARE(head(result.rtf), head(built));
    // The text between the places is compared with the unfilled document, so a filling that eats
    // or adds a single character next to a place is noticed.
    QCOMPARE(outsidePlaces(filled), outsidePlaces(blank));
    QCOMPARE(bookmarkNames(filled), bookmarkNames(blank));
    QCOMPARE(filled.text(Story::Footer), blank.text(Story::Footer));

    // Formatting: the own company in bold, the reference bold, "(Dealt With)" bold italic,
    // comments italic only; plain values take the bold of their places.
    const QString text = filled.text();
    // Looks at the first occurrence of the piece, so a piece must not turn up earlier in the
    // document. ARCH works because the grid with ARCHITECT comes after the recipient list, and the
    // number is searched with its prefix since ABC alone would find the originator.
    const auto formatOf = [&](const QString &piece) {
        return filled.format(int(text.indexOf(piece)));
    };
    QVERIFY(formatOf("Own Company").bold);
    QVERIFY(!formatOf("1 High St").bold);
    QVERIFY(formatOf("ABC00012").bold);
    QVERIFY(formatOf("12/03/2024").bold);
    QVERIFY(formatOf("ARCH").bold && !formatOf("ARCH").italic);
    QVERIFY(formatOf("Architects").bold);
    QVERIFY(formatOf("(Dealt").bold && formatOf("(Dealt").italic);
    QVERIFY(!formatOf("Comment two").bold && formatOf("Comment two").italic);
    QVERIFY(formatOf("Line two").bold && !formatOf("Line two").italic);
}

void TestRtfDocuments::refillReplacesOnlyThePlaces() {
    // A user types into the built template: before a place, after one and elsewhere.
    RtfDocument typed(QueryTemplate::build(fullType()));
    // Equal start and end make the replacement a pure insertion. The check inside returns only
    // from this lambda: a refused insertion marks the test as failed, but the lines after the call
    // still run.
    const auto typeAt = [&](int position, const QString &text) {
        QVERIFY(typed.replace(position, position, {{text, {}, {}}}));
    };
    // Each position is asked for again after the insertion before it, as typed text moves what
    // lies behind it. A place ends one character before its End bookmark, so text typed at that
    // bookmark lies outside the place and has to survive.
    typeAt(typed.bookmarkStart("EndDateRecd"), QStringLiteral(" (approx.)"));
    // One character before the bookmark is in front of the blank that opens the cell. With the
    // number emptied by the second sheet, "Ref" and the two blanks around the place remain.
    typeAt(typed.bookmarkStart("MCINO") - 1, QStringLiteral("Ref"));
    typeAt(int(typed.text().indexOf(u"Date : ")), QStringLiteral("J. Smith  "));
    typeAt(typed.bookmarkStart("EndDetails"), QStringLiteral("Reply by fax."));
    const QByteArray template_ = typed.rtf();
    QVERIFY(RtfDocument(template_).isValid());

    // Filling twice must give the same text as filling the template once with the second sheet. A
    // remainder of the first values, such as a longer text not fully removed, would make the two
    // differ.
    const QueryDocument::Result once = QueryDocument::fill(template_, firstSheet());
    const QueryDocument::Result twice = QueryDocument::fill(once.rtf, secondSheet());
    const QueryDocument::Result direct = QueryDocument::fill(template_, secondSheet());
    QVERIFY(once.ok && twice.ok && direct.ok);
    const RtfDocument refilled(twice.rtf);
    QCOMPARE(refilled.text(), RtfDocument(direct.rtf).text());
    QCOMPARE(bookmarkNames(refilled), bookmarkNames(RtfDocument(template_)));

    const QString text = readable(refilled.text());
    QString missing;
    QVERIFY2(inOrder(text,
                     {"Issued by Originator:| 01/04/2024  (approx.)|",
                      "|Returned from Actionee:| 02/04/2024 |", "|MCI No.:|Ref  |",
                      "Action By: \nARCH\t:\tArchitects Ltd \t(Dealt With)\nComment one\n"
                      "Comment two\n\n"
                      "ENG\t:\tEngineers \t(Dealt With)\nDone\n\nSURV\t:\tSite Survey \n\n|",
                      "|Details of Query:\nChanged {text} \\par\nReply by fax.|",
                      "|Signed : |J. Smith  Date : |"},
                     &missing),
             qPrintable(missing + QStringLiteral("\nin:\n") + text));
    QVERIFY(!text.contains(u"12/03/2024"));
    QVERIFY(!text.contains(u"M-1"));

    // Filling the same values again changes nothing, not even a byte.
    QCOMPARE(QueryDocument::fill(twice.rtf, secondSheet()).rtf, twice.rtf);
}

void TestRtfDocuments::insertedTextCannotChangeStructure() {
    // A value made of what would change the document if it were written unescaped: closing braces,
    // a bookmark that looks like a real one, character codes, and words that end a cell and a row.
    // It also has letters outside ASCII, a tab and a line end, which must arrive in their proper
    // form.
    const QString hostile = QString::fromUtf8(
        "}\\par}{\\*\\bkmkstart EndDetails}{\\rtf1 \\'41\\u65? \\cell\\row é 😀 \t x\r\ny");
    QueryDocumentSheet sheet = firstSheet();
    sheet.textFields[QStringLiteral("DETAILS")] = hostile;
    sheet.textFields[QStringLiteral("MADEBY")] = QStringLiteral("{\\b0");
    sheet.recipients[0].name = QStringLiteral("A {\\i B} \\line C");

    const QByteArray built = QueryTemplate::build(fullType());
    const QueryDocument::Result result = QueryDocument::fill(built, sheet);
    QVERIFY(result.ok);
    const RtfDocument filled(result.rtf);
    QVERIFY(filled.isValid());
    QString expected = hostile;
    // The line end is the only part of the value that reads back differently.
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\v"));
    QCOMPARE(placeText(filled, "Details"), expected);
    QCOMPARE(placeText(filled, "MADEBY"), QStringLiteral("{\\b0"));
    QVERIFY(placeText(filled, "Action").contains(u"ARCH\t:\tA {\\i B} \\line C \t(Dealt With)"));
    QCOMPARE(bookmarkNames(filled), bookmarkNames(RtfDocument(built)));
    // Cell marks and paragraph ends make up the frame of the document. Their numbers stay the same
    // only if the words in the value came through as text.
    QCOMPARE(filled.text().count(u'\a'), RtfDocument(built).text().count(u'\a'));
    QCOMPARE(filled.text().count(u'\r'), RtfDocument(built).text().count(u'\r'));
    QVERIFY(!filled.format(filled.text().indexOf(u"ABC")).italic);
}

namespace {

// Puts a value with a line break and RTF-looking text at each bookmark of a document, as the
// filler does, and checks its promise: the value arrives whole, the text around it is as it
// was, and every bookmark stays. Empty when the promise holds, otherwise what went wrong.
QString insertingAtBookmarksFails(const QByteArray &rtf) {
    const RtfDocument original(rtf);
    const QString value = QString::fromUtf8("one\r\ntwo {\\b x}\\line é");
    const QString arriving = QString(value).replace(QStringLiteral("\r\n"), QStringLiteral("\v"));
    for (const RtfDocument::Bookmark &bookmark : original.bookmarks()) {
        const int at = bookmark.position;
        // A bookmark behind the last character is passed over, so this helper says nothing about
        // inserting at the very end.
        if (at >= original.length())
            continue;
        // A fresh copy for each bookmark, so the positions taken from the original hold and one
        // insertion can't hide a fault of another.
        RtfDocument filled(rtf);
        if (!filled.replace(at, at, {{value, {}, {}}}))
            return QStringLiteral("refused at %1").arg(bookmark.name);
        const QString expected = original.text().left(at) + arriving + original.text().mid(at);
        // Reads the written bytes again and does not ask the changed object. Only this shows that
        // the escaping and the groups are right in the file.
        const RtfDocument reread(filled.rtf());
        if (reread.text() != expected)
            return QStringLiteral("at %1 the text became \"%2\" instead of \"%3\"")
                .arg(bookmark.name, readable(reread.text()), readable(expected));
        if (bookmarkNames(reread) != bookmarkNames(original))
            return QStringLiteral("at %1 the bookmarks became %2 instead of %3")
                .arg(bookmark.name, bookmarkNames(reread).join(u' '),
                     bookmarkNames(original).join(u' '));
    }
    return {};
}

} // namespace

void TestRtfDocuments::readsDamagedGroupsSafely_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("bookmarks");
    // "\*" marks an optional destination; in these damaged files no control word follows it,
    // and the group is skipped as a whole.
    QTest::newRow("text after the mark")
        << QByteArray(
               "{\\rtf1\\ansi A{\\*junk B{\\*\\bkmkstart P}{\\*\\bkmkend P}C"
               "{\\*\\bkmkstart Q}{\\*\\bkmkend Q}}D{\\*\\bkmkstart R}{\\*\\bkmkend R}E\\par}")
        << QStringLiteral("ADE\r") << QStringList{"R"};
    // The first thing after the mark is another group, not a word. The inner groups close
    // normally, but the text and the bookmarks behind them still belong to the outer one and are
    // skipped too.
    QTest::newRow("group after the mark")
        << QByteArray(
               "{\\rtf1\\ansi A{\\*{\\*\\bkmkstart P}{\\*\\bkmkend P}C\\line D"
               "{\\*\\bkmkstart Q}{\\*\\bkmkend Q}}{\\*\\bkmkstart R}{\\*\\bkmkend R}E\\par}")
        << QStringLiteral("AE\r") << QStringList{"R"};
    // \~ is a control symbol and names no destination, so it does not rescue the group either.
    QTest::newRow("symbol after the mark")
        << QByteArray("{\\rtf1 A{\\*\\~x{\\*\\bkmkstart P}{\\*\\bkmkend P}\\par}"
                      "B{\\*\\bkmkstart R}{\\*\\bkmkend R}\\par}")
        << QStringLiteral("AB\r") << QStringList{"R"};
    // A picture word that does not open its group: the text before it keeps its place.
    QTest::newRow("picture word after text")
        << QByteArray("{\\rtf1 A{\\b x{\\*\\bkmkstart P}{\\*\\bkmkend P}\\pict 00}"
                      "B{\\*\\bkmkstart R}{\\*\\bkmkend R}\\par}")
        << QStringLiteral("Ax\x01"
                          "B\r")
        << QStringList{"P", "R"};
    // The inner group is no part of the name. If its word or its text were added to it, the start
    // would no longer match the end called R.
    QTest::newRow("starred group in a bookmark name")
        << QByteArray("{\\rtf1 A{\\*\\bkmkstart R{\\*\\bkmkx hidden}}{\\*\\bkmkend R}B\\par}")
        << QStringLiteral("AB\r") << QStringList{"R"};
}

void TestRtfDocuments::readsDamagedGroupsSafely() {
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QFETCH(QStringList, bookmarks);
    const RtfDocument document(rtf);
    QVERIFY2(document.isValid(), qPrintable(document.errorString()));
    QCOMPARE(readable(document.text()), readable(text));
    QCOMPARE(bookmarkNames(document), bookmarks);
    // Reading the right text is not enough: the positions must also point to bytes where a value
    // can go in. A bookmark wrongly taken from a skipped group would lead to text that disappears
    // on reading.
    const QString failure = insertingAtBookmarksFails(rtf);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // What stands before the place is kept byte for byte.
    RtfDocument filled(rtf);
    const int at = filled.bookmarkStart(QStringLiteral("R"));
    QVERIFY(filled.replace(at, at, {{QStringLiteral("Z"), {}, {}}}));
    // Compares bytes up to the bookmark's own group, so the damaged parts in front are kept as
    // they are and not tidied up.
    QVERIFY(filled.rtf().startsWith(rtf.left(rtf.indexOf("{\\*\\bkmkstart R"))));
}

void TestRtfDocuments::mutatedDocumentsKeepTheirStructure() {
    // Puts bookmarks in the spots where inserting is delicate: next to a tab, inside a bold group,
    // in the result of a field, in a cell, and after the end of a row. The one in the header
    // belongs to another story and is not among those tried.
    const QByteArray base =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fswiss Arial;}}"
        "{\\info{\\title T}}{\\*\\generator Hand;}"
        "{\\header\\pard Head{\\*\\bkmkstart H}{\\*\\bkmkend H}\\par}"
        "\\pard\\plain A{\\*\\bkmkstart One}{\\*\\bkmkend One}\\tab B\\line C\\par "
        "{\\*\\unknowndest hidden}{\\b bo{\\*\\bkmkstart Two}{\\*\\bkmkend Two}{\\i th}}\\par "
        "{\\field{\\*\\fldinst PAGE}{\\fldrslt 7{\\*\\bkmkstart Three}{\\*\\bkmkend Three}}}"
        "D\\'e9\\u8364?{\\uc2\\u8212\\'97\\'97}E\\par "
        "{\\*\\shppict{\\pict\\pngblip\\picw1\\pich1 0011}}{\\nonshppict{\\pict\\bin3 {}\\}}X"
        "\\trowd\\cellx100\\cellx200\\pard\\intbl c1{\\*\\bkmkstart Four}{\\*\\bkmkend Four}"
        "\\cell c2\\cell\\row{\\*\\bkmkstart Five}{\\*\\bkmkend Five}Z\\par}";
    // The undamaged document has to pass first; otherwise a failing mutant would not point to its
    // mutation.
    QVERIFY(insertingAtBookmarksFails(base).isEmpty());

    // Pieces a damaged or hand-edited file may hold where they do not belong.
    const QList<QByteArray> pieces = {"{",
                                      "}",
                                      "{\\*",
                                      "\\*",
                                      "\\*x",
                                      "\\line ",
                                      "\\par",
                                      " ",
                                      "x",
                                      "\\'e9",
                                      "\\'",
                                      "\\u8364?",
                                      "\\uc2 ",
                                      "\\uc0",
                                      "\\bin2 ",
                                      "\\b ",
                                      "\\pict",
                                      "\\cell",
                                      "\\row",
                                      "{\\header ",
                                      "\\\\",
                                      "\\{",
                                      "\\~",
                                      "\r\n",
                                      "{\\*\\bkmkstart M}",
                                      "{\\*\\bkmkend M}",
                                      "\\bkmkstart ",
                                      "\\fldinst "};
    // The fixed seed gives the same mutants on each run, so a round named in a failure can be
    // repeated.
    QRandomGenerator random(20240514);
    int tried = 0;
    for (int round = 0; round < 400; ++round) {
        QByteArray rtf = base;
        const int edits = 1 + int(random.bounded(3));
        for (int e = 0; e < edits; ++e) {
            // Ranges from 1 to the last byte, so an edit does not start at the opening brace of
            // the document, which would mostly give bytes that are no longer RTF.
            qsizetype at = 1 + random.bounded(int(rtf.size() - 1));
            // Half of the edits go to the start of a group, where a destination is named.
            if (random.bounded(2) == 0) {
                // Moves on to just behind the next opening brace. When there is none after the
                // chosen position, the position stays as it is.
                const qsizetype brace = rtf.indexOf('{', at);
                at = brace > 0 ? brace + 1 : at;
            }
            // Three kinds of damage: a piece put in, one to six bytes taken out, or one byte
            // overwritten with the first byte of a piece. The edits of a round build on each
            // other, up to three of them.
            switch (random.bounded(3)) {
            case 0:
                rtf.insert(at, pieces.at(random.bounded(int(pieces.size()))));
                break;
            case 1:
                rtf.remove(at, 1 + random.bounded(6));
                break;
            default:
                rtf[at] = pieces.at(random.bounded(int(pieces.size()))).at(0);
                break;
            }
        }
        // A mutant that the reader rejects is no failure, as the promise covers only documents
        // that it accepts. Those that count are added up in the next step.
        if (!RtfDocument(rtf).isValid())
            continue;
        ++tried;
        const QString failure = insertingAtBookmarksFails(rtf);
        QVERIFY2(failure.isEmpty(), qPrintable(QStringLiteral("round %1: %2\n%3")
                                                   .arg(round)
                                                   .arg(failure, QString::fromLatin1(rtf))));
    }
    // Most mutants stay documents, so the promise is checked on many shapes.
    QVERIFY2(tried > 200, qPrintable(QString::number(tried)));
}

void TestRtfDocuments::pairsBookmarks() {
    // A place runs from its start bookmark to one character before its End bookmark, and that last
    // character stays. In line A "xyz" therefore becomes "M-1z", and in line F, where only "#"
    // lies between the two, the value goes in before it. Line B has the end first, C has no
    // character in between, D and E have half a pair, and G has no value: these stay as they are.
    const QByteArray rtf =
        "{\\rtf1\\ansi "
        "A{\\*\\bkmkstart MCINO}{\\*\\bkmkend MCINO}xyz{\\*\\bkmkstart EndMCINO}"
        "{\\*\\bkmkend EndMCINO}\\par "
        "B{\\*\\bkmkstart EndMADEBY}{\\*\\bkmkend EndMADEBY}..{\\*\\bkmkstart MadeBy}"
        "{\\*\\bkmkend MadeBy}q\\par "
        "C{\\*\\bkmkstart TYPE}{\\*\\bkmkend TYPE}{\\*\\bkmkstart ENDTYPE}{\\*\\bkmkend ENDTYPE}"
        "r\\par "
        "D{\\*\\bkmkstart Details}{\\*\\bkmkend Details}no partner\\par "
        "E{\\*\\bkmkstart endFURTHER}{\\*\\bkmkend endFURTHER}only an end\\par "
        "F{\\b{\\*\\bkmkstart queryno}{\\*\\bkmkend queryno}}#{\\*\\bkmkstart endQUERYNO}"
        "{\\*\\bkmkend endQUERYNO}\\par "
        "G{\\*\\bkmkstart Signature}{\\*\\bkmkend Signature}s{\\*\\bkmkstart EndSignature}"
        "{\\*\\bkmkend EndSignature}\\par "
        // Removing the characters must not run control words into the text behind them.
        "H{\\*\\bkmkstart Further}{\\*\\bkmkend Further}\\b\\'e9x\\i\\'e9y"
        "{\\*\\bkmkstart EndFurther}{\\*\\bkmkend EndFurther}\\b0\\i0\\par}";
    const QueryDocument::Result result = QueryDocument::fill(rtf, firstSheet());
    QVERIFY(result.ok);
    // Only three of the pairs are both complete and known to the filler. The names match in mixed
    // case, and the result gives them in capitals.
    QCOMPARE(result.filled, QStringList({"MCINO", "QUERYNO", "FURTHER"}));
    const RtfDocument filled(result.rtf);
    // In line H the characters before "y" are replaced and the words for bold and italic between
    // them remain. If the text moved up against \i without a delimiter, "\iy" would read as a
    // different word and the letter would be lost.
    QCOMPARE(filled.text(), QStringLiteral("AM-1z\rB..q\rCr\rDno partner\rEonly an end\r"
                                           "FABC00012   #\rGs\rHFurther texty\r"));
    // Into an empty place the value goes in the bookmark's group, with its formatting.
    QVERIFY(filled.format(int(filled.text().indexOf(u"ABC"))).bold);
    QVERIFY(!filled.format(int(filled.text().indexOf(u'#'))).bold);
    // The value takes the format of the first character it replaces, which is bold and not yet
    // italic. The "y" kept at the end, index 4 of "texty", still has the italic that was switched
    // on inside the place.
    const int further = int(filled.text().indexOf(u"Further"));
    QVERIFY(filled.format(further).bold && !filled.format(further).italic);
    QVERIFY(filled.format(int(filled.text().indexOf(u"texty")) + 4).italic);
}

void TestRtfDocuments::fillsLibreOfficeDocument() {
    // Finds the file in the source tree or next to the build, so the test does not depend on the
    // directory it is started from.
    const QString path = QFINDTESTDATA("data/libreoffice-sheet.rtf");
    QVERIFY(!path.isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray original = file.readAll();
    const RtfDocument blank(original);
    QVERIFY2(blank.isValid(), qPrintable(blank.errorString()));

    const QueryDocument::Result once = QueryDocument::fill(original, firstSheet());
    QVERIFY(once.ok);
    // Shorter than the list for the own template because this file has fewer places. Each name
    // stands for a pair that survived being rewritten by the word processor.
    QCOMPARE(once.filled, QStringList({"MADEBY", "TYPE", "QUERYNO", "PROJECT", "ADDRESS",
                                       "DATERECD", "MCINO", "ACTION", "DETAILS"}));
    const RtfDocument filled(once.rtf);
    QVERIFY(filled.isValid());
    const QString text = readable(filled.text());
    QString missing;
    QVERIFY2(inOrder(text,
                     {QStringLiteral("\x01|Technical Query\nOriginator: ABC     \n"
                                     "TQ No.: TQ  ABC00012   \n||"),
                      "\nOwn Company Ltd               \n\n\n1 High St  Town  AB1 2CD\n\n\n",
                      QString::fromUtf8("Site copy – printed 01.02.2024 by café staff 😀\n"),
                      "Issued by Originator:| 12/03/2024  (approx.)|", "|MCI No.:| M-1 |",
                      "|Action By: \nARCH\t:\tArchitects Ltd \t(Dealt With)\nComment one\n"
                      "Comment two\n\nENG\t:\tEngineers \n\n|",
                      "|Details of Query:\nLine one\nLine two\n\nReply by fax, please.|",
                      "Note kept\tas typed.\n"},
                     &missing),
             qPrintable(missing + QStringLiteral("\nin:\n") + text));
    QCOMPARE(outsidePlaces(filled), outsidePlaces(blank));
    QCOMPARE(bookmarkNames(filled), bookmarkNames(blank));
    // A bookmark that the word processor made for itself is no place, but it has to be kept all
    // the same.
    QVERIFY(bookmarkNames(filled).contains("_Hlk1234"));
    QVERIFY(!bookmarkNames(filled).contains("BOGUS")); // inside document properties
    QCOMPARE(readable(filled.text(Story::Footer)),
             QStringLiteral("Produced by Tollivant|Page :1 of 1||\n"));
    QVERIFY(filled.format(int(filled.text().indexOf(u"ABC"))).bold);
    QVERIFY(filled.format(int(filled.text().indexOf(u"Line two"))).bold);
    QVERIFY(!filled.format(int(filled.text().indexOf(u"(approx"))).bold);
    // What LibreOffice wrote outside the places is kept byte for byte.
    for (const char *kept :
         {"{\\*\\generator LibreOffice/7.4.7.2$Linux_X86_64", "\\bin6 }{\\\\x}",
          "{\\*\\userprops{\\propname Checked}", "\\uc0 \\u55357\\uc1 \\u56832\\'3f"})
        QVERIFY2(once.rtf.contains(kept), kept);

    // The second filling works on the result of the first and must end with the same text as
    // filling the original directly with the second sheet.
    const QueryDocument::Result twice = QueryDocument::fill(once.rtf, secondSheet());
    QCOMPARE(RtfDocument(twice.rtf).text(),
             RtfDocument(QueryDocument::fill(original, secondSheet()).rtf).text());
}

void TestRtfDocuments::fillsFileInPlace() {
    QTemporaryDir dir;
    // The file stands in for a sheet document that is filled, and filled again after the sheet has
    // changed. Only the second date may be left at the end.
    const QString path = dir.filePath(QStringLiteral("TQ 00012   (Query).DOC"));
    QString error;
    QVERIFY(QueryTemplate::save(fullType(), path, &error));
    QVERIFY2(QueryDocument::fillFile(path, firstSheet(), &error), qPrintable(error));
    QVERIFY2(QueryDocument::fillFile(path, secondSheet(), &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const RtfDocument document(file.readAll());
    QCOMPARE(placeText(document, "DateRecd"), QStringLiteral("01/04/2024"));
    file.close();

    // A missing file is an error and is not created from nothing.
    QVERIFY(!QueryDocument::fillFile(dir.filePath(QStringLiteral("missing.DOC")), firstSheet(),
                                     &error));
    const QString broken = dir.filePath(QStringLiteral("broken.DOC"));
    QFile out(broken);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // The group is not closed, so reading fails before anything is written. The error names the
    // file, and its bytes are compared afterwards.
    out.write("{\\rtf1 not closed");
    out.close();
    QVERIFY(!QueryDocument::fillFile(broken, firstSheet(), &error));
    QVERIFY(error.contains(u"broken.DOC"));
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(out.readAll(), QByteArray("{\\rtf1 not closed")); // left as it was
}

void TestRtfDocuments::libreOfficeShowsDocuments() {
    // The test is skipped, and does not fail, on a machine without the programs it needs. The
    // document tests above cover the same filling without them.
    const QString program = officeProgram();
    if (program.isEmpty())
        QSKIP("LibreOffice is not installed");
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");

    QTemporaryDir dir;
    QueryTemplateContent content = fullType();
    content.logo = image("BMP");
    const QString templatePath = dir.filePath(QStringLiteral("TQ (QUERY).DOC"));
    QString error;
    QVERIFY(QueryTemplate::save(content, templatePath, &error));
    const QString sheetPath = dir.filePath(QStringLiteral("TQ 00012   (Query).DOC"));
    // The template is copied first and only the copy is filled, so the empty form and the filled
    // one can both be converted and compared with what they should show.
    QVERIFY(QFile::copy(templatePath, sheetPath));
    QVERIFY(QueryDocument::fillFile(sheetPath, firstSheet(), &error));

    // A profile directory of the test's own, because LibreOffice passes work on to an instance
    // already running with the same profile. Both conversions use it.
    const QString profile = dir.filePath(QStringLiteral("profile"));
    const QString templatePdf =
        convertWithOffice(program, profile, templatePath, "pdf", dir.path());
    QVERIFY(!templatePdf.isEmpty());
    // With the text on one line, wrapped lines and the width of gaps do not matter. That is why
    // the expected pieces for the sheet have single blanks where the values have two.
    const QString shown = pdfTextOnOneLine(templatePdf);
    QString missing;
    QVERIFY2(inOrder(shown,
                     {"Technical Query", "Originator:", "TQ No.:", "Issued by Originator:",
                      "Returned to Originator:", "MCI No.:", "Action By:", "Details of Query:",
                      "Signed :", "Date :", "DISTRIBUTE DETAILS OF QUERY TO:", "MAIN CONTRACTOR",
                      "Other", "Details of Further Action:", "Further Action By:",
                      "DISTRIBUTE DETAILS OF FURTHER ACTION TO:", "Produced by Tollivant",
                      "Page :1 of 1"},
                     &missing),
             qPrintable(missing + QStringLiteral("\nin:\n") + shown));

    const QString sheetPdf = convertWithOffice(program, profile, sheetPath, "pdf", dir.path());
    QVERIFY(!sheetPdf.isEmpty());
    const QString sheet = pdfTextOnOneLine(sheetPdf);
    QVERIFY2(inOrder(sheet,
                     {"Originator: ABC", "TQ No.: TQ ABC00012", "Own Company Ltd",
                      "1 High St Town AB1 2CD", "Issued by Originator: 12/03/2024", "MCI No.: M-1",
                      "Please reply", "ARCH : Architects Ltd (Dealt With)", "Comment one",
                      "Comment two", "ENG : Engineers", "Line one", "Line two", "Then act",
                      "Further text", "QS : Surveyors", "Page :1 of 1"},
                     &missing),
             qPrintable(missing + QStringLiteral("\nin:\n") + sheet));

    // An extra check that is left out without the renderer, while the test still counts. The
    // renderer does not create its output folder, so it is made first. The colour is the one from
    // the colour table of the template.
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) {
        QDir(dir.path()).mkdir(QStringLiteral("pages"));
        QVERIFY(
            pdfShowsColour(sheetPdf, dir.filePath(QStringLiteral("pages")), QColor(204, 255, 204)));
    }
}

void TestRtfDocuments::libreOfficeRoundTrip() {
    const QString program = officeProgram();
    if (program.isEmpty())
        QSKIP("LibreOffice is not installed");

    QTemporaryDir dir;
    const QString profile = dir.filePath(QStringLiteral("profile"));
    const QString templatePath = dir.filePath(QStringLiteral("TQ (QUERY).rtf"));
    QString error;
    QVERIFY(QueryTemplate::save(fullType(), templatePath, &error));

    // The template saved again by LibreOffice is filled like our own.
    QDir(dir.path()).mkdir(QStringLiteral("saved"));
    const QString saved = convertWithOffice(program, profile, templatePath, "rtf",
                                            dir.filePath(QStringLiteral("saved")));
    QVERIFY(!saved.isEmpty());
    QFile savedFile(saved);
    QVERIFY(savedFile.open(QIODevice::ReadOnly));
    const QByteArray savedRtf = savedFile.readAll();
    // Our own template does not contain this name, so it proves that the bytes really come from
    // LibreOffice and not from a copy.
    QVERIFY(savedRtf.contains("LibreOffice"));
    const QueryDocument::Result once = QueryDocument::fill(savedRtf, firstSheet());
    QVERIFY(once.ok);
    const RtfDocument filled(once.rtf);
    // Seventeen is the number of places in the full template, as listed in fillsBuiltTemplate().
    // All pairs have thus come through the rewriting.
    QCOMPARE(once.filled.size(), 17);
    QCOMPARE(placeText(filled, "MADEBY"), QStringLiteral("ABC     "));
    // Blanks around the date are ignored here, as only the value itself has to be right after the
    // rewriting.
    QCOMPARE(placeText(filled, "DateRecd").simplified(), QStringLiteral("12/03/2024"));
    QCOMPARE(placeText(filled, "Details"), QStringLiteral("Line one\vLine two"));
    QVERIFY(placeText(filled, "Action").startsWith(u"\vARCH\t:\tArchitects Ltd \t(Dealt With)"));
    QVERIFY(filled.format(int(filled.text().indexOf(u"Own Company"))).bold);
    QVERIFY(filled.format(int(filled.text().indexOf(u"Line two"))).bold);

    // The filled document saved again by LibreOffice is filled again with new values.
    const QString filledPath = dir.filePath(QStringLiteral("sheet.rtf"));
    QFile filledFile(filledPath);
    QVERIFY(filledFile.open(QIODevice::WriteOnly));
    filledFile.write(once.rtf);
    filledFile.close();
    QDir(dir.path()).mkdir(QStringLiteral("again"));
    const QString again = convertWithOffice(program, profile, filledPath, "rtf",
                                            dir.filePath(QStringLiteral("again")));
    QVERIFY(!again.isEmpty());
    QFile againFile(again);
    QVERIFY(againFile.open(QIODevice::ReadOnly));
    // This is the document as LibreOffice wrote it with the first values in it. The second filling
    // has to find the places around those values, where it would otherwise add the new ones beside
    // them.
    const QByteArray againRtf = againFile.readAll();
    const QueryDocument::Result twice = QueryDocument::fill(againRtf, secondSheet());
    QVERIFY(twice.ok);
    const RtfDocument refilled(twice.rtf);
    QCOMPARE(placeText(refilled, "DateRecd").simplified(), QStringLiteral("01/04/2024"));
    QCOMPARE(placeText(refilled, "ReteDate").simplified(), QStringLiteral("02/04/2024"));
    // The first filling put M-1 here. An empty result shows that an empty value clears its place
    // and does not leave the old one standing.
    QCOMPARE(placeText(refilled, "MCINO"), QString());
    QCOMPARE(placeText(refilled, "Details"), QStringLiteral("Changed {text} \\par"));
    QCOMPARE(
        placeText(refilled, "Action"),
        QStringLiteral("\vARCH\t:\tArchitects Ltd \t(Dealt With)\vComment one\vComment two"
                       "\v\vENG\t:\tEngineers \t(Dealt With)\vDone\v\vSURV\t:\tSite Survey \v"));
    // Compared with the input of this filling and not with the template, because the word
    // processor has rewritten the text and its marks in between.
    QCOMPARE(outsidePlaces(refilled), outsidePlaces(RtfDocument(againRtf)));

    // Shows that the twice filled document can still be opened. Only this part needs the text
    // extractor, so without it the checks above still run.
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        const QString refilledPath = dir.filePath(QStringLiteral("refilled.rtf"));
        QFile out(refilledPath);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(twice.rtf);
        out.close();
        const QString pdf = convertWithOffice(program, profile, refilledPath, "pdf", dir.path());
        QVERIFY(!pdf.isEmpty());
        const QString shown = pdfTextOnOneLine(pdf);
        QString missing;
        QVERIFY2(inOrder(shown,
                         {"Originator: ABC", "Issued by Originator: 01/04/2024",
                          "ENG : Engineers (Dealt With)", "Done", "SURV : Site Survey",
                          "Changed {text} \\par", "Page :1 of 1"},
                         &missing),
                 qPrintable(missing + QStringLiteral("\nin:\n") + shown));
    }
}

// No window system is needed: QImage, used for the logo, works without a GUI application, so these
// tests also run where there is no display.
QTEST_GUILESS_MAIN(TestRtfDocuments)

#include "tst_rtfdocuments.moc"
