// The query documents made from a project database: the type templates of MAKE_TQTEMPLATE,
// and the sheet documents made from the originator's or the type's template, filled from the
// stored sheet, its recipients and the own company, filled again on each print, and opened.

#include "core/documents/querydocumentflow.h"
#include "core/querytypes/querytypes.h"
#include "core/querytypes/typedefaults.h"
#include "officetools.h"
#include "pdftools.h"
#include "registerfixture.h"
#include "rtf/rtfdocument.h"
#include "rtf/rtfwriter.h"
#include "rtfplaces.h"
#include "storage/memotext.h"
#include "testfiles.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace QueryDocumentFlow;
using Key = QuerySheets::SheetKey;

namespace {

// Paints a single-colour 120 by 40 picture and encodes it as PNG in memory, so no image file is
// needed. The returned byte array keeps the data alive after the buffer is gone.
QByteArray pngLogo() {
    QImage picture(120, 40, QImage::Format_RGB32);
    picture.fill(QColor(20, 60, 200));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return buffer.data();
}

// Upper-cases the names so that tests can look them up regardless of how a template spells them,
// such as MadeBy or MADEBY. Document order and duplicates are kept, which lets two documents be
// compared by their whole lists.
QStringList bookmarkNames(const RtfDocument &document) {
    QStringList names;
    for (const RtfDocument::Bookmark &bookmark : document.bookmarks())
        names.append(bookmark.name.toUpper());
    return names;
}

} // namespace

// Each test, and each data row of a test, works on its own register. Messages are scripted with
// `ui.expect` before the call that raises them, and part of the message text is enough. Opened
// files are read back from `ui.openedWithDesktop`, so a test can prove both what was opened and
// that nothing else was.
class TestQueryDocumentFlow : public QObject {
    Q_OBJECT

private:
    // Owns the database, the workplace and its folders. It is set only between init and cleanup,
    // and the references handed out by the helpers below are valid no longer than that.
    std::unique_ptr<RegisterFixture> f;
    Workplace &w() { return *f->w; }
    AppContext &context() { return *f->w->context; }
    // The folder helpers build on this path by plain appending, so it has to end with a separator.
    QString data() { return w().sv.datalocation; }
    QString templates() { return data() + QStringLiteral("Templates/"); }
    QString attachments() { return data() + QStringLiteral("Attachments/"); }

    // The own company, an originator with its prefix, three recipient companies, the type TQ with
    // labels and narratives, and sheet ABC/TQ/00012 with two actionees and one recipient for
    // further action.
    Key makeRegister() {
        // The own company is the name record whose reference is eight underscores. Its name and
        // address fill the PROJECT and ADDRESS places of a sheet document.
        Record own(Schema::table(QStringLiteral("POPNM")));
        own.set(QStringLiteral("NAMEREF"), QStringLiteral("________"))
            .set(QStringLiteral("NAME"), QStringLiteral("Own Company Ltd"))
            .set(QStringLiteral("ADDRESS1"), QStringLiteral("1 High St"))
            .set(QStringLiteral("ADDRESS2"), QStringLiteral("Town"))
            .set(QStringLiteral("POSTCODE"), QStringLiteral("AB1 2CD"));
        Tables::insert(f->db(), own);
        // The second argument is the prefix put before the sheet number: sheet 00012 of ABC prints
        // as "ABQ00012", while a sheet of XYZ starts with "XYQ".
        f->addCompany(QStringLiteral("ABC"), QStringLiteral("ABQ"));
        f->addCompany(QStringLiteral("XYZ"), QStringLiteral("XYQ"));
        f->addCompany(QStringLiteral("ARCH"), {}, 0, QStringLiteral("Architects Ltd"));
        f->addCompany(QStringLiteral("ENG"), {}, 0, QStringLiteral("Engineers"));
        f->addCompany(QStringLiteral("QS"), {}, 0, QStringLiteral("Surveyors"));
        f->addType(QStringLiteral("TQ"), {}, QStringLiteral("Technical Query"));
        // The narratives are stored after the type is added. They are the fixed texts expected in
        // the ActPreNar and FurPreNar places.
        QueryTypes::store(f->db(), QStringLiteral("TQ"),
                          {{QStringLiteral("ACTPRENAR"), QStringLiteral("Please reply")},
                           {QStringLiteral("FURPRENAR"), QStringLiteral("Then act")}});
        // Key::of pads its parts to fixed widths: "ABC" to eight characters, "TQ" to three and
        // "00012" to eight. Expected texts such as "TQ " and "ABQ00012   " come from this.
        const Key key =
            Key::of(QStringLiteral("ABC"), QStringLiteral("TQ"), QStringLiteral("00012"));
        // ISSUDATE and RETEDATE are left unset on purpose of the checks: one shows how an empty
        // date prints, the other is filled in later by the reprint test. The long texts go through
        // encodeText, the short MCINO does not.
        f->addSheet(QStringLiteral("ABC"), QStringLiteral("TQ"), QStringLiteral("00012"),
                    {{QStringLiteral("DATERECD"), QDate(2024, 3, 12)},
                     {QStringLiteral("RETNDATE"), QDate(2024, 3, 20)},
                     {QStringLiteral("MCINO"), QStringLiteral("M-1")},
                     {QStringLiteral("DETAILS"), encodeText(QStringLiteral("Line one\nLine two"))},
                     {QStringLiteral("FURTHER"), encodeText(QStringLiteral("Further text"))},
                     {QStringLiteral("VALUEEST"), qint64(123450)}});
        // The flag `true` marks the recipient as dealt with, which prints "(Dealt With)" after the
        // name. ENG below has neither the flag nor comments, so both forms of an entry occur in
        // one list.
        f->addRecipient(key, QStringLiteral("A"), QStringLiteral("ARCH"), true,
                        encodeText(QStringLiteral("Comment one\nComment two")));
        f->addRecipient(key, QStringLiteral("A"), QStringLiteral("ENG"));
        // A blank in place of "A" puts the recipient in the further action list, so QS appears
        // under ActionBy and not under Action.
        f->addRecipient(key, QStringLiteral(" "), QStringLiteral("QS"));
        return key;
    }

