/*
 * Drives the sheet screen and its dialogs with scripted clicks and compares three views of the
 * same recipients: the rows in the table, the rows in the grids and the working lists of the
 * screen. A test queues dialog handlers and expected messages first and then clicks; the handlers
 * run while the click is still being processed, so what they record through references can be
 * checked on the next line. Page 0 of the screen goes with level "A" in the table and page 1 with
 * level " ", and a company may stand on both. A fresh fixture serves each test, and a test ends
 * with a failure if a message it expected was not shown. The last two tests go round the screen
 * and add from a second context or from other processes, to show that the table itself keeps a
 * recipient unique.
 */
#include "core/queries/recipients.h"
#include "registerfixture.h"
#include "storage/memotext.h"
#include "ui/queries/addrecipientscreen.h"
#include "ui/queries/commentsscreen.h"
#include "ui/queries/querysheetsscreen.h"
#include "ui/widgets/recordgrid.h"
#include "ui/widgets/referencecombobox.h"
#include "uiworkplace.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using QuerySheets::SheetKey;

// The recipients of a sheet: the two lists on the register screen, the add screens ADDTQACT and
// ADDTQACB, deleting, the per-recipient tick, the comments screen TQCOMM, and two copies adding
// the same recipient at once.
class TestRecipients : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<RegisterFixture> f;
    const SheetKey sheet = RegisterFixture::key("ORIG", "TQ", "00001");

    // The screen works on the fixture's context by reference, so it must be gone before the
    // fixture is. The tests keep the returned pointer in a local variable, which is destroyed when
    // the test function returns and so before cleanup() runs.
    std::unique_ptr<QuerySheetsScreen> open() {
        auto screen = std::make_unique<QuerySheetsScreen>(*f->w->context);
        screen->show();
        return screen;
    }
    static RecordGrid *grid(QWidget *screen, int page) {
        return screen->findChild<RecordGrid *>(page == 0 ? "actioneeGrid" : "furtherGrid");
    }
    // Builds the object name from page and action: page 0 with "Add" gives "actioneeAddButton",
    // page 1 with "Delete" gives "furtherDeleteButton". findChild() gives null for a name that
    // does not exist, and callers click the result unchecked, so renaming a button in the screen
    // crashes these tests instead of failing them.
    static QPushButton *button(QWidget *screen, int page, const char *what) {
        return screen->findChild<QPushButton *>(
            QString::fromLatin1(page == 0 ? "actionee" : "further") + QString::fromLatin1(what) +
            QStringLiteral("Button"));
    }
    // References come padded with blanks to eight characters, so they are trimmed here to compare
    // with short literals. The order of the rows is kept and is part of what the tests compare.
    static QStringList refs(const RecordGrid *g) {
        QStringList list;
        for (const RecordGrid::Row &r : g->rows())
            list << r.cells.value(0).trimmed();
        return list;
    }
    // Reads the table and not the screen. Comparing it with refs() shows whether a change was both
    // stored and displayed.
    QStringList stored(const QString &level) {
        QStringList list;
        for (const Record &r : Recipients::forSheet(f->db(), sheet, level))
            list << r.trimmed("NAMEREF");
        return list;
    }
    // A reference that is not found gives a default Record and no failure. A test that expects a
    // field to be unset should therefore also make sure, for instance with stored(), that the row
    // exists.
    Record storedRow(const QString &level, const QString &ref) {
        for (const Record &r : Recipients::forSheet(f->db(), sheet, level))
            if (r.trimmed("NAMEREF") == ref)
                return r;
        return Record();
    }

    // Handlers for the add screen: type each reference in turn and press the button.
    static ScriptedUi::ScreenHandler typing(const QStringList &references, const char *buttonName,
                                            QString *caption = nullptr,
                                            QString *shownList = nullptr) {
        // Captures by value because the handler outlives this call. The two output pointers are
        // copied as pointers, so the strings they point to must still exist when the dialog opens,
        // which is during the later click on Add.
        return [=](QDialog &d) {
            if (caption)
                *caption = d.windowTitle();
            auto *box = d.findChild<ReferenceComboBox *>("recipientBox");
            auto *press = d.findChild<QPushButton *>(QString::fromLatin1(buttonName));
            // The presses all go to one open dialog, so an earlier reference can make a later one
            // a duplicate. Messages raised on the way have to be announced with expect() before
            // the dialog is opened.
            for (const QString &ref : references) {
                box->setCurrentReference(ref);
                press->click();
            }
            // Read after the last press, so it shows the list as the user would see it just before
            // leaving the dialog.
            if (shownList)
                *shownList = d.findChild<QPlainTextEdit *>("recipientList")->toPlainText();
            return 0;
        };
    }

