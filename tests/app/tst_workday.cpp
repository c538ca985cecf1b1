/*
 * Plays one long scripted session in which each screen has a handler that acts as the user. The
 * test slot registers the handlers and opens MENUMAIN once. A button pressed inside one handler
 * opens the next screen, whose handler runs to its end before the press returns, so the step
 * methods nest: mainMenu leads to companyList, which leads to addAcme and addBeta. The steps
 * depend on each other's data and share the workplace, the memo texts and dueCount. At the end the
 * project is closed and its database reopened from the folder to check what was kept.
 */
#include "core/queries/sheetlistmodel.h"
#include "storage/memotext.h"
#include "storage/projectdatabase.h"
#include "storage/schema.h"
#include "storage/systemparameters.h"
#include "storage/tables.h"
#include "ui/framework/screenbase.h"
#include "ui/widgets/datefield.h"
#include "ui/widgets/recordgrid.h"
#include "ui/widgets/referencecombobox.h"
#include "uiworkplace.h"

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

// A document controller's day through the real screens, typed at the keyboard where a user
// types: a new project in a database made empty, two companies, the query type TQ, a sheet
// raised with a text full of quotes, percent signs and accents, its default due-back date and
// the company learning its response time, an actionee and a recipient for further action, a
// tick and a comment, the sheet dealt with, a second sheet, finding the first again and
// deleting it. After each step the test reads what the database holds and what the screen shows.
class TestWorkday : public QObject {
    Q_OBJECT

private:
    // Created by init and released by cleanup, so the helpers below may be used only between the
    // two.
    std::unique_ptr<UiWorkplace> wp;
    QString folder;

    static const TableDef &table(const char *name) {
        return Schema::table(QString::fromLatin1(name));
    }
    Database &db() { return wp->context->project(); }
    // The where argument is the tail of the statement, not a bare condition: callers pass it with
    // its own WHERE, or just an ORDER BY. Reading goes through the project the screens have open.
    QList<Record> rows(const char *name, const QString &where = {},
                       const QVariantList &binds = {}) {
        return Tables::select(db(), table(name), where, binds);
    }
    template <class T = QPushButton> static T *w(QWidget &parent, const char *name) {
        T *found = parent.findChild<T *>(QString::fromLatin1(name));
        // Most callers use the result without a check, so after a null this warning is what tells
        // which widget was missing and on which screen.
        if (!found)
            qWarning("widget %s not found on %s", name, qPrintable(parent.objectName()));
        return found;
    }
    // Makes the screen the active window, so that the focus moves as it does for a user.
    static bool activate(QDialog &d) {
        d.activateWindow();
        return QTest::qWaitForWindowActive(&d);
    }
    // Types the text key by key; a character beyond ASCII comes as the keyboard layout sends
    // it, a key event that carries the character.
    static void typeKeys(QWidget *box, const QString &text) {
        for (const QChar c : text) {
            // For example 'W' (0x57) goes through keyClick, while 'ç' (U+00E7) and the dash U+2013
            // take the other branch. The dash has no Latin-1 code at all, so toLatin1 would lose
            // it.
            if (c.unicode() < 0x80)
                QTest::keyClick(box, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, c, Qt::NoModifier);
        }
    }
    // Puts the focus into a box and types there, as a user clicking into it does.
    static void typeInto(QWidget *box, const QString &text) {
        // With the mouse as the reason a line edit does not select its content, as it would on
        // Tab. Typing therefore adds to what is there, and a caller that wants to replace the text
        // must clear it first.
        box->setFocus(Qt::MouseFocusReason);
        typeKeys(box, text);
    }
    static void tab(QWidget *from) { QTest::keyClick(from, Qt::Key_Tab); }
    static QString cell(QTableView *list, int row, int column) {
        return list->model()->index(row, column).data(Qt::DisplayRole).toString();
    }
    // A model that gives no background yields a default brush, whose colour is black, so a check
    // for white passes only if the model answers white.
    static QColor background(QTableView *list, int row, int column) {
        return list->model()->index(row, column).data(Qt::BackgroundRole).value<QBrush>().color();
    }

    // The working days of the project (Saturday and Sunday off, no holidays) counted the way
    // the register counts them: the due date is `days` working days after the start, and the
    // count from the start includes the start and not the due date.
    static QDate workingDaysAfter(const QDate &start, int days) {
        QDate d = start;
        // The day counter moves only on Monday to Friday (dayOfWeek 1 to 5). Five days from a
        // Friday skip Saturday and Sunday, count Monday as 1 and end on the next Friday. With 0
        // days the start itself comes back, even at a weekend.
        for (int n = 0; n < days;) {
            d = d.addDays(1);
            if (d.dayOfWeek() < 6)
                ++n;
        }
        return d;
    }
    static int workingDaysBetween(const QDate &from, const QDate &to) {
        // From a Friday to the next Friday this counts Friday and Monday to Thursday, which is 5.
        // From a Saturday the five-day due date is the following Friday, but only Monday to
        // Thursday count, giving 4. It is 0 when the end is not after the start.
        int n = 0;
        for (QDate d = from; d < to; d = d.addDays(1))
            n += d.dayOfWeek() < 6 ? 1 : 0;
        return n;
    }