    // Asks the code under test for the path, so a file already on disk in another letter case is
    // returned under its real name.
    QString sheetDocument(const Key &key, Layout layout = Layout::Query) {
        return sheetDocumentPath(w().sv, key, layout);
    }

    // Parses the file as it is on disk now. The result is a snapshot, and a test has to call this
    // again after the document was filled again.
    RtfDocument documentOf(const QString &path) { return RtfDocument(readFile(path)); }

    // Makes the type template without messages.
    void buildTypeTemplate(Layout layout = Layout::Query) {
        // The type must already be in the register, so makeRegister comes first. With the last
        // argument false nothing is opened, which keeps `openedWithDesktop` empty for the caller's
        // own checks. A failing QVERIFY leaves only this helper; the calling test runs on but is
        // already marked as failed.
        QVERIFY(makeTqTemplate(context(), layout, QString(), QStringLiteral("TQ "), false));
    }

private slots:
    // Qt Test calls this before each data row too, so no files, records or expected messages carry
    // over from one row to the next.
    void init() { f = std::make_unique<RegisterFixture>(); }

    void cleanup() {
        // Fails the test when an expected message never came up, and lists those still pending.
        // Tests therefore don't check for themselves that their messages were shown.
        QVERIFY2(w().ui.allMessagesShown(), qPrintable(w().ui.pendingMessages().join(u'|')));
        f.reset();
    }

    // The expected paths are relative to the data folder. Spaces in them are significant, since
    // they come from the padded key parts: "TQ " and "00012   " give "TQ 00012   (Query).DOC". The
    // type template carries the layout word in capitals, the other two names in mixed case.
    void fileNames_data() {
        QTest::addColumn<QString>("madeby");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("typeTemplate");
        QTest::addColumn<QString>("originatorTemplate");
        QTest::newRow("query") << "ABC"
                               << "TQ"
                               << "00012" << int(Layout::Query)
                               << "Attachments/ABC_____/TQ 00012   (Query).DOC"
                               << "Templates/TQ (QUERY).DOC"
                               << "Templates/ABC_____TQ (Query).DOC";
        // Dots, hyphens and slashes in an originator become underscores, as does the padding: the
        // seven characters "A.B-C/D" plus one blank give "A_B_C_D_".
        QTest::newRow("instruction") << "A.B-C/D"
                                     << "SI"
                                     << "00001" << int(Layout::Instruction)
                                     << "Attachments/A_B_C_D_/SI 00001   (Instruction).DOC"
                                     << "Templates/SI (INSTRUCTION).DOC"
                                     << "Templates/A_B_C_D_SI (Instruction).DOC";
        // Nothing of a code or number can lead the name out of its folder.
        QTest::newRow("separators")
            << "ABC"
            << "../"
            << "1\\2:" << int(Layout::Query) << "Attachments/ABC_____/.._1_2_    (Query).DOC"
            << "Templates/.._(QUERY).DOC"
            << "Templates/ABC_____.._(Query).DOC";
        // Dots in a type are kept. The padded ".. " is followed by more text in the same file
        // name, so it never stands alone as a path part that would mean the parent folder.
        QTest::newRow("dots") << "ABC"
                              << ".."
                              << "00001" << int(Layout::Query)
                              << "Attachments/ABC_____/.. 00001   (Query).DOC"
                              << "Templates/.. (QUERY).DOC"
                              << "Templates/ABC_____.. (Query).DOC";
    }

    void fileNames() {
        QFETCH(QString, madeby);
        QFETCH(QString, type);
        QFETCH(QString, number);
        QFETCH(int, layout);
        QFETCH(QString, document);
        QFETCH(QString, typeTemplate);
        QFETCH(QString, originatorTemplate);
        // The paths are made from the padded parts of the key, not from the raw columns. No such
        // files exist in the new register, so the functions return the standard names rather than
        // names found on disk.
        const Key key = Key::of(madeby, type, number);
        const auto l = Layout(layout);
        QCOMPARE(sheetDocumentPath(w().sv, key, l), data() + document);
        QCOMPARE(typeTemplatePath(w().sv, key.type, l), data() + typeTemplate);
        QCOMPARE(originatorTemplatePath(w().sv, key.madeby, key.type, l),
                 data() + originatorTemplate);
    }

