/*
 * Exercises the company list and its add and edit dialogs through their real widgets, against a
 * project database built anew for each test. A test normally fills the register, opens the list,
 * then queues the messages and dialog scripts it expects before it presses a button. The order
 * matters because the queued scripts run inside that press, and the checks on list and database
 * follow it. The selected reference travels between list and dialogs through the shared session
 * values in the workplace, padded with blanks to eight characters.
 */
#include "companyfixture.h"
#include "core/companies/companies.h"
#include "ui/companies/companyscreen.h"
#include "ui/framework/screenregistry.h"
#include "ui/widgets/recordgrid.h"
#include "uiworkplace.h"
#include "widgetsteps.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {
QLineEdit *edit(QObject *screen, const QString &name) {
    return child<QLineEdit>(screen, name);
}
// Gives null when the screen has no such child, which the edit test relies on to show that a
// button is absent.
QPushButton *button(QObject *screen, const QString &name) {
    return child<QPushButton>(screen, name);
}
} // namespace

// The company list, and adding and changing a company.
class TestCompanyScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<UiWorkplace> w;
    // Borrowed from the context inside w, so it is valid only between init() and cleanup().
    Database *db = nullptr;

    // Stores four companies whose list order the tests use as fixed row numbers: ACME 0, COPYSHOP
    // 1, ZED 2 and the project's own record 3. Adding a company here shifts those numbers and the
    // row counts checked below.
    void fillRegister() {
        using Fixture::addCompany;
        // The address, contact and query fields are all filled because the add test checks that a
        // new company takes them over from this record.
        addCompany(*db, projectOwnRef,
                   {{"NAME", "Project Title"},
                    {"ADDRESS1", "1 Site Road"},
                    {"ADDRESS5", "Town"},
                    {"POSTCODE", "AB1 2CD"},
                    {"TFNO", "0100"},
                    {"FAXNO", "0101"},
                    {"CONTACT", "Site Office"},
                    {"CONTPOS", "Manager"},
                    {"EMAIL", "site@example.org"},
                    {"TQRETND", qint64(7)},
                    {"TQPREFIX", "PRJ"}});
        // TFNO2 and MOBNO are there for the edit test, which never enters them and checks that
        // they survive a save. TFNO is left out, so that text typed into its box later starts from
        // nothing.
        addCompany(*db, "ACME",
                   {{"NAME", "Acme Ltd"}, {"DESC", "Steel"}, {"TFNO2", "kept"}, {"MOBNO", "07"}});
        addCompany(*db, "COPYSHOP", {{"NAME", "Copies"}});
        addCompany(*db, "ZED", {{"NAME", "Zed & Co"}});
    }

    // The caller owns the screen. It works on the context inside w, so it has to be gone before
    // cleanup() releases w; holding it in a local of the test ensures that.
    std::unique_ptr<CompanyScreen> openList() {
        auto screen = std::make_unique<CompanyScreen>(*w->context);
        screen->show();
        return screen;
    }

    // Collects one column's texts in row order, so a single comparison checks contents, order and
    // row count together. The column number must exist in every row.
    static QStringList column(const RecordGrid *grid, int c) {
        QStringList cells;
        for (const RecordGrid::Row &r : grid->rows())
            cells << r.cells.at(c);
        return cells;
    }