    const QString details = QStringLiteral("Wall \"W3\" at 50% height: façade détail 'B' – "
                                           "Größe ½\"");
    const QString details2 = QStringLiteral("Please confirm \"as built\" & the 10%/20% split");
    const QString comment = QStringLiteral("Agreed: use \"Type 2\" at 100%; naïve café");
    const QString comment2 = QStringLiteral("second line");
    // Set in querySheets and compared again after the database is reopened. It depends on the
    // weekday the test runs on, so it is calculated and not written as 5.
    int dueCount = 0;

    // A failed check in this or another step method returns from that method only. The handler
    // that called it still returns 0 and the session goes on, so later failures may merely follow
    // from the first one.
    void newProject(QDialog &d) {
        QVERIFY(activate(d));
        auto *number = w<QLineEdit>(d, "projectNo");
        auto *title = w<QLineEdit>(d, "projectTitle");
        // The number equals the folder name given in init, and the title is the one init put into
        // projtitle.
        QCOMPARE(number->text(), QStringLiteral("HARBOUR"));
        QCOMPARE(title->text(), QStringLiteral("Harbour Works"));
        QVERIFY(number->hasFocus());
        QVERIFY(!w(d, "selectButton")->isVisible());
        // typeInto adds to existing text, so the proposed title has to go first.
        title->clear();
        typeInto(title, QStringLiteral("harbour works phase 2"));
        QCOMPARE(title->text(), QStringLiteral("HARBOUR WORKS PHASE 2"));
        QVERIFY(press(w(d, "saveButton")));

        const QList<Record> projects = rows("POPPJ");
        QCOMPARE(projects.size(), 1);
        // text() keeps the blanks that fill the field, here 7 letters plus 3 blanks, while
        // trimmed() drops them. The checks use text() where the padding itself matters.
        QCOMPARE(projects[0].text("PROJECTNO"), QStringLiteral("HARBOUR   "));
        QCOMPARE(projects[0].trimmed("PROJTITLE"), QStringLiteral("HARBOUR WORKS PHASE 2"));
        const QList<Record> own = rows("POPNM");
        QCOMPARE(own.size(), 1);
        // Saving a project also creates a company row for the project itself, with eight
        // underscores as its reference. companyList finds it shown as "(this project)".
        QCOMPARE(own[0].text("NAMEREF"), QStringLiteral("________"));
        QCOMPARE(own[0].trimmed("NAME"), QStringLiteral("HARBOUR WORKS PHASE 2"));
        QCOMPARE(SystemParameters::getDescByRef(db(), "0", "TR").trimmed(),
                 QStringLiteral("Trans No."));
        QCOMPARE(SystemParameters::getDescByRef(db(), "0", "DT").trimmed(), QStringLiteral("UK"));
        QVERIFY(SystemParameters::getFlagByRef(db(), "0", "BK"));
        // Once saved, the number is locked and the select button appears, which is what leads on
        // to the main menu.
        QVERIFY(!number->isEnabled());
        QVERIFY(w(d, "selectButton")->isVisible());
        QVERIFY(press(w(d, "selectButton")));
    }

    void mainMenu(QDialog &d, QMainWindow &window) {
        QVERIFY(activate(d));
        QCOMPARE(window.windowTitle(),
                 QStringLiteral("Tollivant Project:HARBOUR Name:HARBOUR WORKS PHASE 2"));
        QCOMPARE(w<QLabel>(d, "projectLabel")->text(), QStringLiteral("HARBOUR"));
        QVERIFY(w(d, "switchButton")->isVisible());
        // This setting is what the two working-day helpers assume when they leave out days 6 and
        // 7.
        QCOMPARE(wp->sv.inhibitdays, QStringLiteral("SAT,SUN"));

        // The bands' buttons answer to their access keys (a button so pressed clicks a moment
        // later).
        QTest::keyClick(d.windowHandle(), Qt::Key_R, Qt::AltModifier);
        // The whole company step runs inside this wait. The row count below is read without a
        // retry, so it relies on that handler having finished: the project's own row plus ACME and
        // BETA make 3.
        QTRY_VERIFY(wp->ui.screensOpened.contains(QStringLiteral("COMPANY")));
        QCOMPARE(rows("POPNM").size(), 3);
        // The query types are kept on a screen of the utilities; it is opened here by itself.
        QCOMPARE(wp->ui.openScreen(QStringLiteral("TQTYPES"), {}), int(QDialog::Rejected));
        // The screen opened in between took the activation, and the access key needs this one
        // active again.
        QVERIFY(activate(d));
        QTest::keyClick(d.windowHandle(), Qt::Key_Q, Qt::AltModifier);
        QTRY_VERIFY(wp->ui.screensOpened.contains(QStringLiteral("TQSHEETS")));
        // Leaves the main menu by the switch button, and the session is expected to end with
        // Accepted.
        QVERIFY(press(w(d, "switchButton")));
    }