    // When a file exists under another spelling, its real name must be returned. On a file system
    // that tells case apart, the standard name would otherwise lead to a second file beside the
    // user's own.
    void existingFilesAreFoundWithoutRegardToCase() {
        const Key key =
            Key::of(QStringLiteral("ABC"), QStringLiteral("TQ"), QStringLiteral("00012"));
        // Checked before any file is written, so that the later positive answer can only come from
        // the file found.
        QVERIFY(!typeTemplateExists(w().sv, key.type, Layout::Query));
        QVERIFY(writeFile(templates() + QStringLiteral("tq (Query).doc"), "{\\rtf1 x}"));
        QVERIFY(writeFile(templates() + QStringLiteral("abc_____TQ (query).DOC"), "{\\rtf1 x}"));
        QVERIFY(writeFile(attachments() + QStringLiteral("abc_____/tq 00012   (QUERY).doc"),
                          "{\\rtf1 x}"));
        QVERIFY(typeTemplateExists(w().sv, key.type, Layout::Query));
        // The lookup ignores case but not the layout: a Query template does not count as an
        // Instruction template.
        QVERIFY(!typeTemplateExists(w().sv, key.type, Layout::Instruction));
        QCOMPARE(typeTemplatePath(w().sv, key.type, Layout::Query),
                 templates() + QStringLiteral("tq (Query).doc"));
        QCOMPARE(originatorTemplatePath(w().sv, key.madeby, key.type, Layout::Query),
                 templates() + QStringLiteral("abc_____TQ (query).DOC"));
        QCOMPARE(sheetDocument(key),
                 attachments() + QStringLiteral("abc_____/tq 00012   (QUERY).doc"));
    }

    // `emptyLabels` names the labels the type leaves blank. A field with an empty label loses its
    // place in the template, whereas the narratives depend on being stored, not on a label.
    void templateFollowsTheType_data() {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QStringList>("emptyLabels");
        QTest::addColumn<bool>("narratives");
        QTest::addColumn<bool>("logo");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // These are the start names of the places, in capitals because bookmarkNames returns
        // capitals. The test also asks for the matching END name of each one.
        const QStringList all{"DESCRIP",    "MADEBY",   "TYPE",      "QUERYNO",  "PROJECT",
                              "ADDRESS",    "DATERECD", "ISSUDATE",  "RETNDATE", "RETEDATE",
                              "RETURNDATE", "MCINO",    "ACTPRENAR", "ACTION",   "DETAILS",
                              "FURPRENAR",  "FURTHER",  "ACTIONBY"};
        QTest::newRow("query, every label")
            << int(Layout::Query) << QStringList() << true << true << all << QStringList();
        // Here two causes are checked at once: RETEDATE and RETURNDATE are missing because their
        // labels are empty, ACTPRENAR and FURPRENAR because no narratives were stored.
        QTest::newRow("no returned dates, no narratives")
            << int(Layout::Instruction) << QStringList{"RETEDATE", "RETURNDATE"} << false << false
            << QStringList{"DATERECD", "RETNDATE", "ACTION", "FURTHER"}
            << QStringList{"RETEDATE", "RETURNDATE", "ACTPRENAR", "FURPRENAR"};
        // Without a QUERYNO label the TYPE place goes as well, since the two are printed together
        // as the number. FURPRENAR stays although FURTHER is dropped, because its narrative is
        // stored.
        QTest::newRow("no number, no further stage")
            << int(Layout::Query) << QStringList{"QUERYNO", "FURTHER", "ACTIONBY"} << true << false
            << QStringList{"MADEBY", "DETAILS", "FURPRENAR"}
            << QStringList{"TYPE", "QUERYNO", "FURTHER", "ACTIONBY"};
    }

    // The template is built from the type's stored labels and narratives and the project's
    // logo, under the upper-case layout word, and shown when asked to.
    void templateFollowsTheType() {
        QFETCH(int, layout);
        QFETCH(QStringList, emptyLabels);
        QFETCH(bool, narratives);
        QFETCH(bool, logo);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        // The type is added before its narratives are stored, and both before the template is
        // made, since the template reads what the register holds at that moment.
        f->addType(QStringLiteral("TQ"), emptyLabels, QStringLiteral("Technical Query"));
        if (narratives)
            QueryTypes::store(f->db(), QStringLiteral("TQ"),
                              {{QStringLiteral("ACTPRENAR"), QStringLiteral("Please reply")},
                               {QStringLiteral("FURPRENAR"), QStringLiteral("Then act")}});
        // Selects the project record from which the logo is taken, so it has to match the
        // PROJECTNO inserted below.
        w().sv.project = QStringLiteral("P1");
        Record project(Schema::table(QStringLiteral("POPPJ")));
        project.set(QStringLiteral("PROJECTNO"), QStringLiteral("P1"));
        if (logo)
            project.set(QStringLiteral("LOGO"), pngLogo());
        Tables::insert(f->db(), project);

        const auto l = Layout(layout);
        // An originator is passed here, yet the file that must appear is the one of the type. The
        // check below on the whole folder proves that no originator template is written beside it.
        QVERIFY(makeTqTemplate(context(), l, QStringLiteral("ABC"), QStringLiteral("TQ "), true));
        const QString path =
            templates() + (l == Layout::Query ? QStringLiteral("TQ (QUERY).DOC")
                                              : QStringLiteral("TQ (INSTRUCTION).DOC"));
        QCOMPARE(filesBelow(templates()), QStringList{QFileInfo(path).fileName()});
        QCOMPARE(w().ui.openedWithDesktop, QStringList{path});

        const QByteArray rtf = readFile(path);
        const RtfDocument document(rtf);
        QVERIFY(document.isValid());
        const QStringList names = bookmarkNames(document);
        // A place can only be filled when both of its ends exist, so a start bookmark without its
        // END partner counts as a failure. The name is given as the message because the loop hides
        // which one failed.
        for (const QString &name : present) {
            QVERIFY2(names.contains(name), qPrintable(name));
            QVERIFY2(names.contains(QStringLiteral("END") + name), qPrintable(name));
        }
        for (const QString &name : absent)
            QVERIFY2(!names.contains(name), qPrintable(name));
        const QString text = document.text();
        QVERIFY(text.contains(QStringLiteral("Technical Query")));
        QVERIFY(text.contains(QStringLiteral("Label MADEBY: ")));
        QVERIFY(text.contains(QStringLiteral("Label DETAILS:")));
        // The Query layout has two signature lines and the Instruction layout has one, whatever
        // labels are empty.
        QCOMPARE(text.count(QStringLiteral("Signed : ")), l == Layout::Query ? 2 : 1);
        // Looks in the raw RTF, because the plain text of the document does not show pictures.
        QCOMPARE(rtf.contains("\\pict"), logo);
        // Without a logo the title block carries the system name.
        QCOMPARE(text.contains(QStringLiteral("Tollivant")), !logo);
    }