private slots:
    // Runs before each test function and again for each data row. Only ABC and DEF are made as
    // companies; tests that use GHI, XXX or NOSUCH rely on a recipient needing no company record.
    // The second sheet lets a test see that recipients of one sheet do not show up under another.
    void init() {
        f = std::make_unique<RegisterFixture>(std::make_unique<UiWorkplace>());
        f->addCompany("ABC");
        f->addCompany("DEF");
        f->addType("TQ");
        f->addSheet("ORIG", "TQ", "00001");
        f->addSheet("ORIG", "TQ", "00002");
    }
    void cleanup() {
        // Catches a message that was announced but did not appear, which the test body alone would
        // miss. When this check fails it returns at once and the reset is skipped; the next init()
        // then replaces the fixture.
        QVERIFY2(f->w->ui.allMessagesShown(), qPrintable(f->w->ui.pendingMessages().join(" | ")));
        f.reset();
    }

    void listsShowTheLevelsApart() {
        // DEF goes in before ABC, yet the grid is expected to show ABC first, so the order comes
        // from the reference and not from the order of adding. From here on row 0 is ABC and row 1
        // is DEF, the one that is ticked and has comments.
        f->addRecipient(sheet, "A", "DEF", true, encodeText("first line\nsecond line"));
        f->addRecipient(sheet, "A", "ABC");
        f->addRecipient(sheet, " ", "GHI");
        f->addRecipient(RegisterFixture::key("ORIG", "TQ", "00002"), "A", "XXX");
        auto s = open();
        QCOMPARE(refs(grid(s.get(), 0)), QStringList({"ABC", "DEF"}));
        QCOMPARE(refs(grid(s.get(), 1)), QStringList({"GHI"}));
        QCOMPARE(s->workLists().actionees.size(), 2);
        QCOMPARE(s->workLists().further.size(), 1);
        RecordGrid *g = grid(s.get(), 0);
        QCOMPARE(g->columns(), QStringList({"Recipient", "Comments"}));
        // columns() names only the two text columns. The tick is a further model column behind
        // them, index 2, which is also the index that the colour checks and the ticking test use.
        QCOMPARE(g->view()->model()->headerData(2, Qt::Horizontal).toString(),
                 QStringLiteral("Dealt With"));
        QCOMPARE(g->row(1).cells.value(1), QStringLiteral("first line"));
        QVERIFY(g->row(1).tick);
        // The recipient and the tick of one who has dealt with it are shaded, the comment not.
        const QColor grey(192, 192, 192);
        QCOMPARE(g->cellColour(1, 0), grey);
        QCOMPARE(g->cellColour(1, 2), grey);
        QVERIFY(g->cellColour(1, 1) != grey);
        QVERIFY(g->cellColour(0, 0) != grey);
        QCOMPARE(s->findChild<QLabel *>("actioneeLabel")->text(), QStringLiteral("Label ACTION"));
        QCOMPARE(s->findChild<QLabel *>("furtherLabel")->text(), QStringLiteral("Label ACTIONBY"));
        // Another sheet refills both lists.
        s->showSheetOf(RegisterFixture::key("ORIG", "TQ", "00002"));
        QCOMPARE(refs(grid(s.get(), 0)), QStringList({"XXX"}));
        QVERIFY(grid(s.get(), 1)->rows().isEmpty());
    }

    void theMainMenusWorkingListsAreFilled() {
        f->addRecipient(sheet, "A", "ABC");
        f->addRecipient(sheet, " ", "DEF");
        // Declared before the screen so that it is destroyed after it: the screen fills these
        // lists in place and keeps a reference to them, as the comparison of the addresses shows.
        RecipientWorkLists lists;
        QuerySheetsScreen screen(*f->w->context, lists);
        screen.show();
        QCOMPARE(&screen.workLists(), &lists);
        QCOMPARE(lists.actionees.size(), 1);
        QCOMPARE(lists.further.size(), 1);
    }

    void firstLineOfTheComments_data() {
        QTest::addColumn<QString>("comments");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << ""
                              << "";
        QTest::newRow("one line") << "ok \"fine\""
                                  << "ok \"fine\"";
        QTest::newRow("several lines") << "one\r\ntwo\r\nthree"
                                       << "one";
        const QString word = QStringLiteral("abcdefghi ");
        // The word has ten characters with its blank, so 400 go in and 280 are expected back,
        // ending in the blank after the 28th word. As 280 is also a word end, this row does not
        // tell a cut at a fixed length from a cut between words.
        QTest::newRow("long first line") << word.repeated(40) << word.repeated(28);
        // This text is already in its stored form: %/q% stands for a double quote, and %/c%%/n%
        // for the line end that closes the first line. The row shows that the codes are also
        // understood in lower case.
        QTest::newRow("lower-case escapes") << "say %/q%hi%/q%%/c%%/n%more"
                                            << "say \"hi\"";
    }
    void firstLineOfTheComments() {
        QFETCH(QString, comments);
        QFETCH(QString, shown);
        // A row containing "%/" is taken as already encoded and is passed on as it is; the others
        // are encoded first. A new row that wants these two characters as plain text would need a
        // column of its own to say so.
        const QString stored = comments.contains(u"%/") ? comments : encodeText(comments);
        QCOMPARE(Recipients::commentsFirstLine(stored), shown);
    }

    void addingRecipients() {
        auto s = open();
        QString caption, shownList;
        // Of the four presses, "abc" is stored in capitals, the empty one brings the first
        // message, "ABC" is then a duplicate and brings the second, and "def" is stored. Two rows
        // and two messages in this order are the whole result.
        f->w->ui.onScreen("ADDTQACT", typing({"abc", "", "ABC", "def"}, "saveContinueButton",
                                             &caption, &shownList));
        f->w->ui.expect("Recipient. Must Be Entered", Ui::Answer::Ok, "Error");
        f->w->ui.expect("Recipient Already Exists", Ui::Answer::Ok, "Error");
        button(s.get(), 0, "Add")->click();
        QCOMPARE(caption, QStringLiteral("Add Label ACTION"));
        QCOMPARE(shownList, QStringLiteral("ABC     \nDEF     "));
        QCOMPARE(stored("A"), QStringList({"ABC", "DEF"}));
        QCOMPARE(refs(grid(s.get(), 0)), QStringList({"ABC", "DEF"}));
        const Record abc = storedRow("A", "ABC");
        QVERIFY(!abc.flag("DEALTWITH"));
        QVERIFY(abc.text("COMMENTS").isEmpty());

        // The same company on the second page is a second record; any reference is accepted.
        f->w->ui.onScreen("ADDTQACB", typing({"ABC", "NOSUCH"}, "saveContinueButton"));
        button(s.get(), 1, "Add")->click();
        QCOMPARE(stored(" "), QStringList({"ABC", "NOSUCH"}));
        // Two rows for each level, so ABC counts twice: the level belongs to what makes a
        // recipient unique.
        QCOMPARE(f->count("POPTQACT"), qint64(4));
        QCOMPARE(refs(grid(s.get(), 1)), QStringList({"ABC", "NOSUCH"}));
    }

    void saveAndReturn() {
        f->addRecipient(sheet, "A", "ABC");
        auto s = open();
        // Already there: the screen closes without a message. Then an empty recipient: the
        // message, and the screen stays open until a new one is added.
        bool closedAtOnce = false;
        bool closedAfterAdding = false;
        // The two handlers are used up in order, one for each click on Add further down.
        f->w->ui.onScreen("ADDTQACT", [&](QDialog &d) {
            typing({"ABC"}, "saveReturnButton")(d);
            closedAtOnce = !d.isVisible();
            return 0;
        });
        f->w->ui.onScreen("ADDTQACT", [&](QDialog &d) {
            typing({""}, "saveReturnButton")(d);
            // Taken between the two presses, because the dialog must still be open after the
            // refused empty reference and closed only after DEF. Checking the end state alone
            // would also pass if it had closed too early.
            const bool open = d.isVisible();
            typing({"DEF"}, "saveReturnButton")(d);
            closedAfterAdding = open && !d.isVisible();
            return 0;
        });
        button(s.get(), 0, "Add")->click();
        QVERIFY(closedAtOnce);
        QCOMPARE(stored("A"), QStringList({"ABC"}));
        // Announced only after the first Add is over. The first dialog therefore has no message to
        // use, and one shown for the existing ABC would not be covered by this expectation.
        f->w->ui.expect("Recipient. Must Be Entered", Ui::Answer::Ok, "Error");
        button(s.get(), 0, "Add")->click();
        QVERIFY(closedAfterAdding);
        QCOMPARE(stored("A"), QStringList({"ABC", "DEF"}));
        QCOMPARE(refs(grid(s.get(), 0)), QStringList({"ABC", "DEF"}));
    }

    void enterSaves() {
        // Enter on "Save & Continue" presses it; Enter in the Recipient box saves and returns.
        auto s = open();
        bool openAfterContinue = false;
        bool closedByEnter = false;
        f->w->ui.onScreen("ADDTQACT", [&](QDialog &d) {
            auto *box = d.findChild<ReferenceComboBox *>("recipientBox");
            auto *next = d.findChild<QPushButton *>("saveContinueButton");
            box->setCurrentReference("ABC");
            // The key goes to the button itself, so the focus is moved there first; the same key
            // in the box has to take the other way and close the dialog.
            next->setFocus();
            QTest::keyClick(next, Qt::Key_Return);
            openAfterContinue = d.isVisible();
            box->setFocus();
            // Key clicks add to the text that is already in the box. Clearing it makes "def" the
            // whole entry whatever the previous save left behind.
            box->lineEdit()->clear();
            QTest::keyClicks(box->lineEdit(), "def");
            QTest::keyClick(box->lineEdit(), Qt::Key_Return);
            closedByEnter = !d.isVisible();
            return 0;
        });
        button(s.get(), 0, "Add")->click();
        QVERIFY(openAfterContinue);
        QVERIFY(closedByEnter);
        QCOMPARE(stored("A"), QStringList({"ABC", "DEF"}));
    }

    void saveAndContinueTypedTwice() {
        // Each Save & Continue empties the box and puts the focus back in it, so that the
        // next reference is typed on its own and not after the one just saved.
        auto s = open();
        QStringList boxAfter;
        bool focusBack = true;
        QString shownList;
        f->w->ui.onScreen("ADDTQACT", [&](QDialog &d) {
            auto *box = d.findChild<ReferenceComboBox *>("recipientBox");
            auto *next = d.findChild<QPushButton *>("saveContinueButton");
            // The second entry repeats the first in small letters and is refused, so the three
            // empty boxes expected below show that the box is emptied after a refusal as well as
            // after a save.
            for (const char *typed : {"ABC", "abc", "def"}) {
                QTest::keyClicks(box->lineEdit(), QString::fromLatin1(typed));
                next->click();
                boxAfter << box->lineEdit()->text();
                // Asks the dialog for its focus widget and not the application, as the answer then
                // does not depend on the window being active. The result is joined with the
                // earlier ones, so a single lost focus stays visible.
                focusBack = focusBack && d.focusWidget() == box;
            }
            shownList = d.findChild<QPlainTextEdit *>("recipientList")->toPlainText();
            return 0;
        });
        f->w->ui.expect("Recipient Already Exists", Ui::Answer::Ok, "Error");
        button(s.get(), 0, "Add")->click();
        QCOMPARE(boxAfter, QStringList({"", "", ""}));
        QVERIFY(focusBack);
        QCOMPARE(stored("A"), QStringList({"ABC", "DEF"}));
        QCOMPARE(shownList, QStringLiteral("ABC     \nDEF     "));
    }

    void deletingRecipients() {
        f->addRecipient(sheet, "A", "ABC");
        f->addRecipient(sheet, "A", "DEF");
        f->addRecipient(sheet, "A", "GHI");
        f->addRecipient(sheet, " ", "ABC");
        auto s = open();
        RecordGrid *g = grid(s.get(), 0);
        // Row 1 of ABC, DEF, GHI is DEF. After it is deleted the row above, index 0, is expected
        // to be current, so that a selection remains for the next action.
        g->setCurrentRow(1);
        f->w->ui.expect("Delete DEF     ", Ui::Answer::No, "Delete Label ACTION");
        button(s.get(), 0, "Delete")->click();
        QCOMPARE(stored("A"), QStringList({"ABC", "DEF", "GHI"}));
        f->w->ui.expect("Delete DEF     ", Ui::Answer::Yes, "Delete Label ACTION");
        button(s.get(), 0, "Delete")->click();
        QCOMPARE(stored("A"), QStringList({"ABC", "GHI"}));
        QCOMPARE(refs(g), QStringList({"ABC", "GHI"}));
        QCOMPARE(g->currentRow(), 0);
        // The same company on the other level stays.
        QCOMPARE(stored(" "), QStringList({"ABC"}));
        // The first row: the new first is selected. The only one: an empty list.
        f->w->ui.expect("Delete ABC", Ui::Answer::Yes);
        button(s.get(), 0, "Delete")->click();
        QCOMPARE(refs(g), QStringList({"GHI"}));
        QCOMPARE(g->currentRow(), 0);
        f->w->ui.expect("Delete ABC", Ui::Answer::Yes, "Delete Label ACTIONBY");
        button(s.get(), 1, "Delete")->click();
        QVERIFY(grid(s.get(), 1)->rows().isEmpty());
        QVERIFY(stored(" ").isEmpty());
        // With nothing selected the button does nothing.
        button(s.get(), 1, "Delete")->click();
    }

    void ticksAreTheRecipientsOwn() {
        f->addRecipient(sheet, "A", "ABC");
        f->addRecipient(sheet, " ", "DEF");
        auto s = open();
        RecordGrid *g = grid(s.get(), 0);
        // Setting the check state through the model does what a click on the tick does. It is
        // written to the table at once, with no separate save, and the working list of the screen
        // has to follow.
        g->view()->model()->setData(g->view()->model()->index(0, 2), Qt::Checked,
                                    Qt::CheckStateRole);
        grid(s.get(), 1)
            ->view()
            ->model()
            ->setData(grid(s.get(), 1)->view()->model()->index(0, 2), Qt::Checked,
                      Qt::CheckStateRole);
        QVERIFY(storedRow("A", "ABC").flag("DEALTWITH"));
        QVERIFY(storedRow(" ", "DEF").flag("DEALTWITH"));
        QVERIFY(!f->sheet(sheet).flag("DEALTWITH"));
        QCOMPARE(g->cellColour(0, 0), QColor(192, 192, 192));
        QVERIFY(s->workLists().actionees.rows().at(0).flag("DEALTWITH"));
        // Ticking the sheet leaves its recipients as they are.
        QAbstractItemModel *list = s->findChild<QTableView *>("sheetList")->model();
        list->setData(list->index(0, 3), Qt::Checked, Qt::CheckStateRole);
        QVERIFY(f->sheet(sheet).flag("DEALTWITH"));
        g->view()->model()->setData(g->view()->model()->index(0, 2), Qt::Unchecked,
                                    Qt::CheckStateRole);
        QVERIFY(!storedRow("A", "ABC").flag("DEALTWITH"));
        QVERIFY(f->sheet(sheet).flag("DEALTWITH"));
    }

    void comments() {
        f->addRecipient(sheet, "A", "ABC", false, encodeText("old \"text\""));
        auto s = open();
        RecordGrid *g = grid(s.get(), 0);
        // Holds what the stored form must carry unharmed: letters outside ASCII, single quotes, a
        // tab, a line end, and a percent sign, which is also the character the codes begin with.
        const QString typed = QStringLiteral("Größe 'OK'\t100%\nsecond line");
        QString given;
        // Saved, then closed without saving, then saved empty.
        f->w->ui.onScreen("TQCOMM", [&](QDialog &d) {
            given = d.findChild<QPlainTextEdit *>("commentsEdit")->toPlainText();
            d.findChild<QPlainTextEdit *>("commentsEdit")->setPlainText(typed);
            d.findChild<QPushButton *>("saveButton")->click();
            return 0;
        });
        f->w->ui.onScreen("TQCOMM", [&](QDialog &d) {
            d.findChild<QPlainTextEdit *>("commentsEdit")->setPlainText("not kept");
            static_cast<ScreenBase &>(d).closeButton()->click();
            return 0;
        });
        f->w->ui.onScreen("TQCOMM", [&](QDialog &d) {
            d.findChild<QPlainTextEdit *>("commentsEdit")->clear();
            d.findChild<QPushButton *>("saveButton")->click();
            return 0;
        });
        button(s.get(), 0, "Comments")->click();
        // The stored text had no line end, but the edit box shows one after the last line:
        // decoding closes each line, the last included.
        QCOMPARE(given, QStringLiteral("old \"text\"\n"));
        QCOMPARE(storedRow("A", "ABC").text("COMMENTS"), encodeText(typed));
        QCOMPARE(g->row(0).cells.value(1), QStringLiteral("Größe 'OK'\t100%"));

        // This click meets the second handler, which leaves without saving, so the stored text
        // must still be the one from the first.
        button(s.get(), 0, "Comments")->click();
        QCOMPARE(storedRow("A", "ABC").text("COMMENTS"), encodeText(typed));

        button(s.get(), 0, "Comments")->click();
        QVERIFY(storedRow("A", "ABC").text("COMMENTS").isEmpty());
        QVERIFY(g->row(0).cells.value(1).isEmpty());
        QVERIFY(s->workLists().actionees.rows().at(0).text("COMMENTS").isEmpty());
        // With nothing selected the button does nothing.
        button(s.get(), 1, "Comments")->click();
    }

    void viewOnlyReadsTheComments() {
        f->addRecipient(sheet, "A", "ABC", false, encodeText("kept"));
        // Set before the screen is opened, so that the screen starts out with the rights of this
        // user.
        f->w->sv.userid = "U";
        auto s = open();
        bool saveShown = true;
        bool readOnly = false;
        f->w->ui.onScreen("TQCOMM", [&](QDialog &d) {
            // isHidden() tells whether the button itself was hidden, while isVisible() would also
            // depend on the windows around it.
            saveShown = !d.findChild<QPushButton *>("saveButton")->isHidden();
            readOnly = d.findChild<QPlainTextEdit *>("commentsEdit")->isReadOnly();
            static_cast<ScreenBase &>(d).closeButton()->click();
            return 0;
        });
        button(s.get(), 0, "Comments")->click();
        QVERIFY(!saveShown);
        QVERIFY(readOnly);
        QVERIFY(!grid(s.get(), 0)->isTickEditable());
        QVERIFY(!button(s.get(), 0, "Add")->isEnabled());
        // Called directly because the disabled buttons can't be clicked. The methods have to
        // refuse by themselves, as other callers do not pass through the buttons.
        s->addRecipient(0);
        s->deleteRecipient(0);
        QCOMPARE(stored("A"), QStringList({"ABC"}));
        QCOMPARE(uncodeText(storedRow("A", "ABC").text("COMMENTS")), QStringLiteral("kept\r\n"));
    }

    void addScreenByName() {
        f->addRecipient(sheet, " ", "ABC");
        QString shownList;
        f->w->ui.onScreen("ADDTQACB", typing({"DEF"}, "saveContinueButton", nullptr, &shownList));
        // Opens the dialog by its name, without the sheet screen behind it. The first three
        // parameters are the parts of the sheet key, and the row that exists already must be in
        // the list before DEF is added.
        f->w->ui.openScreen("ADDTQACB", {sheet.madeby, sheet.type, sheet.queryno, "Further By"});
        QCOMPARE(shownList, QStringLiteral("ABC     \nDEF     "));
        QCOMPARE(stored(" "), QStringList({"ABC", "DEF"}));
    }

    void anotherWorkstationAddsTheSameRecipient() {
        // A copy of the values and a separate context stand for a second running program on the
        // same data. Its row is written while the add dialog is already open here, so the clash
        // shows up only when this side saves.
        SharedValues otherValues = f->w->sv;
        ScriptedUi otherUi;
        AppContext other(otherValues, otherUi);
        auto s = open();
        f->w->ui.onScreen("ADDTQACT", [&](QDialog &d) {
            RecipientWorkList list;
            Recipients::add(other.project(), list, sheet, "A", "ABC");
            return typing({"ABC"}, "saveContinueButton")(d);
        });
        f->w->ui.expect("Recipient Already Exists", Ui::Answer::Ok, "Error");
        button(s.get(), 0, "Add")->click();
        QCOMPARE(stored("A"), QStringList({"ABC"}));
        // The grid shows ABC although the own attempt was refused, because it is filled from the
        // table after the dialog closes.
        QCOMPARE(refs(grid(s.get(), 0)), QStringList({"ABC"}));
    }

    void twoProcessesAddTheSameRecipient() {
        // The file is the starting signal. Each process reports "ready" and waits, and the file is
        // created only after all four have reported, so that their inserts fall as close together
        // as possible.
        const QString go = f->w->root() + QStringLiteral("go");
        QList<QProcess *> copies;
        for (int i = 0; i < 4; ++i) {
            // Owned by the test object, so processes left over from a failed check are removed
            // with it.
            auto *p = new QProcess(this);
            p->start(QStringLiteral(SHEETRAISER),
                     {f->w->sv.datalocation, go, "recipient", "ORIG", "TQ", "00001", "A", "ABC"});
            QVERIFY(p->waitForStarted());
            QVERIFY(p->waitForReadyRead(10000));
            QCOMPARE(p->readLine().trimmed(), QByteArray("ready"));
            copies << p;
        }
        QFile(go).open(QIODevice::WriteOnly);
        int created = 0;
        for (QProcess *p : copies) {
            QVERIFY(p->waitForFinished(30000));
            // The comparison counts as 1 or 0, so the sum is the number of processes that say they
            // created the row. It must be exactly one, whichever of them wins.
            created += p->readAll().trimmed() == "created";
        }
        QCOMPARE(created, 1);
        QCOMPARE(stored("A"), QStringList({"ABC"}));
    }
};

// Creates a QApplication, which the widgets in these tests need.
QTEST_MAIN(TestRecipients)
#include "tst_recipients.moc"