    void companyList(QDialog &d) {
        QVERIFY(activate(d));
        auto *list = w<RecordGrid>(d, "companyList");
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(list->row(0).cells.value(0), QStringLiteral("(this project)"));
        QCOMPARE(list->cellColour(0, 1), QColor(128, 255, 128));

        // The first company is added while the project's own row is selected; in byte order
        // of the references it comes before the eight underscores.
        QVERIFY(press(w(d, "addButton")));
        // 'A' is 0x41 and '_' is 0x5F, so ACME is inserted above the project's row and must also
        // become the current row.
        QCOMPARE(list->rowCount(), 2);
        QCOMPARE(list->currentRow(), 0);
        QCOMPARE(list->row(0).cells, QStringList({"ACME", "Acme Façades Ltd", "Cladding"}));
        QCOMPARE(list->cellColour(0, 0), QColor(Qt::white));
        QCOMPARE(list->row(1).cells.value(0), QStringLiteral("(this project)"));
        QCOMPARE(w<QLineEdit>(d, "detailname")->text().trimmed(),
                 QStringLiteral("Acme Façades Ltd"));
        // The padded name is shown from its start, not scrolled to its trailing blanks.
        QCOMPARE(w<QLineEdit>(d, "detailname")->cursorPosition(), 0);

        // The second one while ACME is selected: it starts as a copy of ACME's address.
        QVERIFY(press(w(d, "addButton")));
        QCOMPARE(list->rowCount(), 3);
        QCOMPARE(list->currentRow(), 1);
        // The key is the padded reference of 8 characters. BETA sorts after ACME and before the
        // underscores, hence row 1 of 3.
        QCOMPARE(list->currentKey().toString(), QStringLiteral("BETA    "));

        const QList<Record> companies = rows("POPNM", QStringLiteral("ORDER BY NAMEREF"));
        QCOMPARE(companies.size(), 3);
        QCOMPARE(companies[0].text("NAMEREF"), QStringLiteral("ACME    "));
        QCOMPARE(companies[0].text("TQPREFIX"), QStringLiteral("AC "));
        // No response time is stored yet. querySheets depends on this 0, since the question about
        // saving the number of days is expected only for a company without one.
        QCOMPARE(companies[0].number("TQRETND"), 0);
        QCOMPARE(companies[0].trimmed("ADDRESS1"), QStringLiteral("1 Quay Street"));
        QCOMPARE(companies[1].text("NAMEREF"), QStringLiteral("BETA    "));
        QCOMPARE(companies[1].trimmed("NAME"), QStringLiteral("Beta Engineers"));
        QCOMPARE(companies[1].trimmed("ADDRESS1"), QStringLiteral("1 Quay Street"));
        // addBeta emptied the copied prefix, so three blanks are stored, and they show up later in
        // front of BETA's sheet number.
        QCOMPARE(companies[1].text("TQPREFIX"), QStringLiteral("   "));
        QCOMPARE(companies[1].number("TQRETND"), 0);
        // The cast is unchecked, so this method may be used only for a screen derived from
        // ScreenBase. Closing ends the company step and lets the main menu continue.
        QVERIFY(press(static_cast<ScreenBase &>(d).closeButton()));
    }

    void addAcme(QDialog &d) {
        QVERIFY(activate(d));
        QCOMPARE(d.windowTitle(), QStringLiteral("Adding Company Details"));
        auto *ref = w<QLineEdit>(d, "nameref");
        QVERIFY(ref->hasFocus());
        typeKeys(ref, QStringLiteral("acme"));
        QCOMPARE(ref->text(), QStringLiteral("ACME"));
        typeInto(w<QLineEdit>(d, "name"), QStringLiteral("Acme Façades Ltd"));
        typeInto(w<QLineEdit>(d, "desc"), QStringLiteral("Cladding"));
        typeInto(w<QLineEdit>(d, "address1"), QStringLiteral("1 Quay Street"));
        // The prefix box is on the second page and cannot take the focus until that page is shown.
        w<QTabWidget>(d, "pages")->setCurrentIndex(1);
        typeInto(w<QLineEdit>(d, "tqprefix"), QStringLiteral("ac"));
        QVERIFY(press(w(d, "saveButton")));
    }

    void addBeta(QDialog &d) {
        QVERIFY(activate(d));
        auto *ref = w<QLineEdit>(d, "nameref");
        // The reference starts empty although the address and the prefix are copied from ACME. The
        // name is typed without clearing and later read back as "Beta Engineers" alone, so it must
        // start empty too.
        QVERIFY(ref->text().isEmpty());
        QCOMPARE(w<QLineEdit>(d, "address1")->text(), QStringLiteral("1 Quay Street"));
        QCOMPARE(w<QLineEdit>(d, "tqprefix")->text(), QStringLiteral("AC"));
        typeKeys(ref, QStringLiteral("beta"));
        typeInto(w<QLineEdit>(d, "name"), QStringLiteral("Beta Engineers"));
        auto *prefix = w<QLineEdit>(d, "tqprefix");
        w<QTabWidget>(d, "pages")->setCurrentIndex(1);
        // Without this BETA would keep ACME's prefix, and the checks on blank prefixes further on
        // would fail.
        prefix->clear();
        QVERIFY(press(w(d, "saveButton")));
    }