    // The user's file is spelt "(Query)" while a built template would be "(QUERY)". Finding it
    // without regard to case is what stops a second template from being made.
    void templateIsNeverRebuiltOrOverwritten() {
        f->addType(QStringLiteral("TQ"));
        const QString mine = templates() + QStringLiteral("TQ (Query).doc");
        QVERIFY(writeFile(mine, "{\\rtf1 my own}"));
        // An existing template counts as success, and with `view` set it is opened as it stands.
        // The content is deliberately not a built form, so any rebuild would show.
        QVERIFY(makeTqTemplate(context(), Layout::Query, {}, QStringLiteral("TQ "), true));
        QCOMPARE(readFile(mine), QByteArray("{\\rtf1 my own}"));
        QCOMPARE(filesBelow(templates()), QStringList{QStringLiteral("TQ (Query).doc")});
        QCOMPARE(w().ui.openedWithDesktop, QStringList{mine});

        // Without `view` nothing is opened.
        QVERIFY(makeTqTemplate(context(), Layout::Query, {}, QStringLiteral("TQ "), false));
        QCOMPARE(w().ui.openedWithDesktop.size(), 1);
    }

    // The shipped file lies in the program's own Templates folder and is spelt in lower case. It
    // must be found all the same, and the copy gets the standard name in the project's folder.
    void shippedTemplateIsCopied() {
        f->addType(QStringLiteral("SI"));
        const QString shipped = w().sv.whereami + QStringLiteral("Templates/si (Instruction).DOC");
        QVERIFY(writeFile(shipped, "{\\rtf1 shipped}"));
        QVERIFY(makeTqTemplate(context(), Layout::Instruction, {}, QStringLiteral("SI "), false));
        QCOMPARE(readFile(templates() + QStringLiteral("SI (INSTRUCTION).DOC")),
                 QByteArray("{\\rtf1 shipped}"));
        QVERIFY(w().ui.openedWithDesktop.isEmpty());
        // The other layout has no shipped template and is built.
        QVERIFY(makeTqTemplate(context(), Layout::Query, {}, QStringLiteral("SI "), false));
        QVERIFY(documentOf(templates() + QStringLiteral("SI (QUERY).DOC")).isValid());
    }

    // A plain file named Templates takes the place of the folder, so the folder cannot be created.
    // This makes writing fail on every platform without changing permissions.
    void templateThatCannotBeWritten() {
        f->addType(QStringLiteral("TQ"));
        QVERIFY(writeFile(data() + QStringLiteral("Templates"), "a file, not a folder"));
        w().ui.expect(QStringLiteral("Failed to create QUERY Template for [TQ ]"), Ui::Answer::Ok,
                      QStringLiteral("Problem"));
        // The last argument asks for the template to be shown, so the empty list below proves that
        // a failed build opens nothing.
        QVERIFY(!makeTqTemplate(context(), Layout::Query, {}, QStringLiteral("TQ "), true));
        QVERIFY(w().ui.openedWithDesktop.isEmpty());
        QCOMPARE(readFile(data() + QStringLiteral("Templates")),
                 QByteArray("a file, not a folder"));
    }

    // 12 March is a valid date in either order, so only the setting decides between 12/03 and
    // 03/12. RETNDATE, on the 20th, is checked as well and cannot be read both ways.
    void sheetDocumentIsFilledFromTheSheet_data() {
        QTest::addColumn<int>("layout");
        QTest::addColumn<bool>("usDates");
        QTest::addColumn<QString>("dateRecd");
        QTest::newRow("query") << int(Layout::Query) << false << "12/03/2024";
        QTest::newRow("instruction, US dates") << int(Layout::Instruction) << true << "03/12/2024";
    }