private slots:
    void init() {
        w = std::make_unique<UiWorkplace>();
        w->makeProjectDatabase(w->dataFolder());
        // Taken only after the project database has been made, since this is the database the
        // context opens.
        db = &w->context->project();
    }
    void cleanup() {
        // Fails a test whose queued message never appeared. This makes each expect() a requirement
        // that the message is shown, not just a prepared answer.
        QVERIFY2(w->ui.allMessagesShown(), qPrintable(w->ui.pendingMessages().join(u'|')));
        db = nullptr;
        w.reset();
    }

    void listShowsTheRegisterInReferenceOrder() {
        fillRegister();
        auto screen = openList();
        QCOMPARE(screen->objectName(), QStringLiteral("COMPANY"));
        QCOMPARE(screen->windowTitle(), QStringLiteral("Companies"));
        QCOMPARE(child<QLabel>(screen.get(), "heading")->text(),
                 QStringLiteral("Companies & Individuals List"));
        RecordGrid *list = screen->list();
        QCOMPARE(list->columns(), QStringList({"Ref.", "Name", "Description"}));
        // The project's record is listed under a caption instead of its reference. It comes last
        // because its reference is made of underscores, which sort after the capital letters.
        QCOMPARE(column(list, 0), QStringList({"ACME", "COPYSHOP", "ZED", "(this project)"}));
        const QStringList names = {"Acme Ltd", "Copies", "Zed & Co", "Project Title"};
        QCOMPARE(column(list, 1), names);
        // Odd rows are striped yellow, but the project's record is green wherever it stands: row 3
        // would otherwise be yellow like row 1.
        const QList<QColor> colours = {Qt::white, QColor(255, 255, 128), Qt::white,
                                       QColor(128, 255, 128)};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                QCOMPARE(list->cellColour(r, c), colours.at(r));

        QCOMPARE(list->currentRow(), 0);
        QCOMPARE(screen->focusWidget(), list->view());
        // Compared untrimmed on purpose: the reference is held at its full width, so ACME carries
        // four trailing blanks.
        QCOMPARE(screen->detail("NAMEREF")->text(), QStringLiteral("ACME    "));
        QCOMPARE(screen->detail("DESC")->text().trimmed(), QStringLiteral("Steel"));
        list->setCurrentRow(3);
        // The detail box shows the real reference, although the grid shows the caption for the
        // same row.
        QCOMPARE(screen->detail("NAMEREF")->text(), projectOwnRef);
        QCOMPARE(screen->detail("NAME")->text().trimmed(), QStringLiteral("Project Title"));
        QCOMPARE(screen->detail("ADDRESS5")->text().trimmed(), QStringLiteral("Town"));
        QCOMPARE(screen->detail("POSTCODE")->text().trimmed(), QStringLiteral("AB1 2CD"));
        QCOMPARE(screen->detail("CONTACT")->text().trimmed(), QStringLiteral("Site Office"));
        QCOMPARE(screen->detail("TFNO")->text().trimmed(), QStringLiteral("0100"));
        QCOMPARE(screen->detail("FAXNO")->text().trimmed(), QStringLiteral("0101"));
        QVERIFY(screen->detail("NAME")->isReadOnly());
    }

    // Each typed character moves the list to the first reference beginning with the text so far,
    // while the focus stays in the box so that typing can go on.
    void findPositionsTheListAsTyped() {
        fillRegister();
        auto screen = openList();
        QLineEdit *find = screen->findBox();
        find->setFocus();
        QCOMPARE(find->maxLength(), 8);
        typeInto(find, "z");
        QCOMPARE(find->text(), QStringLiteral("Z"));
        QCOMPARE(screen->list()->currentRow(), 2);
        QCOMPARE(screen->detail("NAME")->text().trimmed(), QStringLiteral("Zed & Co"));
        QCOMPARE(screen->focusWidget(), find);
        typeInto(find, "q"); // no reference begins "ZQ": the list stays
        QCOMPARE(screen->list()->currentRow(), 2);
        // Typing adds to what is there, so without clearing, the next search would be for "ZQ_"
        // and find nothing.
        find->clear();
        typeInto(find, "_");
        QCOMPARE(screen->list()->currentRow(), 3);
        find->clear();
        // Matches COPYSHOP by reference. The name "Zed & Co" also contains these letters, but
        // names play no part in the search.
        typeInto(find, "co");
        QCOMPARE(screen->list()->currentRow(), 1);
        QCOMPARE(screen->focusWidget(), find);
    }

    void deleteRefusesTheProjectRecord() {
        fillRegister();
        auto screen = openList();
        screen->list()->setCurrentRow(3);
        w->ui.expect("Unable to delete Project Address", Ui::Answer::Ok,
                     "This Item Relates To The Current Project");
        press(button(screen.get(), "deleteButton"));
        QCOMPARE(w->ui.shown.last().icon, Ui::Icon::Warning);
        QCOMPARE(screen->list()->rowCount(), 4);
        QVERIFY(Companies::hasProjectRecord(*db));
        QCOMPARE(screen->focusWidget(), screen->list()->view());
    }

    // Answering No must leave all four rows; answering Yes removes the company but not the query
    // sheets that carry its reference.
    void deleteAsksAndLeavesTheQueries() {
        fillRegister();
        // Gives ZED one query sheet, the row that is counted again after the deletion.
        Fixture::addSheet(*db, "ZED", "TQ", 1);
        auto screen = openList();
        screen->list()->setCurrentRow(2);
        w->ui.expect("Delete Company", Ui::Answer::No, "Delete");
        press(button(screen.get(), "deleteButton"));
        const Ui::Message asked = w->ui.shown.last();
        QCOMPARE(asked.buttons, Ui::Buttons::YesNo);
        QCOMPARE(asked.defaultAnswer, Ui::Answer::Yes);
        QCOMPARE(asked.icon, Ui::Icon::Warning);
        QCOMPARE(screen->list()->rowCount(), 4);

        w->ui.expect("Delete Company", Ui::Answer::Yes, "Delete");
        press(button(screen.get(), "deleteButton"));
        QCOMPARE(column(screen->list(), 0), QStringList({"ACME", "COPYSHOP", "(this project)"}));
        // The selection keeps its position, not its company: row 2 was ZED and is now the
        // project's record, which moved up from row 3.
        QCOMPARE(screen->list()->currentRow(), 2);
        QVERIFY(!Companies::exists(*db, "ZED"));
        QCOMPARE(Fixture::countWhere(*db, "POPTQ", "MADEBY", "ZED"), 1);
        QCOMPARE(screen->focusWidget(), screen->list()->view());
    }

    void changeOfTheProjectReferenceIsRefused() {
        fillRegister();
        auto screen = openList();
        screen->list()->setCurrentRow(3);
        w->ui.expect("The Project code can only be changed from the Utilities Menu", Ui::Answer::Ok,
                     "Error");
        press(button(screen.get(), "changeRefButton"));
        // The refusal comes before the dialog for changing a reference is opened at all.
        QVERIFY(!w->ui.screensOpened.contains("MODICOMP"));
    }

    void listIsPositionedOnTheReferenceLeftByTheChange() {
        fillRegister();
        auto screen = openList();
        screen->list()->setCurrentRow(2);
        QString given;
        // Stands in for the real dialog to test only the hand-over: the list leaves the selected
        // reference in the session value, and on return selects whatever reference it finds there.
        // Nothing is renamed in the database, so the script leaves ACME, which already exists.
        w->ui.fakeScreen("MODICOMP", [&](const QVariantList &) {
            given = w->sv.nameref;
            w->sv.nameref = "ACME    ";
            return 0;
        });
        press(button(screen.get(), "changeRefButton"));
        QCOMPARE(given, QStringLiteral("ZED     "));
        QCOMPARE(screen->currentReference(), QStringLiteral("ACME    "));
        QCOMPARE(screen->focusWidget(), screen->list()->view());
    }

    // A new company starts as a copy of the selected one's address, contact and query details.
    void addCopiesTheSelectedCompanyAndBecomesCurrent() {
        fillRegister();
        auto screen = openList();
        screen->list()->setCurrentRow(3);
        // Two scripts are queued for this dialog and used in order: the first by the first press
        // of the add button, the second by the press near the end of the test.
        w->ui.onScreen("ADDCOMP", [&](QDialog &d) {
            // The check macros leave their function with a plain return, which a lambda returning
            // int cannot contain, so they sit in an inner one. A failed check then ends only the
            // inner lambda, and the steps after it still run and close the dialog.
            [&] {
                QCOMPARE(d.windowTitle(), QStringLiteral("Adding Company Details"));
                QCOMPARE(edit(&d, "nameref")->text(), QString());
                QCOMPARE(edit(&d, "name")->text(), QString());
                QCOMPARE(edit(&d, "desc")->text(), QString());
                QCOMPARE(edit(&d, "address1")->text(), QStringLiteral("1 Site Road"));
                QCOMPARE(edit(&d, "address5")->text(), QStringLiteral("Town"));
                QCOMPARE(edit(&d, "postcode")->text(), QStringLiteral("AB1 2CD"));
                QCOMPARE(edit(&d, "tfno")->text(), QStringLiteral("0100"));
                QCOMPARE(edit(&d, "faxno")->text(), QStringLiteral("0101"));
                QCOMPARE(edit(&d, "contact")->text(), QStringLiteral("Site Office"));
                QCOMPARE(edit(&d, "contpos")->text(), QStringLiteral("Manager"));
                QCOMPARE(edit(&d, "email")->text(), QStringLiteral("site@example.org"));
                QCOMPARE(child<QSpinBox>(&d, "tqretnd")->value(), 7);
                QCOMPARE(edit(&d, "tqprefix")->text(), QStringLiteral("PRJ"));
                // The project's record is already in the register, so the button that offers its
                // reference is hidden.
                QVERIFY(button(&d, "selfButton")->isHidden());
                QCOMPARE(d.focusWidget(), edit(&d, "nameref"));
            }();
            // Mixes lower case, a hyphen, a blank and an accented letter to show that all are
            // accepted. The result is "N-W Ä", five characters, stored with three blanks behind
            // it.
            typeInto(edit(&d, "nameref"), QString::fromUtf8("n-w ä"));
            typeInto(edit(&d, "name"), "New Company");
            press(button(&d, "saveButton"));
            return 0;
        });
        w->ui.onScreen("ADDCOMP", [&](QDialog &d) {
            typeInto(edit(&d, "nameref"), QString::fromUtf8("n-w ä"));
            press(button(&d, "saveButton"));
            // The refused save leaves the dialog open, so the script has to close it itself.
            [&] { QVERIFY(d.isVisible()); }();
            press(child<QToolButton>(&d, "closeButton"));
            return 0;
        });
        press(button(screen.get(), "addButton"));
        const QString ref = QString::fromUtf8("N-W Ä   ");
        QCOMPARE(screen->currentReference(), ref);
        QCOMPARE(w->sv.nameref, ref);
        QCOMPARE(screen->focusWidget(), screen->list()->view());
        const Record stored = *Companies::find(*db, ref);
        QCOMPARE(stored.trimmed("NAME"), QStringLiteral("New Company"));
        QCOMPARE(stored.trimmed("DESC"), QString());
        QCOMPARE(stored.trimmed("ADDRESS1"), QStringLiteral("1 Site Road"));
        QCOMPARE(stored.number("TQRETND"), 7);
        // Needs no trimming, as "PRJ" fills the three characters of the field.
        QCOMPARE(stored.text("TQPREFIX"), QStringLiteral("PRJ"));

        // The same letters typed again are refused, and the screen stays open.
        w->ui.expect("Company Ref. Already Exists", Ui::Answer::Ok, "Error");
        press(button(screen.get(), "addButton"));
        // Four companies from the register plus the one added; the refused second attempt adds
        // none.
        QCOMPARE(Tables::count(*db, Schema::table("POPNM")), 5);
    }

    // With no company selected there is nothing to copy, and with no project record yet the dialog
    // offers to create it.
    void addToAnEmptyRegisterStartsBlankAndOffersSelf() {
        auto screen = openList();
        QCOMPARE(screen->list()->rowCount(), 0);
        QCOMPARE(screen->detail("NAMEREF")->text(), QString());
        w->ui.onScreen("ADDCOMP", [&](QDialog &d) {
            [&] {
                for (const char *box : {"nameref", "name", "address1", "tfno", "email", "tqprefix"})
                    QCOMPARE(edit(&d, box)->text(), QString());
                QCOMPARE(child<QSpinBox>(&d, "tqretnd")->value(), 0);
                QVERIFY(!button(&d, "selfButton")->isHidden());
            }();
            // Fills in the project's own reference and moves the focus on to the name, the next
            // thing to enter.
            press(button(&d, "selfButton"));
            [&] {
                QCOMPARE(edit(&d, "nameref")->text(), projectOwnRef);
                QCOMPARE(d.focusWidget(), edit(&d, "name"));
            }();
            typeInto(edit(&d, "name"), "Our Project");
            press(button(&d, "saveButton"));
            return 0;
        });
        // Starts as true so that the final check also fails if the second script never runs.
        bool selfShown = true;
        w->ui.onScreen("ADDCOMP", [&](QDialog &d) {
            selfShown = !button(&d, "selfButton")->isHidden();
            press(child<QToolButton>(&d, "closeButton"));
            return 0;
        });
        press(button(screen.get(), "addButton"));
        QCOMPARE(column(screen->list(), 0), QStringList({"(this project)"}));
        QCOMPARE(screen->list()->cellColour(0, 1), QColor(128, 255, 128));

        // The project's record now exists, so this time the button must be hidden.
        press(button(screen.get(), "addButton"));
        QVERIFY(!selfShown);
    }

    void addRefusesABlankReferenceAndEscapeSavesNothing() {
        fillRegister();
        auto screen = openList();
        w->ui.expect("Company Ref. Must Be Entered", Ui::Answer::Ok, "Error");
        w->ui.onScreen("ADDCOMP", [&](QDialog &d) {
            // Blanks alone count as no reference.
            typeInto(edit(&d, "nameref"), "   ");
            typeInto(edit(&d, "name"), "Nobody");
            press(button(&d, "saveButton"));
            [&] { QVERIFY(d.isVisible()); }();
            // Puts in a reference that could be saved before Escape is pressed. If Escape saved,
            // the count below would be five instead of four.
            edit(&d, "nameref")->setText("GONE");
            QTest::keyClick(&d, Qt::Key_Escape);
            return 0;
        });
        press(button(screen.get(), "addButton"));
        QCOMPARE(Tables::count(*db, Schema::table("POPNM")), 4);
        QCOMPARE(screen->currentReference(), QStringLiteral("ACME    "));
    }

    // Each row pairs a box with the number of characters it may take; the box name also labels the
    // row in the test output.
    void boxesTakeTheWidthOfTheirFields_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("width");
        const QList<QPair<const char *, int>> boxes = {
            {"nameref", 8},   {"name", 50},     {"desc", 50},     {"address1", 50},
            {"address2", 50}, {"address3", 50}, {"address4", 50}, {"address5", 50},
            {"postcode", 8},  {"contact", 30},  {"contpos", 30},  {"tfno", 20},
            {"faxno", 20},    {"email", 50},    {"tqprefix", 3}};
        for (const auto &[box, width] : boxes)
            QTest::newRow(box) << QString::fromLatin1(box) << width;
    }
    void boxesTakeTheWidthOfTheirFields() {
        QFETCH(QString, box);
        QFETCH(int, width);
        // Creates the dialog straight from the registry, without the list and with no arguments,
        // as only the box itself is under test.
        auto screen = ScreenRegistry::instance().create("ADDCOMP", *w->context, {});
        QLineEdit *e = edit(screen.get(), box);
        QVERIFY(e);
        QCOMPARE(e->maxLength(), width);
        // Whatever is typed, no more than the field takes.
        typeInto(e, QString(60, u'x'));
        // Sixty characters are typed, more than the widest box takes (50), so every box is
        // overfilled and must cut the text at its own width.
        QCOMPARE(e->text().size(), width);
    }

    void formHasItsPagesAndUpperCaseBoxes() {
        auto screen = ScreenRegistry::instance().create("ADDCOMP", *w->context, {});
        auto *pages = child<QTabWidget>(screen.get(), "pages");
        QCOMPARE(pages->count(), 2);
        // In a tab caption a single ampersand marks a shortcut key, so a visible one is written
        // double. Undoing that lets the caption be compared as the user reads it.
        QCOMPARE(pages->tabText(0).replace("&&", "&"), QStringLiteral("Address & Contacts"));
        QCOMPARE(pages->tabText(1).replace("&&", "&"),
                 QStringLiteral("Query & Response Sheet Details"));
        auto *days = child<QSpinBox>(screen.get(), "tqretnd");
        QCOMPARE(days->minimum(), 0);
        QCOMPARE(days->maximum(), 99);
        typeInto(edit(screen.get(), "tqprefix"), "ab.");
        QCOMPARE(edit(screen.get(), "tqprefix")->text(), QStringLiteral("AB."));
        // Capitals are made character by character: a full conversion would turn "ß" into "SS" and
        // lengthen the text. Here it stays as it is, and four characters remain four.
        typeInto(edit(screen.get(), "nameref"), QString::fromUtf8("éß x"));
        QCOMPARE(edit(screen.get(), "nameref")->text(), QString::fromUtf8("Éß X"));
        typeInto(edit(screen.get(), "name"), "mixed Case");
        QCOMPARE(edit(screen.get(), "name")->text(), QStringLiteral("mixed Case"));
    }

    void editChangesTheEnteredFieldsOnly() {
        fillRegister();
        auto screen = openList();
        w->ui.onScreen("EDITCOMP", [&](QDialog &d) {
            [&] {
                QCOMPARE(d.windowTitle(), QStringLiteral("Modifying Company Details"));
                QCOMPARE(edit(&d, "nameref")->text(), QStringLiteral("ACME"));
                // The reference is the key of the record and cannot be edited here; it is changed
                // through a dialog of its own.
                QVERIFY(!edit(&d, "nameref")->isEnabled());
                QCOMPARE(edit(&d, "name")->text(), QStringLiteral("Acme Ltd"));
                QCOMPARE(edit(&d, "desc")->text(), QStringLiteral("Steel"));
                QCOMPARE(d.focusWidget(), edit(&d, "name"));
                QVERIFY(!button(&d, "selfButton"));
            }();
            // The box already holds the stored name and typing would add to it, so it is emptied
            // first. The telephone box needs no clearing, as ACME has no number there.
            edit(&d, "name")->clear();
            typeInto(edit(&d, "name"), "Acme Holdings");
            typeInto(edit(&d, "tfno"), "0200");
            child<QSpinBox>(&d, "tqretnd")->setValue(15);
            press(button(&d, "saveButton"));
            return 0;
        });
        press(button(screen.get(), "editButton"));
        QCOMPARE(w->ui.screensOpened.last(), QStringLiteral("EDITCOMP"));
        const Record stored = *Companies::find(*db, "ACME");
        QCOMPARE(stored.trimmed("NAME"), QStringLiteral("Acme Holdings"));
        QCOMPARE(stored.trimmed("TFNO"), QStringLiteral("0200"));
        QCOMPARE(stored.number("TQRETND"), 15);
        // These two were not entered in the dialog. Saving must write the entered fields without
        // blanking the rest of the record.
        QCOMPARE(stored.trimmed("TFNO2"), QStringLiteral("kept"));
        QCOMPARE(stored.trimmed("MOBNO"), QStringLiteral("07"));
        // Both the grid and the detail boxes show the new name without the list being reopened.
        QCOMPARE(column(screen->list(), 1).first(), QStringLiteral("Acme Holdings"));
        QCOMPARE(screen->detail("NAME")->text().trimmed(), QStringLiteral("Acme Holdings"));
    }

    // The record disappears while its dialog is open. Saving must report that and must not insert
    // the company again.
    void editOfAVanishedCompanyWritesNothing() {
        fillRegister();
        auto screen = openList();
        w->ui.expect("Company Ref. Does Not Exist", Ui::Answer::Ok, "Error");
        w->ui.onScreen("EDITCOMP", [&](QDialog &d) {
            Companies::remove(*db, "ACME"); // another workstation deletes it meanwhile
            typeInto(edit(&d, "name"), " again");
            press(button(&d, "saveButton"));
            [&] { QVERIFY(d.isVisible()); }();
            press(child<QToolButton>(&d, "closeButton"));
            return 0;
        });
        press(button(screen.get(), "editButton"));
        QVERIFY(!Companies::exists(*db, "ACME"));
        // The list is read again after the dialog closes, even though nothing was saved, so the
        // deleted company is gone from it.
        QCOMPARE(screen->list()->rowCount(), 3);
    }

    // The dialog opens even with nothing selected; the blank reference is only refused on saving,
    // and the dialog then has to be closed by hand.
    void editOfAnEmptyListRefusesTheBlankReference() {
        auto screen = openList();
        w->ui.expect("Company Ref. Must Be Entered", Ui::Answer::Ok, "Error");
        w->ui.onScreen("EDITCOMP", [&](QDialog &d) {
            press(button(&d, "saveButton"));
            press(child<QToolButton>(&d, "closeButton"));
            return 0;
        });
        press(button(screen.get(), "editButton"));
        QCOMPARE(Tables::count(*db, Schema::table("POPNM")), 0);
    }
};

// Runs the private slots as tests, with init() and cleanup() around each one and once per row
// where a slot has a _data partner. The moc file is included after it because the Q_OBJECT class
// is defined in this source file.
QTEST_MAIN(TestCompanyScreens)
#include "tst_companyscreens.moc"