    void queryTypes(QDialog &d) {
        QVERIFY(activate(d));
        auto *list = w<RecordGrid>(d, "typeList");
        QCOMPARE(list->rowCount(), 0);
        // addType runs inside this press, so the new row can be checked at once.
        QVERIFY(press(w(d, "addCode")));
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(list->row(0).cells, QStringList({"TQ", "Technical Query"}));
        QCOMPARE(w<QLineEdit>(d, "QUERYNO")->text(), QStringLiteral("TQ No."));
        QCOMPARE(w<QLineEdit>(d, "ACTION")->text(), QStringLiteral("Action By"));

        const QList<Record> types = rows("POPTQTYP");
        QCOMPARE(types.size(), 1);
        QCOMPARE(types[0].text("CODE"), QStringLiteral("TQ "));
        QCOMPARE(types[0].trimmed("DESC"), QStringLiteral("Technical Query"));
        // addType types nothing but the code, so these labels were supplied by the program.
        // querySheets later finds them on its own labels and page titles.
        QCOMPARE(types[0].trimmed("DATERECD"), QStringLiteral("Issued by Originator"));
        QCOMPARE(types[0].trimmed("FURTHER"), QStringLiteral("Details of Further Action"));
        QCOMPARE(types[0].trimmed("MCINO"), QStringLiteral("MCI No."));
        QCOMPARE(types[0].trimmed("COSTSUB"), QStringLiteral("Sub-Con. Assessment"));
        QVERIFY(press(static_cast<ScreenBase &>(d).closeButton()));
    }

    void addType(QDialog &d) {
        QVERIFY(activate(d));
        auto *code = w<QLineEdit>(d, "code");
        QVERIFY(code->hasFocus());
        typeKeys(code, QStringLiteral("tq"));
        // Leaving the code box is what fills in the description: "tq" gives "Technical Query".
        tab(code);
        QCOMPARE(w<QLineEdit>(d, "description")->text(), QStringLiteral("Technical Query"));
        QVERIFY(press(w(d, "save")));
    }

    // The raise screen: type, Tab, originator, Tab; the prefix and the next number appear.
    static void raise(QDialog &d, const QString &proposedType, const QString &proposedOriginator,
                      const QString &type, const QString &originator, const QString &prefix) {
        QVERIFY(activate(d));
        QCOMPARE(d.windowTitle(), QStringLiteral("Raise New Query"));
        auto *typeBox = w<ReferenceComboBox>(d, "typeBox");
        auto *originatorBox = w<ReferenceComboBox>(d, "originatorBox");
        QVERIFY(!w(d, "okButton")->isEnabled());
        QCOMPARE(typeBox->currentReference(), proposedType);
        QCOMPARE(originatorBox->currentReference(), proposedOriginator);
        QVERIFY(w<QLineEdit>(d, "numberBox")->text().trimmed().isEmpty());
        QVERIFY(typeBox->hasFocus());
        // On the second sheet the boxes already hold "TQ" and "ACME". Selecting everything makes
        // the typed text replace the proposal instead of adding to it.
        typeBox->lineEdit()->selectAll();
        typeKeys(typeBox->lineEdit(), type);
        tab(typeBox->lineEdit());
        QVERIFY(originatorBox->hasFocus());
        originatorBox->lineEdit()->selectAll();
        typeKeys(originatorBox->lineEdit(), originator);
        // Leaving the originator box brings up the prefix and the number, so the Tab must come
        // before the checks.
        tab(originatorBox->lineEdit());
        QCOMPARE(w<QLineEdit>(d, "prefixBox")->text(), prefix);
        // Holds for both sheets raised: ACME's first is 00001, and BETA's is 00001 again because
        // numbering does not run on from one originator to the other.
        QCOMPARE(w<QLineEdit>(d, "numberBox")->text(), QStringLiteral("00001"));
        QVERIFY(w<QLineEdit>(d, "numberBox")->hasFocus());
        QVERIFY(press(w(d, "okButton")));
    }

    void addActionee(QDialog &d) {
        QVERIFY(activate(d));
        QCOMPARE(d.windowTitle(), QStringLiteral("Add Action By"));
        auto *box = w<ReferenceComboBox>(d, "recipientBox");
        QVERIFY(box->hasFocus());
        typeKeys(box->lineEdit(), QStringLiteral("beta"));
        // This button saves and also closes the screen, so no close is needed here, unlike in
        // addFurther.
        QVERIFY(press(w(d, "saveReturnButton")));
    }

    void addFurther(QDialog &d) {
        QVERIFY(activate(d));
        QCOMPARE(d.windowTitle(), QStringLiteral("Add Further Action By"));
        auto *box = w<ReferenceComboBox>(d, "recipientBox");
        typeKeys(box->lineEdit(), QStringLiteral("acme"));
        // Saves but leaves the screen open with the focus back in the box for another recipient.
        // The close button has to end it.
        QVERIFY(press(w(d, "saveContinueButton")));
        QCOMPARE(w<QPlainTextEdit>(d, "recipientList")->toPlainText(), QStringLiteral("ACME    "));
        QVERIFY(box->hasFocus());
        QVERIFY(press(static_cast<ScreenBase &>(d).closeButton()));
    }