    // No template yet: the user builds one, and the new document shows the stored sheet.
    void sheetDocumentIsFilledFromTheSheet() {
        QFETCH(int, layout);
        QFETCH(bool, usDates);
        QFETCH(QString, dateRecd);
        const Key key = makeRegister();
        const auto l = Layout(layout);
        // Set before the document is made, because the dates are turned into text while the places
        // are filled.
        w().sv.usDateFormat = usDates;
        // Answering Yes lets the one call build the type template first and then go on to the
        // sheet document.
        w().ui.expect(QStringLiteral("There is no 'Template' for [TQ ] do you want to create one "
                                     "now."),
                      Ui::Answer::Yes, QStringLiteral("No Template"));
        QVERIFY(makeSheetDocument(context(), key, l));
        QCOMPARE(w().ui.shown.first().icon, Ui::Icon::Warning);
        QCOMPARE(w().ui.shown.first().defaultAnswer, Ui::Answer::Yes);

        const QString word = layoutWord(l);
        const QString path =
            attachments() + QStringLiteral("ABC_____/TQ 00012   (%1).DOC").arg(word);
        // Only the sheet document is opened. The template built on the way is not shown, although
        // it must now exist.
        QCOMPARE(w().ui.openedWithDesktop, QStringList{path});
        QVERIFY(typeTemplateExists(w().sv, key.type, l));
        const RtfDocument document = documentOf(path);
        QVERIFY(document.isValid());

        // Short fields are printed at their stored width: eight characters for the originator,
        // three for the type, and eight for the number after its prefix.
        QCOMPARE(placeText(document, "MADEBY"), QStringLiteral("ABC     "));
        QCOMPARE(placeText(document, "Type"), QStringLiteral("TQ "));
        QCOMPARE(placeText(document, "QueryNo"), QStringLiteral("ABQ00012   "));
        // The name is filled up to 50 characters and closed by a line break. The character \v
        // stands for a line break inside a paragraph in the expected texts.
        QCOMPARE(placeText(document, "PROJECT"),
                 QStringLiteral("Own Company Ltd").leftJustified(50) + u'\v');
        // Name, address lines and postcode are joined by two blanks into a single line.
        QCOMPARE(placeText(document, "ADDRESS"),
                 QStringLiteral("Own Company Ltd  1 High St  Town  AB1 2CD\v"));
        QCOMPARE(placeText(document, "DateRecd"), dateRecd);
        // ISSUDATE is not set on the sheet. An empty date keeps its slashes and its ten
        // characters, leaving room to write one in by hand.
        QCOMPARE(placeText(document, "IssuDate"), QStringLiteral("  /  /    "));
        QCOMPARE(placeText(document, "RetnDate"),
                 usDates ? QStringLiteral("03/20/2024") : QStringLiteral("20/03/2024"));
        QCOMPARE(placeText(document, "MCINO"), QStringLiteral("M-1").leftJustified(15));
        QCOMPARE(placeText(document, "ActPreNar"), QStringLiteral("Please reply"));
        // The list opens with a line break, then each recipient gives its trimmed reference, a
        // colon between tabs, and the name. ARCH adds its comments, with the newline turned into a
        // break and two more breaks after them. ENG has no comments, so its entry ends with a
        // single break.
        QCOMPARE(placeText(document, "Action"),
                 QStringLiteral("\vARCH\t:\tArchitects Ltd \t(Dealt With)\v"
                                "Comment one\vComment two\v\v"
                                "ENG\t:\tEngineers \v"));
        QCOMPARE(placeText(document, "Details"), QStringLiteral("Line one\vLine two\v"));
        QCOMPARE(placeText(document, "FurPreNar"), QStringLiteral("Then act"));
        QCOMPARE(placeText(document, "Further"), QStringLiteral("Further text\v"));
        QCOMPARE(placeText(document, "ActionBy"), QStringLiteral("\vQS\t:\tSurveyors \v"));
        // The description typed when the template was built stays.
        QCOMPARE(placeText(document, "Descrip"), QStringLiteral("Technical Query"));

        // References bold, "(Dealt With)" bold italic, comments italic.
        const int action = document.bookmarkStart(QStringLiteral("Action"));
        const QString text = document.text();
        // Tests the format at the first character of the piece, which is enough to tell the
        // differently styled parts of an entry apart.
        const auto formatAt = [&](const QString &piece) {
            return document.format(int(text.indexOf(piece, action)));
        };
        QVERIFY(formatAt(QStringLiteral("ARCH")).bold);
        QVERIFY(!formatAt(QStringLiteral("ARCH")).italic);
        QVERIFY(formatAt(QStringLiteral("(Dealt With)")).bold);
        QVERIFY(formatAt(QStringLiteral("(Dealt With)")).italic);
        QVERIFY(formatAt(QStringLiteral("Comment two")).italic);
        QVERIFY(!formatAt(QStringLiteral("Comment two")).bold);
    }

    // Declining leads on to two more messages: one says that no template exists, the other that
    // the file could not be made. All three have to be expected, or cleanup or the run itself
    // would fail.
    void declinedTemplateWritesNothing() {
        const Key key = makeRegister();
        w().ui.expect(QStringLiteral("There is no 'Template' for [TQ ]"), Ui::Answer::No,
                      QStringLiteral("No Template"));
        w().ui.expect(QStringLiteral("Unable to View 'Word' version - No Template exists for "
                                     "type [TQ ]"),
                      Ui::Answer::Ok, QStringLiteral("Problem"));
        w().ui.expect(QStringLiteral("Failed to create Instruction File"), Ui::Answer::Ok,
                      QStringLiteral("Problem"));
        QVERIFY(!makeSheetDocument(context(), key, Layout::Instruction));
        // Searches the whole data folder without regard to case, so neither a template nor a
        // half-made document may have been left behind.
        QVERIFY(filesBelow(data()).filter(QStringLiteral(".DOC"), Qt::CaseInsensitive).isEmpty());
        QVERIFY(w().ui.openedWithDesktop.isEmpty());
    }

