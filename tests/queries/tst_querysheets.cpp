/*
 * Drives the register screen through its named widgets and compares what it shows with what the
 * database holds. Each test starts from four sheets and three recipients, opens the screen, and
 * clicks, types or moves the focus as a user would. Messages and child screens are scripted: a
 * test queues the expected message or a handler before the click that brings it up, and cleanup
 * fails if a queued message never appeared. Another workstation is played by a second AppContext
 * or database connection on the same data, used behind the screen's back. Widgets are found by
 * object name, so renaming one on the screen breaks these tests.
 */
#include "base/errors.h"
#include "core/queries/sheetlistmodel.h"
#include "core/queries/sheetsave.h"
#include "registerfixture.h"
#include "storage/memotext.h"
#include "storage/projectdatabase.h"
#include "ui/queries/querysheetsscreen.h"
#include "ui/queries/raisequeryscreen.h"
#include "ui/widgets/datefield.h"
#include "ui/widgets/fieldedit.h"
#include "ui/widgets/recordgrid.h"
#include "ui/widgets/referencecombobox.h"
#include "uiworkplace.h"
#include "widgetsteps.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using QuerySheets::SheetKey;

// The register screen TQSHEETS: the list, the detail area with the labels of the sheet's type,
// the two modes, the due-back date, Save, Abandon, Delete, the moves, the jumps and a new sheet.
class TestQuerySheets : public QObject {
    Q_OBJECT

private:
    // Built anew for each test and each data row. The screens from open() are locals, so they are
    // destroyed before cleanup releases it.
    std::unique_ptr<RegisterFixture> f;

    // The four sheets of init in list order, rows 0 to 3: originator first, then type, then
    // number. Tests that address the list by row rely on this order, and a test that adds a sheet
    // has to count again.
    const SheetKey rfi1 = RegisterFixture::key("ABC", "RFI", "00001");
    const SheetKey tq1 = RegisterFixture::key("ABC", "TQ", "00001");
    const SheetKey tq2 = RegisterFixture::key("ABC", "TQ", "00002");
    const SheetKey xyz1 = RegisterFixture::key("XYZ", "TQ", "00001");

    // Showing the screen loads the list and makes the first sheet current, rfi1 with the sheets of
    // init. Tests that check the focus must also call activate.
    std::unique_ptr<QuerySheetsScreen> open() {
        auto screen = std::make_unique<QuerySheetsScreen>(*f->w->context);
        screen->show();
        return screen;
    }

    // A missing widget ends the whole run with its name. Returning null would only move the crash
    // to the caller, which uses the pointer at once.
    template <class T> static T *w(QWidget *screen, const char *name) {
        T *found = screen->findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no widget %s", name);
        return found;
    }
    static QPushButton *button(QWidget *screen, const char *name) {
        return w<QPushButton>(screen, name);
    }
    // Adds the common ending, so dateRecd finds dateRecdField. The joined name is a temporary that
    // lives until the call has returned, which is long enough for the lookup.
    static DateField *date(QWidget *screen, const char *name) {
        return w<DateField>(screen, (QByteArray(name) + "Field").constData());
    }
    // The cast holds only while the view shows the SheetListModel directly. A sorting or filtering
    // model in between would break it, and the rows of view and model would no longer agree.
    static SheetListModel *model(QWidget *screen) {
        return static_cast<SheetListModel *>(w<QTableView>(screen, "sheetList")->model());
    }
    // Returns the text as the list shows it, padding included: an originator comes back as eight
    // characters, not three.
    static QString cell(QWidget *screen, int row, int column) {
        return model(screen)->index(row, column).data().toString();
    }

private slots:
    // ABC has 7 response days and XYZ has 0, which counts as not set. rfi1 is the sheet with
    // dates, a text and an MCI No, the others are nearly empty.
    void init() {
        f = std::make_unique<RegisterFixture>(std::make_unique<UiWorkplace>());
        f->addCompany("ABC", "AB", 7);
        f->addCompany("XYZ", "", 0);
        f->addType("RFI");
        f->addType("TQ");
        f->addSheet("ABC", "RFI", "00001",
                    {{"DATERECD", QDate(2024, 3, 4)},
                     {"RETNDATE", QDate(2024, 3, 11)},
                     {"DETAILS", encodeText("First line\nsecond \"quoted\" line")},
                     {"MCINO", "MCI-1"}});
        // The one sheet that starts out dealt with.
        f->addSheet("ABC", "TQ", "00001", {{"DEALTWITH", true}});
        f->addSheet("ABC", "TQ", "00002");
        f->addSheet("XYZ", "TQ", "00001");
        // Three recipient rows: two for tq1 and one for tq2. The deletion tests count on these
        // numbers.
        f->addRecipient(tq1, "A", "XYZ");
        f->addRecipient(tq1, " ", "XYZ");
        f->addRecipient(tq2, "A", "XYZ");
    }
    // A queued message that did not come up fails the test here. The check has to come before the
    // reset, which takes the scripted messages away.
    void cleanup() {
        QVERIFY2(f->w->ui.allMessagesShown(), qPrintable(f->w->ui.pendingMessages().join(" | ")));
        f.reset();
    }

    // With no types at all the screen must report it and close by itself, which its caller sees as
    // a rejected dialog.
    void withoutTypesTheScreenCloses() {
        f->db().exec("DELETE FROM POPTQTYP");
        f->w->ui.expect("You Must Define some TQ Types before you can continue", Ui::Answer::Ok,
                        "Error");
        bool closed = false;
        // The handler takes the user's place while the screen is open. It closes nothing and just
        // waits for the screen to vanish, so closed becomes true only if the screen does it alone.
        f->w->ui.onScreen("TQSHEETS", [&](QDialog &screen) {
            closed = QTest::qWaitFor([&] { return !screen.isVisible(); });
            return 0;
        });
        QCOMPARE(f->w->ui.openScreen("TQSHEETS", {}), int(QDialog::Rejected));
        QVERIFY(closed);
    }