    void comments(QDialog &d) {
        QVERIFY(activate(d));
        QCOMPARE(d.windowTitle(), QStringLiteral("Edit Comments"));
        auto *edit = w<QPlainTextEdit>(d, "commentsEdit");
        QVERIFY(edit->toPlainText().isEmpty());
        QVERIFY(edit->hasFocus());
        typeKeys(edit, comment);
        // The line break is sent as a Return key of its own, since typeKeys is given only the text
        // of each line.
        QTest::keyClick(edit, Qt::Key_Return);
        typeKeys(edit, comment2);
        QVERIFY(press(w(d, "saveButton")));
    }

    void findFirst(QDialog &d) {
        QVERIFY(activate(d));
        QCOMPARE(d.windowTitle(), QStringLiteral("Find TQ's"));
        auto *type = w<ReferenceComboBox>(d, "typeBox");
        auto *originator = w<ReferenceComboBox>(d, "originatorBox");
        auto *number = w<QLineEdit>(d, "numberBox");
        QVERIFY(type->hasFocus());
        typeKeys(type->lineEdit(), QStringLiteral("tq"));
        tab(type->lineEdit());
        typeKeys(originator->lineEdit(), QStringLiteral("acme"));
        tab(originator->lineEdit());
        QVERIFY(number->hasFocus());
        typeKeys(number, QStringLiteral("1"));
        // On leaving the box the typed "1" is filled up with zeros to "00001", the form in which
        // the sheet was numbered.
        tab(number);
        QCOMPARE(number->text(), QStringLiteral("00001"));
        QVERIFY(press(w(d, "findButton")));
    }