    // An originator's own template is used for that originator's sheets only, without asking.
    void originatorTemplateComesFirst() {
        const Key abc = makeRegister();
        const Key xyz =
            Key::of(QStringLiteral("XYZ"), QStringLiteral("TQ"), QStringLiteral("00001"));
        f->addSheet(QStringLiteral("XYZ"), QStringLiteral("TQ"), QStringLiteral("00001"));
        // This form has just one place, MadeBy. Filling must succeed although the places for the
        // other fields are missing. The dot typed between the two bookmarks is still there
        // afterwards, following the value: "ABC     .".
        RtfWriter own;
        own.typeText(QStringLiteral("Our own form for "));
        own.addBookmark(QStringLiteral("MadeBy"));
        own.typeText(QStringLiteral("."));
        own.addBookmark(QStringLiteral("EndMadeBy"));
        const QByteArray ownRtf = own.toRtf();
        QVERIFY(writeFile(templates() + QStringLiteral("ABC_____TQ (Query).DOC"), ownRtf));
        // Now both templates exist for ABC, so the next check really decides which one is
        // preferred. XYZ has only the type's template to go by.
        buildTypeTemplate();

        QVERIFY(makeSheetDocument(context(), abc, Layout::Query));
        const RtfDocument fromOwn = documentOf(sheetDocument(abc));
        QCOMPARE(fromOwn.text(), QStringLiteral("Our own form for ABC     ."));

        QVERIFY(makeSheetDocument(context(), xyz, Layout::Query));
        const RtfDocument fromType = documentOf(sheetDocument(xyz));
        QVERIFY(!fromType.text().contains(QStringLiteral("Our own form")));
        QCOMPARE(placeText(fromType, "QueryNo"), QStringLiteral("XYQ00001   "));
        // A sheet without recipients gets a single line break in each list.
        QCOMPARE(placeText(fromType, "Action"), QStringLiteral("\v"));
        QCOMPARE(placeText(fromType, "ActionBy"), QStringLiteral("\v"));
        // The templates themselves stay as they were.
        QCOMPARE(readFile(templates() + QStringLiteral("ABC_____TQ (Query).DOC")), ownRtf);
        // Two entries in this order mean one opening for each sheet and none for a template.
        QCOMPARE(w().ui.openedWithDesktop, (QStringList{sheetDocument(abc), sheetDocument(xyz)}));
    }

    // Printing again fills the same document with the sheet's current data and keeps what the
    // user typed into it.
    void printingAgainRefillsTheDocument() {
        const Key key = makeRegister();
        buildTypeTemplate();
        QVERIFY(makeSheetDocument(context(), key, Layout::Query));
        const QString path = sheetDocument(key);
        QByteArray rtf = readFile(path);
        // Inserted before the last closing brace, which ends the RTF document group. Text after
        // that brace would no longer belong to the document.
        rtf.insert(rtf.lastIndexOf('}'), "\\par Signed off by the engineer");
        QVERIFY(writeFile(path, rtf));
        // Taken after the typed line was added, so comparing with it later proves that the line
        // and all fixed text outlive the second filling.
        const QString typedOutside = outsidePlaces(RtfDocument(rtf));

        // RETEDATE was empty on the first print and DETAILS had two lines, so the test covers a
        // place that gains a value and one that gets shorter.
        Tables::update(f->db(), Schema::table(QStringLiteral("POPTQ")),
                       {{QStringLiteral("RETEDATE"), QDate(2024, 4, 2)},
                        {QStringLiteral("DETAILS"), encodeText(QStringLiteral("Changed"))}},
                       QStringLiteral("WHERE MADEBY = ? AND TYPE = ? AND QUERYNO = ?"),
                       key.binds());
        // References are stored padded to eight characters, and the comparison in the database
        // needs the same form: "ENG" plus five blanks.
        Tables::remove(f->db(), Schema::table(QStringLiteral("POPTQACT")),
                       QStringLiteral("WHERE NAMEREF = ?"), {QStringLiteral("ENG     ")});
        // QS was so far only in the further action list. This second entry puts it in the Action
        // list too, where it takes the position after ARCH that ENG had.
        f->addRecipient(key, QStringLiteral("A"), QStringLiteral("QS"));
        QVERIFY(makeSheetDocument(context(), key, Layout::Query));

        const RtfDocument again = documentOf(path);
        QCOMPARE(outsidePlaces(again), typedOutside);
        QVERIFY(again.text().contains(QStringLiteral("Signed off by the engineer")));
        QCOMPARE(placeText(again, "ReteDate"), QStringLiteral("02/04/2024"));
        QCOMPARE(placeText(again, "Details"), QStringLiteral("Changed\v"));
        QCOMPARE(placeText(again, "Action"),
                 QStringLiteral("\vARCH\t:\tArchitects Ltd \t(Dealt With)\v"
                                "Comment one\vComment two\v\v"
                                "QS\t:\tSurveyors \v"));
        // The whole folder is compared, so a copy or backup beside the document would fail the
        // test.
        QCOMPARE(filesBelow(attachments()),
                 QStringList{QStringLiteral("ABC_____/TQ 00012   (Query).DOC")});
        QCOMPARE(w().ui.openedWithDesktop, (QStringList{path, path}));
    }