    void listShowsEverySheetInKeyOrder() {
        // Neither this originator nor this type is registered, yet the sheet must be listed. It
        // sorts between ABC and XYZ, which moves xyz1 from row 3 to row 4.
        f->addSheet("NOBODY", "ZZ", "00003");
        auto s = open();
        SheetListModel *m = model(s.get());
        QCOMPARE(m->rowCount(), 5);
        QCOMPARE(m->columnCount(), 4);
        QStringList headings;
        for (int c = 0; c < 4; ++c)
            headings << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // The last column carries the tick and has an empty heading.
        QCOMPARE(headings, QStringList({"Originator", "Type", "Query No", ""}));
        QCOMPARE(cell(s.get(), 0, 0), QStringLiteral("ABC     "));
        QCOMPARE(cell(s.get(), 0, 1), QStringLiteral("RFI"));
        // The prefix and the stored number with their padding: three characters and eight.
        QCOMPARE(cell(s.get(), 0, 2), QStringLiteral("AB 00001   "));
        QCOMPARE(cell(s.get(), 1, 1), QStringLiteral("TQ "));
        // No prefix, and an originator that is no company: three blanks before the number.
        QCOMPARE(cell(s.get(), 4, 2), QStringLiteral("   00001   "));
        QCOMPARE(cell(s.get(), 3, 0), QStringLiteral("NOBODY  "));
        QCOMPARE(cell(s.get(), 3, 2), QStringLiteral("   00003   "));
        // The sheet that is dealt with is ticked and its text cells are shaded.
        const QColor grey(192, 192, 192);
        // Row 1 is tq1, which is dealt with, and row 2 is tq2, which is not. The tick column is
        // left out, because the shading is promised for the text cells.
        for (int c = 0; c < 3; ++c) {
            QCOMPARE(m->index(1, c).data(Qt::BackgroundRole).value<QBrush>().color(), grey);
            QCOMPARE(m->index(2, c).data(Qt::BackgroundRole).value<QBrush>().color(),
                     QColor(Qt::white));
        }
        QCOMPARE(m->index(1, 3).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(m->index(2, 3).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // The first sheet is current.
        QCOMPARE(s->currentSheet(), rfi1);
        // The detail area shows the number as stored, without the prefix that the list puts in
        // front.
        QCOMPARE(w<QLineEdit>(s.get(), "numberBox")->text(), QStringLiteral("00001   "));
        QCOMPARE(w<QLineEdit>(s.get(), "typeBox")->text().trimmed(), QStringLiteral("Type RFI"));
    }

    // Ticks in the list go straight to the database, without edit mode or Save.
    void theTickIsStoredAtOnce() {
        auto s = open();
        SheetListModel *m = model(s.get());
        // The same call the view makes when the box is clicked. The row's shade has to follow the
        // new value without a reload by the test.
        QVERIFY(m->setData(m->index(2, 3), Qt::Checked, Qt::CheckStateRole));
        QVERIFY(f->sheet(tq2).flag("DEALTWITH"));
        QCOMPARE(m->index(2, 0).data(Qt::BackgroundRole).value<QBrush>().color(),
                 QColor(192, 192, 192));
        QVERIFY(m->setData(m->index(1, 3), Qt::Unchecked, Qt::CheckStateRole));
        QVERIFY(!f->sheet(tq1).flag("DEALTWITH"));
        // The recipients keep their own flags.
        QCOMPARE(f->count("POPTQACT", "WHERE DEALTWITH = 1"), qint64(0));

        // Space in the list ticks the current sheet.
        auto *list = w<QTableView>(s.get(), "sheetList");
        // Moving the list's current row also changes the current sheet, and that is the one the
        // space bar acts on.
        list->setCurrentIndex(m->index(3, 0));
        QCOMPARE(s->currentSheet(), xyz1);
        QTest::keyClick(list, Qt::Key_Space);
        QVERIFY(f->sheet(xyz1).flag("DEALTWITH"));

        // A sheet deleted meanwhile stores nothing; the list and the current sheet follow.
        QuerySheets::remove(f->db(), xyz1);
        // The row is still in the model when the tick is set. The update finds no sheet, so
        // setData returns false and the list is read again.
        QVERIFY(!m->setData(m->index(3, 3), Qt::Unchecked, Qt::CheckStateRole));
        QCOMPARE(m->rowCount(), 3);
        // The row that was current no longer exists. The sheet before it takes over, here tq2 in
        // row 2.
        QCOMPARE(s->currentSheet(), tq2);
        QCOMPARE(list->currentIndex().row(), 2);
    }

    // One row for each widget, with its state in view mode and then in edit mode. Where a widget
    // is not shown, its enabled value is not compared, so that entry has no effect.
    void modes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("viewShown");
        QTest::addColumn<bool>("viewEnabled");
        QTest::addColumn<bool>("editShown");
        QTest::addColumn<bool>("editEnabled");
        const struct {
            const char *name;
            bool viewShown, viewEnabled, editShown, editEnabled;
        } rows[] = {
            {"dateRecdField", true, false, true, true},
            {"returnDateField", true, false, true, true},
            {"mcinoField", true, false, true, true},
            {"saveButton", false, true, true, true},
            {"abandonButton", false, true, true, true},
            {"editButton", true, true, false, true},
            {"addSheetButton", true, true, false, true},
            {"deleteButton", true, true, false, true},
            {"financialButton", true, true, false, true},
            {"jumpTypeButton", true, true, false, true},
            {"jumpOriginatorButton", true, true, false, true},
            {"findButton", true, true, true, false},
            {"goFirstButton", true, true, true, false},
            {"goLastButton", true, true, true, false},
            {"sheetList", true, true, true, false},
            {"actioneeGrid", true, true, true, false},
            {"furtherGrid", true, true, true, false},
            {"actioneeAddButton", true, true, true, false},
            {"furtherDeleteButton", true, true, true, false},
            {"actioneeCommentsButton", true, true, true, false},
            {"closeButton", true, true, true, true},
        };
        // The row carries the widget's object name, so a failure names the widget directly.
        for (const auto &r : rows)
            QTest::newRow(r.name) << QString::fromLatin1(r.name) << r.viewShown << r.viewEnabled
                                  << r.editShown << r.editEnabled;
    }
    // Checks one widget before and after the change to edit mode on the same screen, so a state
    // left over from the first mode would show in the second.
    void modes() {
        QFETCH(QString, name);
        QFETCH(bool, viewShown);
        QFETCH(bool, viewEnabled);
        QFETCH(bool, editShown);
        QFETCH(bool, editEnabled);
        auto s = open();
        QWidget *widget = s->findChild<QWidget *>(name);
        QVERIFY(widget);
        QVERIFY(!s->isEditing());
        // isHidden reports the widget's own state. isVisible would also be false for a widget
        // whose parent is not on display, such as one on a tab page that is not in front.
        QCOMPARE(!widget->isHidden(), viewShown);
        if (viewShown)
            QCOMPARE(widget->isEnabled(), viewEnabled);
        // The two long texts switch between read-only and writable instead of enabled and
        // disabled, so they are checked here and not by the table.
        QVERIFY(w<QPlainTextEdit>(s.get(), "detailsEdit")->isReadOnly());

        button(s.get(), "editButton")->click();
        QVERIFY(s->isEditing());
        QCOMPARE(!widget->isHidden(), editShown);
        if (editShown)
            QCOMPARE(widget->isEnabled(), editEnabled);
        QVERIFY(!w<QPlainTextEdit>(s.get(), "detailsEdit")->isReadOnly());
        QVERIFY(!w<QPlainTextEdit>(s.get(), "furtherEdit")->isReadOnly());
    }

    // With this user id the screen offers reading only. The test tries each change by its button,
    // by the model and by calling the action itself.
    void viewOnlyRights() {
        f->w->sv.userid = "U";
        auto s = open();
        // The buttons that change the sheet disappear, while the recipient buttons below stay in
        // place disabled.
        for (const char *name : {"editButton", "addSheetButton", "deleteButton"})
            QVERIFY2(!button(s.get(), name)->isVisible(), name);
        for (const char *name : {"actioneeAddButton", "actioneeDeleteButton", "furtherAddButton",
                                 "furtherDeleteButton"})
            QVERIFY2(!button(s.get(), name)->isEnabled(), name);
        QVERIFY(button(s.get(), "actioneeCommentsButton")->isEnabled());
        QVERIFY(button(s.get(), "financialButton")->isVisible());
        QVERIFY(!w<RecordGrid>(s.get(), "actioneeGrid")->isTickEditable());
        // The tick is refused twice over: the missing flag keeps the view from offering it, and
        // setData turns down a direct call.
        SheetListModel *m = model(s.get());
        QVERIFY(!(m->flags(m->index(2, 3)) & Qt::ItemIsUserCheckable));
        QVERIFY(!m->setData(m->index(2, 3), Qt::Checked, Qt::CheckStateRole));
        QVERIFY(!f->sheet(tq2).flag("DEALTWITH"));
        // The actions themselves refuse too.
        s->edit();
        QVERIFY(!s->isEditing());
        // Called directly, since the buttons are hidden. No message and no child screen is queued,
        // so both calls must end before they ask for anything, and the four sheets remain.
        s->deleteSheet();
        s->addNewSheet();
        QCOMPARE(f->count("POPTQ"), qint64(4));
    }

    // A type can leave out labels, and the screen adapts. Each row names the field without a
    // label, the widgets that must vanish, a label that goes blank while its box stays, and the
    // tab page that is disabled, with -1 for none.
    void labelsOfTheType_data() {
        QTest::addColumn<QString>("empty");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QString>("blankLabel");
        QTest::addColumn<int>("disabledPage");
        QTest::newRow("none") << "" << QStringList() << "" << -1;
        // Originator and number are parts of the key. Without a label the text goes blank, but
        // nothing is hidden.
        QTest::newRow("MADEBY") << "MADEBY" << QStringList() << "originatorLabel" << -1;
        QTest::newRow("QUERYNO") << "QUERYNO" << QStringList() << "numberLabel" << -1;
        // The arrow and the days figure span the date received and the due-back date, so they go
        // when either of the two has no label. RETNDATE below hides them as well.
        QTest::newRow("DATERECD") << "DATERECD"
                                  << QStringList{"dateRecdLabel", "dateRecdField", "daysArrow",
                                                 "daysFigure"}
                                  << "" << -1;
        QTest::newRow("ISSUDATE") << "ISSUDATE" << QStringList{"issuDateLabel", "issuDateField"}
                                  << "" << -1;
        QTest::newRow("RETNDATE") << "RETNDATE"
                                  << QStringList{"retnDateLabel", "retnDateField", "daysArrow",
                                                 "daysFigure"}
                                  << "" << -1;
        QTest::newRow("RETEDATE") << "RETEDATE" << QStringList{"reteDateLabel", "reteDateField"}
                                  << "" << -1;
        QTest::newRow("RETURNDATE")
            << "RETURNDATE" << QStringList{"returnDateLabel", "returnDateField"} << "" << -1;
        QTest::newRow("MCINO") << "MCINO" << QStringList{"mcinoLabel", "mcinoField"} << "" << -1;
        // The two long texts have tab pages, 0 for the details and 1 for the further text. A page
        // without a label is disabled, not hidden.
        QTest::newRow("DETAILS") << "DETAILS" << QStringList() << "" << 0;
        QTest::newRow("FURTHER") << "FURTHER" << QStringList() << "" << 1;
        // Each recipient list disappears together with its heading and its three buttons. ACTIONBY
        // does the same for the second list.
        QTest::newRow("ACTION") << "ACTION"
                                << QStringList{"actioneeLabel", "actioneeGrid", "actioneeAddButton",
                                               "actioneeDeleteButton", "actioneeCommentsButton"}
                                << "" << -1;
        QTest::newRow("ACTIONBY") << "ACTIONBY"
                                  << QStringList{"furtherLabel", "furtherGrid", "furtherAddButton",
                                                 "furtherDeleteButton", "furtherCommentsButton"}
                                  << "" << -1;
    }
    // Shows the type with the missing label first and a fully labelled one afterwards, which
    // catches widgets that are hidden and not brought back.
    void labelsOfTheType() {
        QFETCH(QString, empty);
        QFETCH(QStringList, hidden);
        QFETCH(QString, blankLabel);
        QFETCH(int, disabledPage);
        // The second argument lists the fields to leave without a label. The rest get a text such
        // as Label DATERECD.
        f->addType("SI", empty.isEmpty() ? QStringList() : QStringList{empty});
        const SheetKey si = RegisterFixture::key("ABC", "SI", "00001");
        f->addSheet("ABC", "SI", "00001");
        auto s = open();
        // Checked in every row, whichever field is empty, so that a widget hidden by mistake is
        // noticed too. A name that is also in the hidden list is merely checked twice.
        const QStringList watched{"originatorLabel",   "numberLabel",     "dateRecdLabel",
                                  "dateRecdField",     "issuDateField",   "retnDateField",
                                  "reteDateField",     "returnDateField", "mcinoField",
                                  "daysArrow",         "daysFigure",      "actioneeGrid",
                                  "actioneeAddButton", "furtherGrid",     "furtherCommentsButton"};
        s->showSheetOf(si);
        QCOMPARE(s->currentSheet(), si);
        for (const QString &name : watched + hidden)
            QCOMPARE(!s->findChild<QWidget *>(name)->isHidden(), !hidden.contains(name));
        auto *pages = w<QTabWidget>(s.get(), "pages");
        for (int page = 0; page < 2; ++page)
            QCOMPARE(pages->isTabEnabled(page), page != disabledPage);
        // Skipped for the two rows that disable a page.
        if (disabledPage < 0)
            QCOMPARE(pages->tabText(1), QStringLiteral("Label FURTHER"));
        // The text of a label is emptied even when the label itself is hidden.
        QCOMPARE(w<QLabel>(s.get(), "dateRecdLabel")->text(),
                 empty == u"DATERECD" ? QString() : QStringLiteral("Label DATERECD"));
        QCOMPARE(w<QLabel>(s.get(), "originatorLabel")->text(),
                 empty == u"MADEBY" ? QString() : QStringLiteral("Label MADEBY"));
        if (!blankLabel.isEmpty())
            QVERIFY(w<QLabel>(s.get(), blankLabel.toLatin1().constData())->text().isEmpty());
        // Another sheet of a type with every label shows everything again.
        s->showSheetOf(tq2);
        // tq2 belongs to a type with every label, so whatever the first sheet took away must be
        // back.
        for (const QString &name : watched + hidden)
            QVERIFY2(!s->findChild<QWidget *>(name)->isHidden(), qPrintable(name));
        QVERIFY(pages->isTabEnabled(0) && pages->isTabEnabled(1));
    }

    // A sheet may carry a type that is no longer defined. It has no labels at all, so the labelled
    // fields and the details page go, while the key stays readable.
    void unknownTypeHidesItsFields() {
        f->addSheet("ABC", "ZZZ", "00001");
        auto s = open();
        s->showSheetOf(RegisterFixture::key("ABC", "ZZZ", "00001"));
        QVERIFY(w<QLineEdit>(s.get(), "typeBox")->text().trimmed().isEmpty());
        QVERIFY(!date(s.get(), "dateRecd")->isVisible());
        QVERIFY(!w<QTabWidget>(s.get(), "pages")->isTabEnabled(0));
        QCOMPARE(w<QLineEdit>(s.get(), "originatorBox")->text(), QStringLiteral("ABC     "));
    }

    // Covers the figure between the two dates and the plain display of a stored sheet.
    void daysFigureAndDetail() {
        f->addHoliday(QDate(2024, 3, 6));
        auto s = open();
        QCOMPARE(s->currentSheet(), rfi1);
        // Monday to the next Monday with a holiday on the Wednesday: four working days.
        QCOMPARE(w<QLabel>(s.get(), "daysFigure")->text(), QStringLiteral("4\nDays"));
        QCOMPARE(date(s.get(), "dateRecd")->date(), QDate(2024, 3, 4));
        QCOMPARE(w<QLineEdit>(s.get(), "mcinoField")->text().trimmed(), QStringLiteral("MCI-1"));
        // The editor shows the decoded text with a line break at the end that the stored text did
        // not have.
        QCOMPARE(w<QPlainTextEdit>(s.get(), "detailsEdit")->toPlainText(),
                 QStringLiteral("First line\nsecond \"quoted\" line\n"));
        // An empty date counts 0.
        w<QTableView>(s.get(), "sheetList")->setCurrentIndex(model(s.get())->index(1, 0));
        QCOMPARE(s->currentSheet(), tq1);
        QCOMPARE(w<QLabel>(s.get(), "daysFigure")->text(), QStringLiteral("0\nDays"));
        // Type and originator appear in the button with their padding, three and eight characters
        // wide.
        QCOMPARE(w<QPushButton>(s.get(), "jumpTypeButton")->text(),
                 QStringLiteral("Jump to Last [TQ ] for [ABC     ]"));
        QCOMPARE(w<QPushButton>(s.get(), "jumpOriginatorButton")->text(),
                 QStringLiteral("Jump to Last TQ's for [ABC     ]"));
    }

    // The expected dates follow from counting working days after the first date. ABC has 7 days of
    // its own, and the others fall back on the 5 of the project.
    void dueBackDefault_data() {
        QTest::addColumn<QString>("originator");
        QTest::addColumn<bool>("holiday");
        QTest::addColumn<QDate>("expected");
        // Issued on Friday 1 March 2024; the project allows 5 working days.
        QTest::newRow("company days") << "ABC" << false << QDate(2024, 3, 12);
        // Seven working days after the 1st are 4 to 8, 11 and 12 March. With Wednesday the 6th
        // off, the last one moves to the 13th.
        QTest::newRow("company days over a holiday") << "ABC" << true << QDate(2024, 3, 13);
        // XYZ has 0 days, which must not put the due date on the first date. The project's 5 give
        // 4 to 8 March.
        QTest::newRow("company without days") << "XYZ" << false << QDate(2024, 3, 8);
        QTest::newRow("project days over a holiday") << "XYZ" << true << QDate(2024, 3, 11);
        // No company record to read days from, so the project's 5 apply as they do for XYZ.
        QTest::newRow("originator that is no company") << "NOBODY" << false << QDate(2024, 3, 8);
    }
    void dueBackDefault() {
        QFETCH(QString, originator);
        QFETCH(bool, holiday);
        QFETCH(QDate, expected);
        // Set before the screen is opened, so that the screen cannot have read an older value.
        f->w->sv.tqndays = 5;
        if (holiday)
            f->addHoliday(QDate(2024, 3, 6));
        const SheetKey key = RegisterFixture::key(originator, "RFI", "00009");
        f->addSheet(originator, "RFI", "00009");
        auto s = open();
        // The date is computed when the first field is left, and that takes real focus changes,
        // which need an active window.
        QVERIFY(activate(*s));
        s->showSheetOf(key);
        button(s.get(), "editButton")->click();
        DateField *first = date(s.get(), "dateRecd");
        QVERIFY(first->hasFocus());
        first->setDate(QDate(2024, 3, 1));
        // Moving on to the MCI No is what sets off the computation. Setting the date alone does
        // not fill the due-back date that is read next.
        QVERIFY(leave(first, w<QLineEdit>(s.get(), "mcinoField")));
        QCOMPARE(date(s.get(), "retnDate")->date(), expected);
        // A filled due-back date is never recomputed.
        first->setDate(QDate(2024, 4, 1));
        QVERIFY(leave(first, w<QLineEdit>(s.get(), "mcinoField")));
        // The first date is now a month later, but the due-back date was already filled and stays
        // as it was.
        QCOMPARE(date(s.get(), "retnDate")->date(), expected);
    }

    // The default does not depend on the due-back field being shown, and it needs a first date to
    // count from.
    void dueBackDefaultEdges() {
        // Hidden due-back date: still computed and stored. An empty first date leaves it empty.
        f->addType("SI", {"RETNDATE"});
        const SheetKey key = RegisterFixture::key("ABC", "SI", "00001");
        // The details are filled because this type labels them, and Save would refuse the sheet
        // without a text.
        f->addSheet("ABC", "SI", "00001", {{"DETAILS", encodeText("x")}});
        auto s = open();
        QVERIFY(activate(*s));
        s->showSheetOf(key);
        QVERIFY(!w<QLabel>(s.get(), "daysFigure")->isVisible());
        button(s.get(), "editButton")->click();
        DateField *first = date(s.get(), "dateRecd");
        first->setDate(QDate());
        QVERIFY(leave(first, w<QLineEdit>(s.get(), "mcinoField")));
        // Leaving the first date while it is empty gives nothing to count from. The field stays
        // empty and so is still open to the default once a date is there.
        QVERIFY(date(s.get(), "retnDate")->date().isNull());
        first->setDate(QDate(2024, 3, 1));
        QVERIFY(leave(first, w<QLineEdit>(s.get(), "mcinoField")));
        // ABC allows 7 working days: the company is offered 7 back, which it has already.
        button(s.get(), "saveButton")->click();
        // No message is queued, because the computed date lies exactly ABC's own 7 working days
        // away and there is nothing new to offer.
        QVERIFY(!s->isEditing());
        QCOMPARE(f->sheet(key).date("RETNDATE"), QDate(2024, 3, 12));
        // In view mode leaving the first date does nothing.
        QVERIFY(!first->isEnabled());
    }

    // One save with awkward values in the fields: accents, both kinds of quotes, tabs, percent
    // signs, an empty date and a due date before the first.
    void saveStoresWhatWasTyped() {
        auto s = open();
        QVERIFY(activate(*s));
        s->showSheetOf(tq2);
        button(s.get(), "editButton")->click();
        // Percent signs and quotes could be confused with an encoding or with SQL, so the text
        // holds them in several combinations, among them %/X%.
        const QString details =
            QStringLiteral("Ünïcödé \"quotes\" and 'apostrophes'\t100% sure %/X% 50%\n"
                           "second line");
        const QString further = QStringLiteral("Further\r\naction");
        w<QPlainTextEdit>(s.get(), "detailsEdit")->setPlainText(details);
        w<QPlainTextEdit>(s.get(), "furtherEdit")->setPlainText(further);
        date(s.get(), "dateRecd")->setDate(QDate(2024, 3, 4));
        date(s.get(), "issuDate")->setDate(QDate(2024, 3, 5));
        date(s.get(), "retnDate")->setDate(QDate(2024, 3, 1)); // before the first: as typed
        date(s.get(), "reteDate")->setDate(QDate());
        date(s.get(), "returnDate")->setDate(QDate(2024, 4, 2));
        w<QLineEdit>(s.get(), "mcinoField")->setText("REF 'A' \"B\"");
        // Friday 1 to Monday 4 March is one working day, not ABC's seven.
        f->w->ui.expect("Save No. of days back to ABC     ", Ui::Answer::No, "Save");
        button(s.get(), "saveButton")->click();
        QVERIFY(!s->isEditing());
        const Record stored = f->sheet(tq2);
        const QString storedDetails = stored.text("DETAILS");
        // The stored form has neither line breaks nor quotes in it. Whatever reads the column has
        // to decode it with uncodeText.
        for (QChar c : {QChar(u'\r'), QChar(u'\n'), QChar(u'"'), QChar(u'\'')})
            QVERIFY(!storedDetails.contains(c));
        // Saving trims the text first, so the comparison is made with the trimmed form and not
        // with the raw input.
        QCOMPARE(uncodeText(storedDetails), memoTrim(details));
        QCOMPARE(uncodeText(stored.text("FURTHER")), QStringLiteral("Further\r\naction\r\n"));
        QCOMPARE(stored.date("RETNDATE"), QDate(2024, 3, 1));
        QVERIFY(stored.date("RETEDATE").isNull());
        QCOMPARE(stored.date("RETURNDATE"), QDate(2024, 4, 2));
        QCOMPARE(stored.trimmed("MCINO"), QStringLiteral("REF 'A' \"B\""));
        // The answer was No, so the company keeps its 7 days although the sheet was stored.
        QCOMPARE(*QuerySheets::companyResponseDays(f->db(), "ABC"), 7);
        // Shown again exactly as typed.
        QCOMPARE(w<QPlainTextEdit>(s.get(), "detailsEdit")->toPlainText(), details + "\n");
        // The due date lies before the first date, and the figure still counts upwards: one
        // working day, not minus one.
        QCOMPARE(w<QLabel>(s.get(), "daysFigure")->text(), QStringLiteral("1\nDays"));
        // The focused date field becomes disabled after the save, so the focus needs a new place.
        QVERIFY(w<QPushButton>(s.get(), "actioneeAddButton")->hasFocus());
    }

    // The field is padded when stored and bare when shown. The test types at its start, at its end
    // and past its limit.
    void mciNoTakesTyping() {
        auto s = open();
        QVERIFY(activate(*s));
        s->showSheetOf(rfi1);
        button(s.get(), "editButton")->click();
        auto *mcino = w<FieldEdit>(s.get(), "mcinoField");
        // Shown without its padding, from its start, and typed over.
        QCOMPARE(mcino->text(), QStringLiteral("MCI-1"));
        QCOMPARE(mcino->cursorPosition(), 0);
        // With the cursor at 0 the N replaces the M. Inserting would have given NMCI-1.
        QTest::keyClicks(mcino, "N");
        QCOMPARE(mcino->text(), QStringLiteral("NCI-1"));
        // Typing on at the end up to the field's 15 characters; the rest is refused aloud.
        mcino->end(false);
        QTest::keyClicks(mcino, "/2024-0304xy");
        // NCI-1 has five characters and the next ten, /2024-0304, fill the field to 15. The x and
        // y no longer fit.
        QCOMPARE(mcino->text(), QStringLiteral("NCI-1/2024-0304"));
        QCOMPARE(s->messageLine()->text(), FieldEdit::fullText(15));
        // The screen has to leave edit mode first, since showSheetOf is ignored while a sheet is
        // being edited.
        button(s.get(), "abandonButton")->click();

        // A sheet without an MCI No takes one and stores it.
        s->showSheetOf(tq2);
        button(s.get(), "editButton")->click();
        QVERIFY(mcino->text().isEmpty());
        mcino->setFocus();
        QTest::keyClicks(mcino, "M-101");
        // TQ labels the details, so the save below needs some text in them.
        w<QPlainTextEdit>(s.get(), "detailsEdit")->setPlainText("text");
        button(s.get(), "saveButton")->click();
        QVERIFY(!s->isEditing());
        // Stored at the full width of 15: five characters and ten blanks.
        QCOMPARE(f->sheet(tq2).text("MCINO"), QStringLiteral("M-101          "));
        QCOMPARE(mcino->text(), QStringLiteral("M-101"));
    }

    // On saving, the screen can offer the working days between the two dates as the company's new
    // response time. The rows cover when it asks and what the company has afterwards.
    void saveOffersTheResponseTime_data() {
        QTest::addColumn<QString>("originator");
        QTest::addColumn<QDate>("due");
        QTest::addColumn<int>("asked"); // -1 not asked, 0 answered No, 1 answered Yes
        QTest::addColumn<int>("companyDays");
        // From Monday 4 March 2024.
        QTest::newRow("12 days, yes") << "ABC" << QDate(2024, 3, 20) << 1 << 12;
        // Working days after 4 March up to the 20th: four in the first week, five in the second
        // and three in the third, 12 together. Answering No leaves the 7.
        QTest::newRow("12 days, no") << "ABC" << QDate(2024, 3, 20) << 0 << 7;
        // The 13th is seven working days away, which is what ABC already has, so nothing is asked.
        QTest::newRow("the company's own") << "ABC" << QDate(2024, 3, 13) << -1 << 7;
        // A due date on the first date itself counts 0 days, which would amount to no response
        // time, and is not offered.
        QTest::newRow("0 days") << "ABC" << QDate(2024, 3, 4) << -1 << 7;
        QTest::newRow("no due date") << "ABC" << QDate() << -1 << 7;
        QTest::newRow("over 99 days") << "ABC" << QDate(2024, 12, 31) << -1 << 7;
        // 5 and 6 March make 2 days. XYZ had none set, so any figure in range is new to it.
        QTest::newRow("company without days") << "XYZ" << QDate(2024, 3, 6) << 1 << 2;
        // There is no company to store the days with. The -1 here means that the lookup finds no
        // value.
        QTest::newRow("no such company") << "NOBODY" << QDate(2024, 3, 6) << -1 << -1;
    }
    // The sheet itself must be stored with its due date in every row. The question concerns the
    // company alone.
    void saveOffersTheResponseTime() {
        QFETCH(QString, originator);
        QFETCH(QDate, due);
        QFETCH(int, asked);
        QFETCH(int, companyDays);
        const SheetKey key = RegisterFixture::key(originator, "RFI", "00007");
        f->addSheet(originator, "RFI", "00007",
                    {{"DATERECD", QDate(2024, 3, 4)}, {"DETAILS", encodeText("text")}});
        auto s = open();
        s->showSheetOf(key);
        button(s.get(), "editButton")->click();
        date(s.get(), "retnDate")->setDate(due);
        // Queued only when the row expects the question. The name is the padded originator from
        // the key.
        if (asked >= 0)
            f->w->ui.expect(QStringLiteral("Save No. of days back to %1").arg(key.madeby),
                            asked ? Ui::Answer::Yes : Ui::Answer::No, "Save");
        button(s.get(), "saveButton")->click();
        QVERIFY(!s->isEditing());
        QCOMPARE(f->sheet(key).date("RETNDATE"), due);
        // An empty result for a missing company becomes -1, to match the table.
        QCOMPARE(QuerySheets::companyResponseDays(f->db(), originator).value_or(-1), companyDays);
        if (asked >= 0)
            QCOMPARE(f->w->ui.shown.last().icon, Ui::Icon::Warning);
    }

    void saveNeedsTheDetailsWhereTheTypeLabelsThem() {
        f->addType("SI", {"DETAILS"});
        f->addSheet("ABC", "SI", "00001");
        auto s = open();
        s->showSheetOf(tq2);
        button(s.get(), "editButton")->click();
        date(s.get(), "returnDate")->setDate(QDate(2024, 5, 1));
        // Blanks and line breaks alone count as no text.
        w<QPlainTextEdit>(s.get(), "detailsEdit")->setPlainText("   \n  \n");
        // The message names the field by the type's own label, not by a fixed word.
        f->w->ui.expect("The 'Label DETAILS' Must be Completed", Ui::Answer::Ok, "Error");
        button(s.get(), "saveButton")->click();
        // A refused save keeps the mode and what was typed, and writes none of it, not even the
        // valid date set before.
        QVERIFY(s->isEditing());
        QCOMPARE(date(s.get(), "returnDate")->date(), QDate(2024, 5, 1));
        QVERIFY(f->sheet(tq2).date("RETURNDATE").isNull());
        button(s.get(), "abandonButton")->click();

        // A type without a DETAILS label never asks for the text.
        const SheetKey si = RegisterFixture::key("ABC", "SI", "00001");
        // SI has no label for the details and its sheet has no text, so the same save now goes
        // through.
        s->showSheetOf(si);
        button(s.get(), "editButton")->click();
        date(s.get(), "returnDate")->setDate(QDate(2024, 5, 2));
        button(s.get(), "saveButton")->click();
        QVERIFY(!s->isEditing());
        QCOMPARE(f->sheet(si).date("RETURNDATE"), QDate(2024, 5, 2));
    }

    void saveRefusesATextThatIsNoDate() {
        auto s = open();
        s->showSheetOf(tq2);
        button(s.get(), "editButton")->click();
        w<QPlainTextEdit>(s.get(), "detailsEdit")->setPlainText("text");
        // Writes the text directly, as a date that February does not have. setDate could not bring
        // the field into this state.
        date(s.get(), "reteDate")->setText("31/02/2024");
        f->w->ui.expect("is not a date", Ui::Answer::Ok, "Error");
        button(s.get(), "saveButton")->click();
        QVERIFY(s->isEditing());
        // The refusal covers the whole sheet: the valid details text is not stored either.
        QVERIFY(f->sheet(tq2).text("DETAILS").isEmpty());
    }

    // Both ways of leaving edit mode without Save, checked against the database as well as the
    // screen.
    void abandonShowsTheStoredSheet() {
        auto s = open();
        QCOMPARE(s->currentSheet(), rfi1);
        button(s.get(), "editButton")->click();
        date(s.get(), "dateRecd")->setDate(QDate(2025, 1, 1));
        w<QPlainTextEdit>(s.get(), "detailsEdit")->setPlainText("changed");
        button(s.get(), "abandonButton")->click();
        QVERIFY(!s->isEditing());
        QCOMPARE(date(s.get(), "dateRecd")->date(), QDate(2024, 3, 4));
        QVERIFY(w<QPlainTextEdit>(s.get(), "detailsEdit")->toPlainText().startsWith("First line"));
        QCOMPARE(f->sheet(rfi1).date("DATERECD"), QDate(2024, 3, 4));
        // Closing in edit mode stores nothing either.
        button(s.get(), "editButton")->click();
        // Changed and then closed without Abandon. The stored MCI No must still be the old one.
        w<QLineEdit>(s.get(), "mcinoField")->setText("gone");
        s->closeButton()->click();
        QCOMPARE(f->sheet(rfi1).trimmed("MCINO"), QStringLiteral("MCI-1"));
    }

    // Answers the question first with No and then with Yes, so that the same sheet shows both
    // outcomes.
    void deleteRemovesTheSheetAndItsRecipients() {
        auto s = open();
        s->showSheetOf(tq1);
        f->w->ui.expect("Delete TQ's", Ui::Answer::No, "Delete Item");
        button(s.get(), "deleteButton")->click();
        // After No the sheets are complete, and the same sheet is still current for the second
        // attempt.
        QCOMPARE(f->count("POPTQ"), qint64(4));

        f->w->ui.expect("Delete TQ's", Ui::Answer::Yes, "Delete Item");
        button(s.get(), "deleteButton")->click();
        QVERIFY(!QuerySheets::exists(f->db(), tq1));
        // Compared by number and type. tq1 had two of the three recipients, so one is left in the
        // table.
        QCOMPARE(f->count("POPTQACT", "WHERE QUERYNO = ? AND TYPE = ?", {tq1.queryno, tq1.type}),
                 qint64(0));
        QCOMPARE(f->count("POPTQACT"), qint64(1)); // tq2's recipient stays
        QCOMPARE(model(s.get())->rowCount(), 3);
        // The sheet before it is current; deleting the first makes the new first current.
        QCOMPARE(s->currentSheet(), rfi1);
        // rfi1 is in the first row and has none before it, so the deletion must move on to the row
        // after.
        f->w->ui.expect("Delete TQ's", Ui::Answer::Yes);
        button(s.get(), "deleteButton")->click();
        QCOMPARE(s->currentSheet(), tq2);
        QCOMPARE(w<QTableView>(s.get(), "sheetList")->currentIndex().row(), 0);
    }

    void deleteIsOneTransaction() {
        // The trigger below is in SQLite's own syntax, which a server database would not accept.
        if (Workplace::testingOnServer())
            QSKIP("the failure is made by an SQLite trigger");
        // When the sheet cannot be deleted, its recipients stay too.
        f->db().exec("CREATE TRIGGER refuse BEFORE DELETE ON POPTQ BEGIN "
                     "SELECT RAISE(ABORT, 'refused'); END");
        // The trigger stops the deletion of the sheet itself. The recipients can only still be
        // complete if their deletion is undone along with it.
        QVERIFY_THROWS_EXCEPTION(TollivantError, QuerySheets::remove(f->db(), tq1));
        QCOMPARE(f->count("POPTQACT"), qint64(3));
        QVERIFY(QuerySheets::exists(f->db(), tq1));
    }

    // The extra sheet makes five rows: RFI 1 and 2, TQ 1 and 2 of ABC, then XYZ. The last RFI and
    // the last sheet of ABC are thereby different ones.
    void movesAndJumps() {
        f->addSheet("ABC", "RFI", "00002");
        auto s = open();
        button(s.get(), "goLastButton")->click();
        QCOMPARE(s->currentSheet(), xyz1);
        QCOMPARE(w<QTableView>(s.get(), "sheetList")->currentIndex().row(), 4);
        button(s.get(), "goFirstButton")->click();
        QCOMPARE(s->currentSheet(), rfi1);
        QCOMPARE(button(s.get(), "jumpTypeButton")->text(),
                 QStringLiteral("Jump to Last [RFI] for [ABC     ]"));
        // Stops at the last sheet of the same originator and type, not at the last one of the
        // originator.
        button(s.get(), "jumpTypeButton")->click();
        QCOMPARE(s->currentSheet(), RegisterFixture::key("ABC", "RFI", "00002"));
        // Goes across the types to the highest key of ABC. The sheet of XYZ comes later in the
        // list but is another originator's.
        button(s.get(), "jumpOriginatorButton")->click();
        QCOMPARE(s->currentSheet(), tq2);
        QCOMPARE(date(s.get(), "dateRecd")->date(), QDate());

        // The originator's sheets are gone (another workstation deleted them): nothing to
        // jump to, and the current sheet stays.
        f->db().exec("DELETE FROM POPTQ WHERE MADEBY = 'ABC     '");
        // The list still shows ABC's sheets, but the jump asks the database. It reports that there
        // are none and leaves the current sheet alone.
        f->w->ui.expect("Cannot Locate Any Documents ", Ui::Answer::Ok, "Error");
        button(s.get(), "jumpOriginatorButton")->click();
        QCOMPARE(s->currentSheet(), tq2);
        QCOMPARE(f->w->ui.shown.last().text, QStringLiteral("Cannot Locate Any Documents "));
    }

    void addNewSheet() {
        auto s = open();
        s->showSheetOf(tq2);
        QVERIFY(activate(*s));
        // The handler runs inside the click on Add. If the proposals are wrong it returns without
        // pressing Ok, so no sheet is made and the check after the click fails.
        f->w->ui.onScreen("TQORIGIN", [](QDialog &d) {
            auto *type = d.findChild<ReferenceComboBox *>("typeBox");
            auto *originator = d.findChild<ReferenceComboBox *>("originatorBox");
            auto *number = d.findChild<QLineEdit *>("numberBox");
            // The current sheet's type and originator are proposed, with an empty number.
            if (type->currentReference() != u"TQ" || originator->currentReference() != u"ABC" ||
                !number->text().trimmed().isEmpty())
                return 0;
            // Nothing has moved the focus in the handler, so the step that looks up the prefix and
            // proposes the number is called directly. Ok needs that number.
            static_cast<RaiseQueryScreen &>(d).originatorLeft();
            d.findChild<QPushButton *>("okButton")->click();
            return 0;
        });
        button(s.get(), "addSheetButton")->click();
        const SheetKey tq3 = RegisterFixture::key("ABC", "TQ", "00003");
        QVERIFY(QuerySheets::exists(f->db(), tq3));
        const Record created = f->sheet(tq3);
        QCOMPARE(created.date("DATERECD"), QDate::currentDate());
        QCOMPARE(created.date("ISSUDATE"), QDate::currentDate());
        // A new sheet gets today's date as received and issued. The due-back date stays empty
        // until the first date is left.
        QVERIFY(created.date("RETNDATE").isNull());
        QVERIFY(!created.flag("DEALTWITH"));
        QCOMPARE(created.number("VALUEEST"), 0);
        QCOMPARE(s->currentSheet(), tq3);
        QVERIFY(s->isEditing());
        // The screen goes straight into edit mode on the new sheet, ready for its first field.
        QVERIFY(date(s.get(), "dateRecd")->hasFocus());
        QCOMPARE(model(s.get())->rowCount(), 5);
        // TQ 3 comes after TQ 1 and 2 and before XYZ, which is row 3.
        QCOMPARE(cell(s.get(), 3, 2), QStringLiteral("AB 00003   "));
        QCOMPARE(f->w->sv.tqprefix, QStringLiteral("AB "));
    }

    // The sheet raised is of the current one's type and originator, so typing 1 aims at rfi1
    // itself.
    void addNewSheetRefusesATakenKey() {
        auto s = open();
        // A number typed that exists already.
        f->w->ui.onScreen("TQORIGIN", [](QDialog &d) {
            auto &raise = static_cast<RaiseQueryScreen &>(d);
            raise.originatorLeft();
            d.findChild<QLineEdit *>("numberBox")->setText("1");
            // Turns the typed 1 into 00001, the form that the message shows.
            raise.numberLeft();
            d.findChild<QPushButton *>("okButton")->click();
            return 0;
        });
        // Queued before the click, because the raise screen and the refusal both happen within it.
        f->w->ui.expect("Sorry - [00001] Already Exists", Ui::Answer::Ok, "Error");
        button(s.get(), "addSheetButton")->click();
        QCOMPARE(f->count("POPTQ"), qint64(4));
        QVERIFY(!s->isEditing());
        // After the refusal the screen is as it was before Add: the same sheet in view mode.
        QCOMPARE(s->currentSheet(), rfi1);
    }

    void addNewSheetRacesAnotherWorkstation() {
        // The other copy raises the proposed key while this one's raise screen is open.
        SharedValues otherValues = f->w->sv;
        ScriptedUi otherUi;
        AppContext other(otherValues, otherUi);
        auto s = open();
        // The order is the point: the number 00002 is proposed first, the other copy then takes
        // it, and only after that does this one press Ok.
        f->w->ui.onScreen("TQORIGIN", [&](QDialog &d) {
            static_cast<RaiseQueryScreen &>(d).originatorLeft();
            QuerySheets::create(other.project(), RegisterFixture::key("ABC", "RFI", "00002"),
                                QDate(2024, 1, 1));
            d.findChild<QPushButton *>("okButton")->click();
            return 0;
        });
        // The next time, the raise screen is closed: that adds nothing.
        f->w->ui.onScreen("TQORIGIN", [](QDialog &d) {
            // The two handlers are used in the order they were queued, so this one answers the
            // second click on Add.
            static_cast<ScreenBase &>(d).closeButton()->click();
            return 0;
        });
        f->w->ui.expect("Sorry - [00002] Already Exists", Ui::Answer::Ok, "Error");
        button(s.get(), "addSheetButton")->click();
        QCOMPARE(f->count("POPTQ"), qint64(5));
        // The date is the other copy's. The refused attempt has not changed the row.
        QCOMPARE(f->sheet(RegisterFixture::key("ABC", "RFI", "00002")).date("DATERECD"),
                 QDate(2024, 1, 1));
        button(s.get(), "addSheetButton")->click();
        // Closing the raise screen leaves an empty key, and an empty key raises nothing and brings
        // no message.
        QCOMPARE(f->count("POPTQ"), qint64(5));
    }

    // The other copy adds a sheet, changes the one on screen and ticks a third, all while this
    // screen is editing. A refresh may not touch the edit, and leaving edit mode must bring
    // everything in.
    void anotherWorkstationsChangesShowOnRefresh() {
        SharedValues otherValues = f->w->sv;
        ScriptedUi otherUi;
        AppContext other(otherValues, otherUi);
        auto s = open();
        button(s.get(), "editButton")->click();
        w<QPlainTextEdit>(s.get(), "detailsEdit")->setPlainText("typed here");

        Record r(Schema::table("POPTQ"));
        // AAA sorts before ABC, so every other sheet moves down by one row when the list is read
        // again.
        r.set("MADEBY", "AAA").set("TYPE", "TQ").set("QUERYNO", "00001");
        Tables::insert(other.project(), r);
        const Record there = *QuerySheets::read(other.project(), rfi1);
        SheetSave::Edits edits = SheetSave::editsOf(there);
        edits.details = "typed there";
        // Saves from the sheet as just read, with its unchanged edits beside the changed ones.
        QVERIFY(SheetSave::save(other.project(), rfi1, there, SheetSave::editsOf(there), edits)
                    .saved());
        QuerySheets::setDealtWith(other.project(), tq2, true);

        // A refresh in edit mode keeps what was typed.
        s->hide();
        // Hiding and showing the screen makes it refresh, as it would on coming back to it.
        s->show();
        s->showSheetOf(tq1); // ignored in edit mode
        QCOMPARE(s->currentSheet(), rfi1);
        QCOMPARE(w<QPlainTextEdit>(s.get(), "detailsEdit")->toPlainText(),
                 QStringLiteral("typed here"));
        button(s.get(), "abandonButton")->click();
        // Abandon reads the sheet again from the database, so the other copy's text appears and
        // not the one that was first loaded.
        QCOMPARE(w<QPlainTextEdit>(s.get(), "detailsEdit")->toPlainText(),
                 QStringLiteral("typed there\n"));
        SheetListModel *m = model(s.get());
        QCOMPARE(m->rowCount(), 5);
        QCOMPARE(cell(s.get(), 0, 0), QStringLiteral("AAA     "));
        QCOMPARE(m->index(m->rowOf(tq2), 3).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(s->currentSheet(), rfi1);
        // The current sheet is followed by its key. It is still rfi1, which now stands in row 1.
        QCOMPARE(w<QTableView>(s.get(), "sheetList")->currentIndex().row(), 1);

        // The current sheet deleted elsewhere: the one before it takes its place.
        s->showSheetOf(tq2);
        QuerySheets::remove(other.project(), tq2);
        s->hide();
        s->show();
        // The rows are now AAA, RFI 1, TQ 1 and XYZ. The deleted one was in row 3, so tq1 in row 2
        // takes its place.
        QCOMPARE(m->rowCount(), 4);
        QCOMPARE(s->currentSheet(), tq1);
        QCOMPARE(w<QTableView>(s.get(), "sheetList")->currentIndex().row(), 2);
    }

    void saveOfASheetDeletedElsewhere() {
        // Another workstation deletes the sheet while it is edited here: the save says so and
        // writes nothing, neither the sheet nor the originator's response days.
        SharedValues otherValues = f->w->sv;
        ScriptedUi otherUi;
        AppContext other(otherValues, otherUi);
        auto s = open();
        s->showSheetOf(tq2);
        button(s.get(), "editButton")->click();
        w<QPlainTextEdit>(s.get(), "detailsEdit")->setPlainText("typed here");
        date(s.get(), "dateRecd")->setDate(QDate(2024, 3, 4));
        // Twelve working days after the 4th, while ABC has 7. A save that went through would offer
        // to change the company, so the 7 checked below shows that it did not get that far.
        date(s.get(), "retnDate")->setDate(QDate(2024, 3, 20));
        QuerySheets::remove(other.project(), tq2);
        // Counted after the removal, so that a save which quietly put the sheet back would raise
        // the number.
        const qint64 sheets = f->count("POPTQ");

        f->w->ui.expect("This sheet has been deleted by another user: nothing could be stored");
        button(s.get(), "saveButton")->click();
        // Checked here and not left to cleanup, so that a missing message is reported before its
        // consequences are.
        QVERIFY2(f->w->ui.allMessagesShown(), qPrintable(f->w->ui.pendingMessages().join(u'|')));
        QVERIFY(!QuerySheets::exists(f->db(), tq2));
        QCOMPARE(f->count("POPTQ"), sheets);
        QCOMPARE(*QuerySheets::companyResponseDays(f->db(), "ABC"), 7);
        // What was typed stays on the screen; abandoning it goes on with the sheet before.
        QVERIFY(s->isEditing());
        QCOMPARE(w<QPlainTextEdit>(s.get(), "detailsEdit")->toPlainText(),
                 QStringLiteral("typed here"));
        button(s.get(), "abandonButton")->click();
        // The sheet being edited is gone, so leaving edit mode falls back to the one before it.
        QCOMPARE(s->currentSheet(), tq1);
    }

    // Needs a server whose sessions can be ended from outside, so it is skipped on the file
    // database.
    void aLostConnectionKeepsWhatWasTyped() {
        // The server ends this copy's session while a sheet is edited: Save says so, stores
        // nothing and leaves the typed text on screen; the next Save connects anew and stores it.
        if (!Workplace::testingOnServer())
            QSKIP("TOLLIVANT_TEST_PG names no server (scripts/test-postgres.sh sets it)");
        auto s = open();
        s->showSheetOf(tq2);
        button(s.get(), "editButton")->click();
        w<QPlainTextEdit>(s.get(), "detailsEdit")->setPlainText("typed here");
        date(s.get(), "dateRecd")->setDate(QDate(2024, 3, 4));
        date(s.get(), "retnDate")->setDate(QDate(2024, 3, 20));
        const QString connection = ProjectDatabase::findConnection(f->w->sv.datalocation);
        // A connection of its own, which survives the end of the screen's session and can read the
        // table in between.
        auto other = Database::open(connection, Database::Mode::ReadWrite);
        // This copy's session is the one holding the project's presence lock.
        const QVariant ended = other->scalar(
            "SELECT count(pg_terminate_backend(l.pid)) FROM pg_locks l JOIN pg_namespace n "
            "ON n.oid = l.objid WHERE l.locktype = 'advisory' AND n.nspname = current_schema() "
            "AND l.pid <> pg_backend_pid()");
        QCOMPARE(ended.toInt(), 1);

        f->w->ui.expect("The connection to the database server", Ui::Answer::Ok,
                        QStringLiteral("Connection Lost"));
        button(s.get(), "saveButton")->click();
        QVERIFY2(f->w->ui.allMessagesShown(), qPrintable(f->w->ui.pendingMessages().join(u'|')));
        QVERIFY(s->isEditing());
        QCOMPARE(w<QPlainTextEdit>(s.get(), "detailsEdit")->toPlainText(),
                 QStringLiteral("typed here"));
        // Reads through the second connection, so the check does not itself cause the screen's
        // side to connect again.
        const auto storedDetails = [&] {
            return uncodeText(QuerySheets::read(*other, tq2)->text("DETAILS"));
        };
        QVERIFY(!storedDetails().contains(u"typed here"));

        // The second save gets through and therefore reaches the question about the response days,
        // 12 against ABC's 7. The first one had ended before it.
        f->w->ui.expect("Save No. of days back to ABC", Ui::Answer::No, "Save");
        button(s.get(), "saveButton")->click();
        QVERIFY2(f->w->ui.allMessagesShown(), qPrintable(f->w->ui.pendingMessages().join(u'|')));
        QVERIFY(!s->isEditing());
        QCOMPARE(storedDetails(), memoTrim(QStringLiteral("typed here")));
        // The session made anew holds the presence lock again: nobody can take it alone.
        QVERIFY(!other->tryHoldProject(true));
    }

    // With no current sheet the buttons must do nothing, and a first sheet must still be possible.
    void emptyRegister() {
        f->db().exec("DELETE FROM POPTQ");
        f->db().exec("DELETE FROM POPTQACT");
        auto s = open();
        QVERIFY(s->currentSheet().isNull());
        QVERIFY(w<QLineEdit>(s.get(), "originatorBox")->text().isEmpty());
        // Edit, delete, jump and the recipient button in turn. No message or child screen is
        // queued for them, so each has to end quietly.
        button(s.get(), "editButton")->click();
        QVERIFY(!s->isEditing());
        button(s.get(), "deleteButton")->click();
        button(s.get(), "jumpTypeButton")->click();
        button(s.get(), "actioneeAddButton")->click();
        // A new sheet starts from an empty type and originator.
        f->w->ui.onScreen("TQORIGIN", [](QDialog &d) {
            auto *type = d.findChild<ReferenceComboBox *>("typeBox");
            auto *originator = d.findChild<ReferenceComboBox *>("originatorBox");
            // There is no sheet to take proposals from. If something is proposed all the same, the
            // handler gives up without Ok, and the check on the new sheet fails.
            if (!type->currentReference().isEmpty() || !originator->currentReference().isEmpty())
                return 0;
            type->setCurrentReference("TQ");
            originator->setCurrentReference("XYZ");
            static_cast<RaiseQueryScreen &>(d).originatorLeft();
            d.findChild<QPushButton *>("okButton")->click();
            return 0;
        });
        button(s.get(), "addSheetButton")->click();
        // Nothing is stored for XYZ, so the proposed number is 00001, and the key equals that of
        // the sheet deleted at the start.
        QCOMPARE(s->currentSheet(), xyz1);
        QVERIFY(s->isEditing());
    }

    // Sends about three million characters through encoding, storage and display, with the quotes,
    // percent signs and accents that the encoding has to deal with.
    void megabyteTexts() {
        QString text;
        const QString piece =
            QStringLiteral("Line with \"quotes\", 'apostrophes', 50% and ä ö ü\t");
        // A line break is added only when the length so far divides by 7, so the lines differ in
        // length.
        while (text.size() < 3'000'000)
            text += piece + (text.size() % 7 == 0 ? QStringLiteral("\n") : QString());
        auto s = open();
        s->showSheetOf(tq2);
        button(s.get(), "editButton")->click();
        w<QPlainTextEdit>(s.get(), "detailsEdit")->setPlainText(text);
        button(s.get(), "saveButton")->click();
        QVERIFY(!s->isEditing());
        const QString stored = f->sheet(tq2).text("DETAILS");
        // Guards against a text cut off on the way, which the two checks for forbidden characters
        // would not notice.
        QVERIFY(stored.size() > 3'000'000);
        QVERIFY(!stored.contains(u'"') && !stored.contains(u'\n'));
        QCOMPARE(uncodeText(stored), memoTrim(text));
        // The editor does not show the stored text directly. textForEditor turns the trimmed text
        // into the form that the widget holds.
        QCOMPARE(w<QPlainTextEdit>(s.get(), "detailsEdit")->toPlainText(),
                 QuerySheets::textForEditor(memoTrim(text)));
    }
};

// Supplies a main with a QApplication for the widgets. The generated moc code is included after
// it, because the class is defined in this source file.
QTEST_MAIN(TestQuerySheets)
#include "tst_querysheets.moc"
