/*
 * Checks how query numbers are looked up, proposed, rewritten and stored, first by calling the
 * QueryNumbering functions on a fresh database and then by driving the raise screen through its
 * widgets. Before each test function and each data row a new fixture is built with two companies
 * and two types, so numbers added by one case cannot shift the proposal of the next. The screen
 * tests follow a value from the typed text through the leaving of a box to the shared values the
 * screen hands back. The last two tests let several connections, then several processes, create
 * the same key and require that exactly one succeeds.
 */
#include "core/queries/querynumbering.h"
#include "registerfixture.h"
#include "ui/queries/raisequeryscreen.h"
#include "ui/widgets/fieldedit.h"
#include "ui/widgets/referencecombobox.h"
#include "uiworkplace.h"
#include "widgetsteps.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using QuerySheets::SheetKey;

// Query numbers: the prefix lookup, the proposal of the next number, the rewrite of a typed
// number, the raise screen TQORIGIN, and two copies raising the same key at once.
class TestQueryNumbering : public QObject {
    Q_OBJECT

private:
    // Replaced by init and released by cleanup around each test. Screens and second contexts are
    // locals of the tests, so they are gone before the database under them is.
    std::unique_ptr<RegisterFixture> f;

    // Stores one sheet per number in five-digit form, so 7 goes in as 00007. Neither the company
    // nor the type has to be registered: nextNumber uses ABB and RFJ, which init does not add.
    void addSheets(const QString &madeby, const QString &type, const QList<int> &numbers) {
        for (int n : numbers)
            f->addSheet(madeby, type, QueryNumbering::fiveDigits(n));
    }

    // The unique_ptr owns the screen, and the plain pointers refer to widgets inside it. They are
    // valid only as long as the Raise they came with, so none may be kept past its block.
    struct Raise {
        std::unique_ptr<RaiseQueryScreen> screen;
        ReferenceComboBox *type;
        ReferenceComboBox *originator;
        FieldEdit *prefix;
        FieldEdit *number;
        QPushButton *ok;
    };
    // Builds the screen without showing it. A test that wants starting values sets them in sv
    // first, and calls activate afterwards, because the focus checks need an active window.
    Raise openRaise() {
        Raise r;
        r.screen = std::make_unique<RaiseQueryScreen>(*f->w->context);
        r.type = child<ReferenceComboBox>(r.screen.get(), "typeBox");
        r.originator = child<ReferenceComboBox>(r.screen.get(), "originatorBox");
        r.prefix = child<FieldEdit>(r.screen.get(), "prefixBox");
        r.number = child<FieldEdit>(r.screen.get(), "numberBox");
        r.ok = child<QPushButton>(r.screen.get(), "okButton");
        return r;
    }

private slots:
    // ABC has a prefix shorter than the three places of the field and NOPFX has none, which gives
    // the prefix tests both the padded and the blank case.
    void init() {
        f = std::make_unique<RegisterFixture>(std::make_unique<UiWorkplace>());
        f->addCompany("ABC", "AB");
        f->addCompany("NOPFX");
        f->addType("RFI");
        f->addType("TQ");
    }
    // Runs even when a failed check has left the test early, so the next one does not meet this
    // database.
    void cleanup() { f.reset(); }

    void prefixLookup() {
        QCOMPARE(QueryNumbering::getTqPrefixByRef(f->db(), "ABC"), QStringLiteral("AB "));
        // A reference padded to the eight characters of the stored key finds the same company as
        // the bare one.
        QCOMPARE(QueryNumbering::getTqPrefixByRef(f->db(), "ABC     "), QStringLiteral("AB "));
        QCOMPARE(QueryNumbering::getTqPrefixByRef(f->db(), "NOPFX"), QStringLiteral("   "));
        // A company that does not exist gives the same three blanks as one without a prefix, so a
        // caller cannot tell the two apart by this result.
        QCOMPARE(QueryNumbering::getTqPrefixByRef(f->db(), "MISSING"), QStringLiteral("   "));
        // The reference is the three-character prefix followed by the eight-character number,
        // eleven in all. A blank prefix keeps its three places, so the numbers stay aligned.
        QCOMPARE(QueryNumbering::queryReference("AB ", "00042   "), QStringLiteral("AB 00042   "));
        QCOMPARE(QueryNumbering::queryReference("   ", "00042   "), QStringLiteral("   00042   "));
    }