    // Backslashes, braces and letters beyond ASCII in the sheet's texts come out as typed, and
    // the document keeps its structure.
    void sheetTextsCannotChangeTheDocument() {
        const Key key = makeRegister();
        // Contains control words, an unbalanced "}{" and doubled backslashes. Written to RTF
        // without escaping, these would end groups or vanish instead of appearing as text.
        const QString details =
            QStringLiteral("C:\\TEMP\\ {\\b bold?} }{ \\par \\\\ Ärger über ½ €");
        // The text imitates the end of the ACTION bookmark itself, and its last character needs
        // two UTF-16 units. Both must come out as plain characters.
        const QString comments =
            QStringLiteral("\\u1234? {\\*\\bkmkend ACTION} naïve 日本 \U0001D11E");
        Tables::update(f->db(), Schema::table(QStringLiteral("POPTQ")),
                       {{QStringLiteral("DETAILS"), encodeText(details)},
                        {QStringLiteral("MCINO"), QStringLiteral("{\\rtf1}\\")}},
                       QStringLiteral("WHERE MADEBY = ? AND TYPE = ? AND QUERYNO = ?"),
                       key.binds());
        // ENG is chosen because it is the last entry of the Action list, so the expected text can
        // be checked at the end of the place.
        Tables::update(f->db(), Schema::table(QStringLiteral("POPTQACT")),
                       {{QStringLiteral("COMMENTS"), encodeText(comments)}},
                       QStringLiteral("WHERE NAMEREF = ?"), {QStringLiteral("ENG     ")});
        Tables::update(f->db(), Schema::table(QStringLiteral("POPNM")),
                       {{QStringLiteral("NAME"), QStringLiteral("Bäcker {&} Söhne \\line")}},
                       QStringLiteral("WHERE NAMEREF = ?"), {QStringLiteral("________")});
        buildTypeTemplate();
        // The unfilled template serves as the measure: the filled document must have the same
        // bookmarks in the same order and the same text outside its places.
        const RtfDocument blank = documentOf(typeTemplatePath(w().sv, key.type, Layout::Query));

        QVERIFY(makeSheetDocument(context(), key, Layout::Query));
        const RtfDocument document = documentOf(sheetDocument(key));
        QVERIFY(document.isValid());
        QCOMPARE(bookmarkNames(document), bookmarkNames(blank));
        QCOMPARE(outsidePlaces(document), outsidePlaces(blank));
        QCOMPARE(placeText(document, "Details"), details + u'\v');
        QCOMPARE(placeText(document, "MCINO"), QStringLiteral("{\\rtf1}\\").leftJustified(15));
        QVERIFY(placeText(document, "Action")
                    .endsWith(QStringLiteral("ENG\t:\tEngineers \v") + comments +
                              QStringLiteral("\v\v")));
        // Only the start is compared, since the name is followed by blanks up to its fixed width.
        QVERIFY(
            placeText(document, "PROJECT").startsWith(QStringLiteral("Bäcker {&} Söhne \\line")));
    }

    // `document` decides which file is damaged: the sheet's existing document or the type's
    // template. Each is tried once with content that is no RTF at all and once with RTF whose
    // groups are not closed.
    void damagedFilesAreNamedAndLeftAlone_data() {
        QTest::addColumn<bool>("document");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("template, not RTF") << false << QByteArray("PK\x03\x04 a docx file");
        QTest::newRow("template, cut short") << false << QByteArray("{\\rtf1 {\\b half");
        QTest::newRow("document, not RTF") << true << QByteArray("\xd0\xcf\x11\xe0 Word 97");
        QTest::newRow("document, cut short") << true << QByteArray("{\\rtf1 {\\b unclosed");
    }

    void damagedFilesAreNamedAndLeftAlone() {
        QFETCH(bool, document);
        QFETCH(QByteArray, content);
        const Key key = makeRegister();
        // In the document rows there is no template at all. The single expected message proves
        // that an existing document is used before any template is looked for, so the user is not
        // asked to create one.
        const QString damaged =
            document ? attachments() + QStringLiteral("ABC_____/TQ 00012   (Query).DOC")
                     : templates() + QStringLiteral("TQ (QUERY).DOC");
        QVERIFY(writeFile(damaged, content));
        // The message has to show the full path in the platform's own notation, so that the user
        // can find the damaged file.
        w().ui.expect(QDir::toNativeSeparators(damaged), Ui::Answer::Ok, QStringLiteral("Problem"));
        QVERIFY(!makeSheetDocument(context(), key, Layout::Query));
        QCOMPARE(readFile(damaged), content);
        // The damaged file is the only one left. In the template rows this means that no sheet
        // document was begun.
        QCOMPARE(filesBelow(data()).filter(QStringLiteral(".DOC")).size(), 1);
        QVERIFY(w().ui.openedWithDesktop.isEmpty());
    }

    // The template is made first and its folder works, so the failure can only come from the
    // Attachments folder, whose place a plain file has taken.
    void documentThatCannotBeWritten() {
        const Key key = makeRegister();
        buildTypeTemplate();
        QVERIFY(writeFile(data() + QStringLiteral("Attachments"), "a file, not a folder"));
        w().ui.expect(QStringLiteral("Failed to create Query File"), Ui::Answer::Ok,
                      QStringLiteral("Problem"));
        QVERIFY(!makeSheetDocument(context(), key, Layout::Query));
        QVERIFY(w().ui.openedWithDesktop.isEmpty());
    }