    void querySheets(QDialog &d) {
        QVERIFY(activate(d));
        // Read once, so that the checks on the screen and on the stored sheet all use the same
        // day.
        const QDate today = QDate::currentDate();
        auto *list = w<QTableView>(d, "sheetList");
        auto *dateRecd = w<DateField>(d, "dateRecdField");
        auto *retnDate = w<DateField>(d, "retnDateField");
        auto *detailsEdit = w<QPlainTextEdit>(d, "detailsEdit");
        auto *pages = w<QTabWidget>(d, "pages");
        auto *actionees = w<RecordGrid>(d, "actioneeGrid");
        auto *further = w<RecordGrid>(d, "furtherGrid");
        QCOMPARE(list->model()->rowCount(), 0);
        QCOMPARE(w<QLabel>(d, "numberLabel")->text(), QStringLiteral("Query No"));

        // Add New Sheet: the raise screen, then edit mode on the first date, which is today.
        QVERIFY(press(w(d, "addSheetButton")));
        QCOMPARE(list->model()->rowCount(), 1);
        QVERIFY(w(d, "saveButton")->isVisible());
        QVERIFY(!w(d, "addSheetButton")->isVisible());
        // The window manager makes the screen active again once the raise screen is gone.
        QCOMPARE(d.focusWidget(), dateRecd);
        // focusWidget above names the box that would have the focus even while the window is
        // inactive. hasFocus below also needs an active window, so activation comes in between.
        QVERIFY(activate(d));
        QVERIFY(dateRecd->hasFocus());
        QCOMPARE(dateRecd->date(), today);
        QCOMPARE(w<DateField>(d, "issuDateField")->date(), today);
        QVERIFY(retnDate->date().isNull());
        // Leaving the first date gives the due-back date of the project's five working days.
        tab(dateRecd);
        // Worked out here independently of the program, by the five-day rule, and compared with
        // the box and later with the stored RETNDATE.
        const QDate due = workingDaysAfter(today, 5);
        QCOMPARE(retnDate->date(), due);
        typeInto(detailsEdit, details);
        QTest::keyClick(detailsEdit, Qt::Key_Return);
        typeKeys(detailsEdit, details2);
        QCOMPARE(detailsEdit->toPlainText(), details + u'\n' + details2);

        // Save asks to teach ACME (no response time yet) the days the sheet allows.
        dueCount = workingDaysBetween(today, due);
        // The answer must be registered before the key is sent, because the question comes up
        // while the save is running.
        wp->ui.expect(QStringLiteral("Save No. of days back to ACME    "), Ui::Answer::Yes,
                      QStringLiteral("Save"));
        QTest::keyClick(d.windowHandle(), Qt::Key_S, Qt::AltModifier);
        // A button pressed by its access key clicks a moment later, so the end of edit mode is
        // waited for.
        QTRY_VERIFY(!w(d, "saveButton")->isVisible());
        QVERIFY(wp->ui.allMessagesShown());
        QVERIFY(!w(d, "saveButton")->isVisible());
        QCOMPARE(d.focusWidget(), w(d, "actioneeAddButton"));

        QList<Record> sheets = rows("POPTQ");
        QCOMPARE(sheets.size(), 1);
        const Record &stored = sheets[0];
        QCOMPARE(stored.text("MADEBY"), QStringLiteral("ACME    "));
        QCOMPARE(stored.text("TYPE"), QStringLiteral("TQ "));
        QCOMPARE(stored.text("QUERYNO"), QStringLiteral("00001   "));
        QCOMPARE(stored.date("DATERECD"), today);
        QCOMPARE(stored.date("ISSUDATE"), today);
        QCOMPARE(stored.date("RETNDATE"), due);
        QVERIFY(stored.date("RETEDATE").isNull());
        QVERIFY(!stored.flag("DEALTWITH"));
        const QString storedDetails = stored.text("DETAILS");
        // Quotes and line breaks must not be stored as they are. The next check decodes the stored
        // text with uncodeText and compares it with the typed text after memoTrim, so both the
        // coding and its reversal are covered.
        QVERIFY2(!storedDetails.contains(u'"') && !storedDetails.contains(u'\n'),
                 qPrintable(storedDetails));
        QCOMPARE(uncodeText(storedDetails), memoTrim(details + u'\n' + details2));
        QCOMPARE(rows("POPNM", "WHERE NAMEREF = 'ACME    '").value(0).number("TQRETND"),
                 qint64(dueCount));

        // Saved again unchanged: ACME knows its response time now, so nothing is asked.
        QVERIFY(press(w(d, "editButton")));
        QVERIFY(press(w(d, "saveButton")));
        QVERIFY(!w(d, "saveButton")->isVisible());

        // What the screen shows of the stored sheet (each stored line ends with its line
        // break): the text, the type's labels and the list row.
        QCOMPARE(detailsEdit->toPlainText(), details + u'\n' + details2 + u'\n');
        QCOMPARE(cell(list, 0, SheetListModel::OriginatorColumn), QStringLiteral("ACME    "));
        QCOMPARE(cell(list, 0, SheetListModel::TypeColumn), QStringLiteral("TQ "));
        // The column joins prefix and number, each with its padding: "AC " and "00001   " give "AC
        // 00001   ".
        QCOMPARE(cell(list, 0, SheetListModel::ReferenceColumn), QStringLiteral("AC 00001   "));
        QCOMPARE(background(list, 0, 0), QColor(Qt::white));
        QCOMPARE(w<QLineEdit>(d, "typeBox")->text().trimmed(), QStringLiteral("Technical Query"));
        QCOMPARE(w<QLineEdit>(d, "numberBox")->text(), QStringLiteral("00001   "));
        QCOMPARE(w<QLabel>(d, "numberLabel")->text(), QStringLiteral("TQ No."));
        QCOMPARE(w<QLabel>(d, "dateRecdLabel")->text(), QStringLiteral("Issued by Originator"));
        QCOMPARE(w<QLabel>(d, "reteDateLabel")->text(), QStringLiteral("Returned from Actionee"));
        QCOMPARE(w<QLabel>(d, "mcinoLabel")->text(), QStringLiteral("MCI No."));
        QCOMPARE(w<QLabel>(d, "actioneeLabel")->text(), QStringLiteral("Action By"));
        QCOMPARE(w<QLabel>(d, "furtherLabel")->text(), QStringLiteral("Further Action By"));
        QCOMPARE(pages->tabText(0), QStringLiteral("Details of Query"));
        QCOMPARE(pages->tabText(1), QStringLiteral("Details of Further Action"));
        QCOMPARE(w<QLabel>(d, "daysFigure")->text(), QString::number(dueCount) + "\nDays");
        QCOMPARE(w(d, "jumpTypeButton")->text(),
                 QStringLiteral("Jump to Last [TQ ] for [ACME    ]"));

        // An actionee on the first page, a recipient for further action on the second.
        QVERIFY(press(w(d, "actioneeAddButton")));
        QVERIFY(activate(d));
        QCOMPARE(actionees->rowCount(), 1);
        QCOMPARE(actionees->row(0).cells.value(0), QStringLiteral("BETA    "));
        pages->setCurrentIndex(1);
        QVERIFY(press(w(d, "furtherAddButton")));
        QVERIFY(activate(d));
        QCOMPARE(further->rowCount(), 1);
        QCOMPARE(further->row(0).cells.value(0), QStringLiteral("ACME    "));
        QList<Record> recipients =
            rows("POPTQACT", QStringLiteral("ORDER BY TYPE, MADEBY, QUERYNO, LEVEL, NAMEREF"));
        // Both grids keep their rows in this one table, told apart by LEVEL. Type, originator and
        // number are equal here, so LEVEL decides the order: the blank (0x20) of further action
        // sorts before the 'A' (0x41) of the actionee. That puts ACME at index 0 and BETA at 1.
        QCOMPARE(recipients.size(), 2);
        QCOMPARE(recipients[0].text("LEVEL"), QStringLiteral(" "));
        QCOMPARE(recipients[0].text("NAMEREF"), QStringLiteral("ACME    "));
        QCOMPARE(recipients[1].text("LEVEL"), QStringLiteral("A"));
        QCOMPARE(recipients[1].text("NAMEREF"), QStringLiteral("BETA    "));
        for (const Record &r : recipients) {
            QCOMPARE(r.text("MADEBY"), QStringLiteral("ACME    "));
            QCOMPARE(r.text("QUERYNO"), QStringLiteral("00001   "));
            QVERIFY(!r.flag("DEALTWITH"));
            QVERIFY(r.text("COMMENTS").isEmpty());
        }

        // The actionee has dealt with it: Space on its row ticks it and shades it.
        pages->setCurrentIndex(0);
        // The key has to reach the table inside the grid, so the inner view gets the focus, not
        // the grid.
        actionees->view()->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(actionees->view(), Qt::Key_Space);
        QVERIFY(actionees->row(0).tick);
        QCOMPARE(actionees->cellColour(0, 0), QColor(192, 192, 192));
        QVERIFY(rows("POPTQACT", "WHERE LEVEL = 'A'").value(0).flag("DEALTWITH"));
        // Ticking the actionee must change its row alone: neither the further-action recipient nor
        // the sheet may be marked.
        QVERIFY(!rows("POPTQACT", "WHERE LEVEL = ' '").value(0).flag("DEALTWITH"));
        QVERIFY(!rows("POPTQ").value(0).flag("DEALTWITH"));

        // Its comment, of two lines; the list shows the first.
        QVERIFY(press(w(d, "actioneeCommentsButton")));
        QVERIFY(activate(d));
        const QString storedComment =
            rows("POPTQACT", "WHERE LEVEL = 'A'").value(0).text("COMMENTS");
        QVERIFY2(!storedComment.contains(u'"') && !storedComment.contains(u'\n'),
                 qPrintable(storedComment));
        QCOMPARE(uncodeText(storedComment), memoTrim(comment + u'\n' + comment2));
        // The grid has room for one line, so only the text before the line break appears.
        QCOMPARE(actionees->row(0).cells.value(1), comment);

        // The sheet itself is dealt with: Space in the list; its text cells turn grey.
        list->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(list, Qt::Key_Space);
        QVERIFY(rows("POPTQ").value(0).flag("DEALTWITH"));
        // These are the three text columns. The tick column is checked below through its check
        // state.
        for (int c = 0; c < 3; ++c)
            QCOMPARE(background(list, 0, c), QColor(192, 192, 192));
        QCOMPARE(list->model()->index(0, SheetListModel::TickColumn).data(Qt::CheckStateRole),
                 QVariant(int(Qt::Checked)));
        // Still 1, the actionee ticked earlier: dealing with the sheet does not mark the
        // further-action recipient.
        QCOMPARE(rows("POPTQACT", "WHERE DEALTWITH = 1").size(), 1);

        // A second sheet, for BETA, which has no prefix; abandoned as raised.
        QVERIFY(press(w(d, "addSheetButton")));
        QVERIFY(activate(d));
        // Abandon ends the editing but does not take back the sheet, which was already stored when
        // it was raised. The list therefore has 2 rows afterwards.
        QVERIFY(press(w(d, "abandonButton")));
        QCOMPARE(list->model()->rowCount(), 2);
        // The three blanks in front are BETA's empty prefix.
        QCOMPARE(cell(list, 1, SheetListModel::ReferenceColumn), QStringLiteral("   00001   "));
        QCOMPARE(background(list, 1, 0), QColor(Qt::white));
        QCOMPARE(w<QLineEdit>(d, "originatorBox")->text(), QStringLiteral("BETA    "));
        QCOMPARE(actionees->rowCount(), 0);
        // The due date is filled in on leaving the first date box. That never happened for this
        // sheet, so none is stored.
        QVERIFY(rows("POPTQ", "WHERE MADEBY = 'BETA    '").value(0).date("RETNDATE").isNull());

        // Find brings ACME's sheet back with its recipients.
        QVERIFY(press(w(d, "findButton")));
        QVERIFY(activate(d));
        QCOMPARE(w<QLineEdit>(d, "originatorBox")->text(), QStringLiteral("ACME    "));
        QCOMPARE(list->currentIndex().row(), 0);
        // The search value is kept without padding, unlike the stored reference with its 8
        // characters.
        QCOMPARE(wp->sv.srcmadeby, QStringLiteral("ACME"));
        // BETA's sheet showed no actionees, so this row proves that the grid follows the sheet
        // that was found.
        QCOMPARE(actionees->rowCount(), 1);
        QVERIFY(actionees->row(0).tick);
        QCOMPARE(actionees->row(0).cells.value(1), comment);
        QCOMPARE(detailsEdit->toPlainText(), details + u'\n' + details2 + u'\n');
        QCOMPARE(retnDate->date(), due);

        // Deleting it takes its recipients with it; BETA's sheet becomes current.
        wp->ui.expect(QStringLiteral("Delete TQ's"), Ui::Answer::Yes,
                      QStringLiteral("Delete Item"));
        QVERIFY(press(w(d, "deleteButton")));
        QCOMPARE(rows("POPTQ").size(), 1);
        QCOMPARE(rows("POPTQ").value(0).text("MADEBY"), QStringLiteral("BETA    "));
        // Both recipients belonged to ACME's sheet, and BETA's never had one, so nothing may
        // remain.
        QCOMPARE(rows("POPTQACT").size(), 0);
        QCOMPARE(list->model()->rowCount(), 1);
        QCOMPARE(w<QLineEdit>(d, "originatorBox")->text(), QStringLiteral("BETA    "));
        QCOMPARE(actionees->rowCount(), 0);
        QCOMPARE(further->rowCount(), 0);
        QVERIFY(press(static_cast<ScreenBase &>(d).closeButton()));
    }

private slots:
    void init() {
        wp = std::make_unique<UiWorkplace>();
        folder = wp->dataFolder(QStringLiteral("HARBOUR"));
        wp->makeProjectDatabase(folder);
        // The description under which the database was chosen from the workstation list.
        wp->sv.projtitle = QStringLiteral("Harbour Works");
        // The session starts with no project chosen, and MENUPROJ is expected before MENUMAIN
        // although MENUMAIN is what the test opens.
        wp->sv.project.clear();
    }
    void cleanup() { wp.reset(); }