    // The rows share the sheets that nextNumber adds. Each expected value is one more than the
    // highest number stored under exactly that originator and type.
    void nextNumber_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("expected");
        QTest::newRow("after 00040") << "RFI"
                                     << "00041";
        // Only number 7 is stored for ABC and TQ. The 40 of RFI and the 20 of TQA must both be
        // left out, otherwise this would give 00041 or 00021.
        QTest::newRow("other type of the originator") << "TQ"
                                                      << "00008";
        // The one SI sheet, number 90, belongs to ABB, so ABC begins at 00001 instead of 00091.
        QTest::newRow("first of a type") << "SI"
                                         << "00001";
        QTest::newRow("a type whose code extends another") << "TQA"
                                                           << "00021";
    }
    // Fills the register with the wanted keys and with neighbours that differ by one character or
    // by length. A comparison that is too loose picks up a wrong maximum and shows it in the
    // result.
    void nextNumber() {
        QFETCH(QString, type);
        QFETCH(QString, expected);
        QList<int> forty;
        for (int n = 1; n <= 40; ++n)
            forty << n;
        addSheets("ABC", "RFI", forty);
        addSheets("ABC", "TQ", {7});
        addSheets("ABC", "TQA", {20});
        // Neighbouring keys on either side must not count.
        addSheets("ABB", "SI", {90});
        // ABCD starts with ABC. If the originator were matched by its beginning, RFI would be
        // proposed as 00078.
        addSheets("ABCD", "RFI", {77});
        // RFJ sorts directly after RFI, so a key range reaching one type too far would find 99 and
        // propose 00100.
        addSheets("ABC", "RFJ", {99});
        QCOMPARE(QueryNumbering::nextNumber(f->db(), "ABC", type), expected);
    }

    // The sheets pile up within this one test, so each step uses an originator and type that the
    // earlier steps left empty or in a known state.
    void nextNumberAtTheEdges() {
        QCOMPARE(QueryNumbering::nextNumber(f->db(), "ABC", "RFI"), QStringLiteral("00001"));
        // A gap is not filled: the highest number counts.
        addSheets("ABC", "RFI", {1, 2, 5});
        // The highest number is 5, so the proposal is 6 although 3 and 4 are free.
        QCOMPARE(QueryNumbering::nextNumber(f->db(), "ABC", "RFI"), QStringLiteral("00006"));
        // The blank number (00000) alone gives 00001.
        addSheets("NOPFX", "TQ", {0});
        QCOMPARE(QueryNumbering::nextNumber(f->db(), "NOPFX", "TQ"), QStringLiteral("00001"));
        // After 99999 the lowest free number is offered.
        addSheets("ABC", "TQ", {1, 2, 4, 99999});
        // Adding one to 99999 would need a sixth digit. The search starts from the bottom instead:
        // 1 and 2 are taken, 3 is the first that is not.
        QCOMPARE(QueryNumbering::nextNumber(f->db(), "ABC", "TQ"), QStringLiteral("00003"));
        // An originator and type that exist in neither table are numbered all the same.
        QCOMPARE(QueryNumbering::nextNumber(f->db(), "NOBODY", "ZZZ"), QStringLiteral("00001"));
    }

    // Leading blanks are skipped, digits are read up to the first other character, and a text that
    // yields no digits counts as 0. The result is filled with zeros to five places.
    void rewriteNumber_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blank") << "     "
                               << "00000";
        QTest::newRow("empty") << ""
                               << "00000";
        QTest::newRow("short") << "7"
                               << "00007";
        QTest::newRow("leading blanks") << "  42"
                                        << "00042";
        // Reading stops at the A, so 12 is kept and the letters are dropped instead of turning the
        // whole entry into 0.
        QTest::newRow("trailing letters") << "12AB"
                                          << "00012";
        QTest::newRow("letters only") << "AB"
                                      << "00000";
        QTest::newRow("five digits") << "99999"
                                     << "99999";
    }
    void rewriteNumber() {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QCOMPARE(QueryNumbering::rewriteNumber(typed), expected);
        // The stored form is eight characters wide: the five digits and three blanks. Keys are
        // compared in this form, so both steps are needed before a typed number can be looked up.
        QCOMPARE(QueryNumbering::storedNumber(expected), expected + QStringLiteral("   "));
    }

    // Follows one raise by keyboard from the proposed type to the number. The order matters,
    // because the prefix and the number are filled when the originator is left.
    void raiseScreenFlow() {
        addSheets("ABC", "RFI", {1, 2, 3});
        f->w->sv.tqtype = "RFI";
        f->w->sv.madeby = "ABC";
        f->w->sv.queryno = "     ";
        f->w->sv.tqprefix = "";
        Raise r = openRaise();
        QVERIFY(activate(*r.screen));
        QCOMPARE(r.screen->windowTitle(), QStringLiteral("Raise New Query"));
        QVERIFY(r.type->hasFocus());
        // Type and originator are already filled from sv here, yet Ok stays disabled until the
        // originator has been left and a number proposed.
        QVERIFY(!r.ok->isEnabled());
        QCOMPARE(r.type->currentReference(), QStringLiteral("RFI"));
        QCOMPARE(r.originator->currentReference(), QStringLiteral("ABC"));
        // The two companies that init added.
        QCOMPARE(r.originator->items().size(), 2);

        // Tab from the type to the originator, and from the originator past the prefix.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Focus may change only after queued events have run, so the check is repeated for a while
        // instead of being made once.
        QTRY_VERIFY(r.originator->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(r.number->hasFocus());
        QCOMPARE(r.prefix->text(), QStringLiteral("AB"));
        // Sheets 1 to 3 exist for ABC and RFI, so leaving the originator proposes 4.
        QCOMPARE(r.number->text(), QStringLiteral("00004"));
        QVERIFY(r.ok->isEnabled());

        // A typed number is rewritten as five digits when the box is left; letters cannot be
        // typed.
        r.number->clear();
        QTest::keyClicks(r.number, "7x");
        QCOMPARE(r.number->text(), QStringLiteral("7"));
        // The rewrite hangs on leaving the box. Until then the text is still the bare 7.
        QVERIFY(leave(r.number, r.type));
        QCOMPARE(r.number->text(), QStringLiteral("00007"));

        // An empty originator disables Ok again.
        r.originator->setCurrentReference("");
        QVERIFY(leave(r.originator, r.type));
        QVERIFY(!r.ok->isEnabled());

        // The prefix loses its leading blanks when left; it is carried back padded.
        r.prefix->setText(" Q");
        QVERIFY(leave(r.prefix, r.type));
        QCOMPARE(r.prefix->text(), QStringLiteral("Q"));
        // text() is what the user sees, value() is the same padded to the field's three
        // characters. Code that stores or compares a prefix needs the latter.
        QCOMPARE(r.prefix->value(), QStringLiteral("Q  "));
    }

    // The box holds three characters. The steps build on each other: fill it, overfill it,
    // overwrite in it, then reach it by Tab.
    void prefixBoxTakesTyping() {
        f->w->sv.tqtype = "RFI";
        f->w->sv.madeby = "ABC";
        f->w->sv.tqprefix = "AB ";
        Raise r = openRaise();
        QVERIFY(activate(*r.screen));
        // Shown without its padding, so that there is room to type after it.
        QCOMPARE(r.prefix->text(), QStringLiteral("AB"));
        r.prefix->setFocus();
        // Puts the cursor behind AB without selecting it, so the next key is added and does not
        // replace the text.
        r.prefix->end(false);
        QTest::keyClicks(r.prefix, "c");
        // The c was typed in lower case and arrives as a capital.
        QCOMPARE(r.prefix->text(), QStringLiteral("ABC"));
        // A full box refuses more and says so on the message line, for a moment.
        QTest::keyClicks(r.prefix, "d");
        QCOMPARE(r.prefix->text(), QStringLiteral("ABC"));
        QCOMPARE(r.screen->messageLine()->text(), FieldEdit::fullText(3));
        // The message goes away by itself, so the test polls for up to eight seconds until the
        // line is empty.
        QTRY_COMPARE_WITH_TIMEOUT(r.screen->messageLine()->text(), QString(), 8000);
        // Typing at its start overwrites; Tab into it selects it all for a new prefix.
        r.prefix->home(false);
        QTest::keyClicks(r.prefix, "x");
        // The X takes the place of the A. With insertion the full box would have refused the key.
        QCOMPARE(r.prefix->text(), QStringLiteral("XBC"));
        // Leaving the originator looks the prefix up again, so the typed XBC gives way to the
        // company's AB. That is why AB is the text found selected below.
        r.originator->setFocus();
        QTest::keyClick(r.originator->lineEdit(), Qt::Key_Tab);
        QTRY_VERIFY(r.number->hasFocus());
        QTest::keyClick(r.number, Qt::Key_Backtab);
        QTRY_VERIFY(r.prefix->hasFocus());
        QCOMPARE(r.prefix->selectedText(), QStringLiteral("AB"));
    }

    // Three ways out of the screen, each in a block of its own so that one screen is destroyed
    // before the next is built. The shared values carry over from block to block.
    void raiseScreenResults() {
        // A blank number becomes 00000 and is accepted.
        {
            Raise r = openRaise();
            QVERIFY(activate(*r.screen));
            r.type->setCurrentReference("TQ");
            r.originator->setCurrentReference("NOPFX");
            QVERIFY(leave(r.originator, r.number));
            QCOMPARE(r.prefix->text(), QString());
            QCOMPARE(r.number->text(), QStringLiteral("00001"));
            // Clearing the proposed 00001 and leaving the box gives 00000. The proposal is not
            // made a second time.
            r.number->clear();
            QVERIFY(leave(r.number, r.type));
            QCOMPARE(r.number->text(), QStringLiteral("00000"));
            r.ok->click();
            QVERIFY(!r.screen->isVisible());
            QCOMPARE(r.screen->result(), int(QDialog::Accepted));
            QCOMPARE(f->w->sv.tqtype, QStringLiteral("TQ"));
            QCOMPARE(f->w->sv.madeby, QStringLiteral("NOPFX"));
            QCOMPARE(f->w->sv.queryno, QStringLiteral("00000"));
            // The box shows nothing, but the value handed back keeps the full width of three
            // blanks.
            QCOMPARE(f->w->sv.tqprefix, QStringLiteral("   "));
        }
        // Ok without a type stays open; an unknown originator is accepted with a blank prefix.
        {
            Raise r = openRaise();
            QVERIFY(activate(*r.screen));
            r.type->setCurrentReference("");
            r.originator->setCurrentReference("nobody");
            QVERIFY(leave(r.originator, r.number));
            QCOMPARE(r.prefix->text(), QString());
            // The screen must survive this click, because the same one is then completed with a
            // type and confirmed.
            r.ok->click();
            QVERIFY(r.screen->isVisible());
            r.type->setCurrentReference("zzz");
            r.ok->click();
            QVERIFY(!r.screen->isVisible());
            // Entered in lower case and handed back in capitals, like the type below.
            QCOMPARE(f->w->sv.madeby, QStringLiteral("NOBODY"));
            QCOMPARE(f->w->sv.tqtype, QStringLiteral("ZZZ"));
        }
        // The close button empties the three values.
        {
            Raise r = openRaise();
            QVERIFY(activate(*r.screen));
            r.screen->closeButton()->click();
            // The block before left NOBODY and ZZZ in these values, so finding them empty shows
            // that closing cleared them.
            QVERIFY(f->w->sv.tqtype.isEmpty() && f->w->sv.madeby.isEmpty() &&
                    f->w->sv.queryno.isEmpty());
        }
    }

    // Return acts differently in the two boxes, so that nobody confirms a number not yet seen.
    void raiseScreenEnter() {
        // Enter in the originator box shows the proposal first; Enter in the number box then
        // confirms it, rewritten as five digits.
        addSheets("ABC", "RFI", {1, 2, 3});
        Raise r = openRaise();
        QVERIFY(activate(*r.screen));
        r.type->setCurrentReference("RFI");
        r.originator->setFocus();
        QTest::keyClicks(r.originator->lineEdit(), "abc");
        QTest::keyClick(r.originator->lineEdit(), Qt::Key_Return);
        QVERIFY(r.screen->isVisible());
        QTRY_VERIFY(r.number->hasFocus());
        QCOMPARE(r.prefix->text(), QStringLiteral("AB"));
        QCOMPARE(r.number->text(), QStringLiteral("00004"));
        r.number->clear();
        QTest::keyClicks(r.number, "12");
        // Return reaches Ok while the box still has the focus, so the rewrite from 12 to 00012 has
        // to happen on this path as well as on leaving.
        QTest::keyClick(r.number, Qt::Key_Return);
        QVERIFY(!r.screen->isVisible());
        QCOMPARE(r.screen->result(), int(QDialog::Accepted));
        QCOMPARE(f->w->sv.madeby, QStringLiteral("ABC"));
        QCOMPARE(f->w->sv.queryno, QStringLiteral("00012"));
    }

    // The second context works on a copy of the shared values and so reaches the same data. Values
    // and user interface are declared before it and therefore outlive it.
    void twoConnectionsRaiseOneKey() {
        SharedValues otherValues = f->w->sv;
        ScriptedUi otherUi;
        AppContext other(otherValues, otherUi);
        const SheetKey key = RegisterFixture::key("ABC", "RFI", "00001");
        QCOMPARE(QuerySheets::create(other.project(), key, QDate(2024, 3, 1)),
                 QuerySheets::CreateResult::Created);
        // A taken key is reported as a result, not thrown. The date of 1 March read below shows
        // that the loser did not overwrite the winner's row.
        QCOMPARE(QuerySheets::create(f->db(), key, QDate(2024, 3, 2)),
                 QuerySheets::CreateResult::Exists);
        QCOMPARE(f->count("POPTQ"), qint64(1));
        QCOMPARE(f->sheet(key).date("DATERECD"), QDate(2024, 3, 1));
    }

    // The same contest between four separate processes. Each reports ready first, and the go file
    // appears only when all four have done so, which makes their attempts overlap.
    void twoProcessesRaiseOneKey() {
        const QString go = f->w->root() + QStringLiteral("go");
        QList<QProcess *> copies;
        for (int i = 0; i < 4; ++i) {
            // The test object is the parent and deletes the processes, also when a check below
            // leaves the function early.
            auto *p = new QProcess(this);
            p->start(QStringLiteral(SHEETRAISER),
                     {f->w->sv.datalocation, go, "sheet", "ABC", "RFI", "00001"});
            QVERIFY(p->waitForStarted());
            QVERIFY(p->waitForReadyRead(10000));
            QCOMPARE(p->readLine().trimmed(), QByteArray("ready"));
            copies << p;
        }
        // Opening for writing creates the file, and the temporary object closes it again at the
        // end of the statement.
        QFile(go).open(QIODevice::WriteOnly);
        int created = 0;
        for (QProcess *p : copies) {
            QVERIFY(p->waitForFinished(30000));
            const QByteArray said = p->readAll().trimmed();
            QVERIFY2(said == "created" || said == "exists", said.constData());
            // Adds 1 for a process that created the sheet and 0 for one that found it there. With
            // four processes the sum must be 1, leaving three that said exists.
            created += said == "created";
        }
        QCOMPARE(created, 1);
        QCOMPARE(f->count("POPTQ"), qint64(1));
    }
};

// Supplies a main with a QApplication, which the widgets need. The include after it is required
// because a class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestQueryNumbering)
#include "tst_querynumbering.moc"