    // Sheet 00099 was never stored, while its originator, type and template all exist. The missing
    // record alone must stop the document.
    void sheetThatIsGone() {
        makeRegister();
        buildTypeTemplate();
        w().ui.expect(QStringLiteral("Failed to create Query File"), Ui::Answer::Ok,
                      QStringLiteral("Problem"));
        QVERIFY(!makeSheetDocument(
            context(),
            Key::of(QStringLiteral("ABC"), QStringLiteral("TQ"), QStringLiteral("00099")),
            Layout::Query));
        // The folder itself is still absent, which shows that the sheet is looked up before
        // anything is created on disk.
        QVERIFY(!QFileInfo::exists(attachments()));
    }

    // The whole flow on a project database with the default labels of a new type and a logo:
    // LibreOffice shows the template and the filled document with their labels, values,
    // tables and footer.
    void libreOfficeShowsTheDocuments() {
        // Needs two external programs, LibreOffice to convert and pdftotext to read the result.
        // The test is skipped, not failed, where either is missing.
        const QString program = officeProgram();
        if (program.isEmpty())
            QSKIP("LibreOffice is not installed");
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");

        const Key key = makeRegister();
        // The type from makeRegister carries test labels such as "Label MADEBY". It is replaced by
        // a new type to get the default labels, and the narratives are stored again for the new
        // record.
        QueryTypes::remove(f->db(), QStringLiteral("TQ"));
        QueryTypes::add(
            f->db(), QueryTypes::newType(QStringLiteral("TQ"), QStringLiteral("Technical Query")));
        QueryTypes::store(f->db(), QStringLiteral("TQ"),
                          {{QStringLiteral("ACTPRENAR"), QStringLiteral("Please reply")},
                           {QStringLiteral("FURPRENAR"), QStringLiteral("Then act")}});
        // The originator alone is enough to pick the record here, because the register holds a
        // single sheet.
        Tables::update(f->db(), Schema::table(QStringLiteral("POPTQ")),
                       {{QStringLiteral("DETAILS"),
                         encodeText(QStringLiteral("Check {beam} B\\12 – Überprüfung"))}},
                       QStringLiteral("WHERE MADEBY = ?"), {key.madeby});
        w().sv.project = QStringLiteral("P1");
        Record project(Schema::table(QStringLiteral("POPPJ")));
        project.set(QStringLiteral("PROJECTNO"), QStringLiteral("P1"))
            .set(QStringLiteral("LOGO"), pngLogo());
        Tables::insert(f->db(), project);

        // Expected once although the document is made twice: the second call finds the document
        // already there and does not ask again.
        w().ui.expect(QStringLiteral("There is no 'Template'"), Ui::Answer::Yes);
        QVERIFY(makeSheetDocument(context(), key, Layout::Query));
        QVERIFY(makeSheetDocument(context(), key, Layout::Query)); // filled a second time

        // Holds the PDF files and a separate LibreOffice profile, so the user's own settings and a
        // running LibreOffice stay out of the test. The folder is deleted when the test ends.
        QTemporaryDir out;
        const QString profile = out.filePath(QStringLiteral("profile"));
        const QString templatePdf = convertWithOffice(
            program, profile, typeTemplatePath(w().sv, key.type, Layout::Query), "pdf", out.path());
        QVERIFY(!templatePdf.isEmpty());
        const QString shownTemplate = pdfTextOnOneLine(templatePdf);
        QString missing;
        // The phrases must follow one another, so this checks the layout's order as well as its
        // wording. With a logo stored, the title block has no system name, and "Tollivant" just
        // before the page number comes from the footer.
        QVERIFY2(inOrder(shownTemplate,
                         {"Technical Query", "Originator:", "TQ No.:", "Issued by Originator:",
                          "Returned to Originator:", "MCI No.:", "Action By:", "Details of Query:",
                          "Signed :", "DISTRIBUTE DETAILS OF QUERY TO:", "MAIN CONTRACTOR",
                          "Details of Further Action:", "Further Action By:",
                          "DISTRIBUTE DETAILS OF FURTHER ACTION TO:", "Tollivant", "Page :1 of 1"},
                         &missing),
                 qPrintable(missing + QStringLiteral("\nin:\n") + shownTemplate));

        const QString sheetPdf =
            convertWithOffice(program, profile, sheetDocument(key), "pdf", out.path());
        QVERIFY(!sheetPdf.isEmpty());
        const QString shownSheet = pdfTextOnOneLine(sheetPdf);
        // Labels and values are checked as one phrase, such as "TQ No.: TQ ABQ00012", which proves
        // that a value stands beside its own label and not merely somewhere on the page.
        QVERIFY2(inOrder(shownSheet,
                         {"Originator: ABC", "TQ No.: TQ ABQ00012", "Own Company Ltd",
                          "1 High St Town AB1 2CD", "Issued by Originator: 12/03/2024",
                          "Due Back from Actionee: 20/03/2024", "MCI No.: M-1", "Please reply",
                          "ARCH : Architects Ltd (Dealt With)", "Comment one", "Comment two",
                          "ENG : Engineers", "Check {beam} B\\12 – Überprüfung", "Then act",
                          "Further text", "QS : Surveyors", "Page :1 of 1"},
                         &missing),
                 qPrintable(missing + QStringLiteral("\nin:\n") + shownSheet));
        // The document was filled twice, so a single hit shows that the second filling replaced
        // the list and did not add to it.
        QCOMPARE(shownSheet.count(QStringLiteral("Comment one")), 1);
    }
};

// The class is defined in this source file, so the code moc generates for it is included below,
// where the full definition is known.
QTEST_MAIN(TestQueryDocumentFlow)
#include "tst_querydocumentflow.moc"