    void aDocumentControllersDay() {
        QMainWindow window;
        window.show();
        ScriptedUi &ui = wp->ui;
        ui.onScreen("MENUPROJ", [&](QDialog &d) {
            newProject(d);
            return 0;
        });
        ui.onScreen("WARNBACK", [](QDialog &d) {
            press(d.findChild<QAbstractButton *>(QStringLiteral("okButton")));
            return 0;
        });
        // The window is passed along because the project title appears on the main window, not on
        // the menu dialog.
        ui.onScreen("MENUMAIN", [&](QDialog &d) {
            mainMenu(d, window);
            return 0;
        });
        ui.onScreen("COMPANY", [&](QDialog &d) {
            companyList(d);
            return 0;
        });
        ui.onScreen("ADDCOMP", [&](QDialog &d) {
            addAcme(d);
            return 0;
        });
        // ADDCOMP is opened twice, and the handlers have to be registered in the order of use:
        // ACME first, because BETA starts as a copy of it.
        ui.onScreen("ADDCOMP", [&](QDialog &d) {
            addBeta(d);
            return 0;
        });
        ui.onScreen("TQTYPES", [&](QDialog &d) {
            queryTypes(d);
            return 0;
        });
        ui.onScreen("ADDTQTYP", [&](QDialog &d) {
            addType(d);
            return 0;
        });
        ui.onScreen("TQSHEETS", [&](QDialog &d) {
            querySheets(d);
            return 0;
        });
        ui.onScreen("TQORIGIN", [](QDialog &d) {
            raise(d, {}, {}, QStringLiteral("tq"), QStringLiteral("acme"), QStringLiteral("AC"));
            return 0;
        });
        // The second raise is offered the type and originator of the first sheet, where the first
        // raise found both boxes empty.
        ui.onScreen("TQORIGIN", [](QDialog &d) {
            raise(d, QStringLiteral("TQ"), QStringLiteral("ACME"), QStringLiteral("tq"),
                  QStringLiteral("beta"), QString());
            return 0;
        });
        ui.onScreen("ADDTQACT", [&](QDialog &d) {
            addActionee(d);
            return 0;
        });
        ui.onScreen("ADDTQACB", [&](QDialog &d) {
            addFurther(d);
            return 0;
        });
        ui.onScreen("TQCOMM", [&](QDialog &d) {
            comments(d);
            return 0;
        });
        ui.onScreen("FINDQSHT", [&](QDialog &d) {
            findFirst(d);
            return 0;
        });

        // -1 is neither Rejected (0) nor Accepted (1), so it shows up if openScreen never delivers
        // a result.
        int result = -1;
        QVERIFY(survive([&] { result = ui.openScreen(QStringLiteral("MENUMAIN"), {}); }));
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY(!ui.ended);
        QVERIFY2(ui.allMessagesShown(), qPrintable(ui.pendingMessages().join(u'|')));
        // Names are listed in the order of opening, so a screen comes before those opened from it.
        // The second TQORIGIN stands after TQCOMM because BETA's sheet is raised only when ACME's
        // is finished.
        const QStringList screens{"MENUPROJ", "WARNBACK", "MENUMAIN", "COMPANY",  "ADDCOMP",
                                  "ADDCOMP",  "TQTYPES",  "ADDTQTYP", "TQSHEETS", "TQORIGIN",
                                  "ADDTQACT", "ADDTQACB", "TQCOMM",   "TQORIGIN", "FINDQSHT"};
        QCOMPARE(ui.screensOpened, screens);

        // What the day left in the project database, read afresh.
        wp->context->closeProject();
        // Opened anew from the folder, so the counts come from what was written to the database
        // and not from anything the screens still held.
        auto stored = ProjectDatabase::open(folder);
        QCOMPARE(Tables::count(*stored, table("POPTQ")), qint64(1));
        QCOMPARE(Tables::count(*stored, table("POPTQACT")), qint64(0));
        // The project's own row, ACME and BETA.
        QCOMPARE(Tables::count(*stored, table("POPNM")), qint64(3));
        // The response time belongs to the company, so it must outlast the deleted sheet from
        // which it was learned.
        QCOMPARE(Tables::select(*stored, table("POPNM"), "WHERE NAMEREF = 'ACME    '")
                     .value(0)
                     .number("TQRETND"),
                 qint64(dueCount));
        QCOMPARE(wp->sv.project, QStringLiteral("HARBOUR"));
    }
};

QTEST_MAIN(TestWorkday)
#include "tst_workday.moc"
