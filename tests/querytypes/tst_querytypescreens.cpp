/*
 * Works the query type screens with key strokes and clicks, and checks both what they show and
 * what has reached the project database. A test first queues a handler for a screen name, then
 * opens the screen; the handler does the user's part and closes it. Buttons on TQTYPES open
 * further screens while its own handler is still running, so the handlers for those must be queued
 * beforehand. Expected messages are queued in the same way, and cleanup fails the test if one was
 * never shown.
 */
#include "core/querytypes/querytypes.h"
#include "core/querytypes/typedefaults.h"
#include "ui/querytypes/financiallabelsscreen.h"
#include "ui/querytypes/narrativesscreen.h"
#include "ui/querytypes/querytypesscreen.h"
#include "ui/widgets/recordgrid.h"
#include "uiworkplace.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {
using Labels = QMap<QString, QString>;

// Focus changes and key strokes depend on the window being active. The wait gives up after Qt's
// time limit and returns false, so callers must check the result.
bool activate(QDialog &d) {
    d.activateWindow();
    return QTest::qWaitForWindowActive(&d);
}

// Replaces the whole text and leaves the focus in the field, so that a test can look at the
// database before the field is left. Typing an empty string would send no key and keep the old
// text, hence the Delete key on the selection.
void typeInto(QLineEdit *edit, const QString &text) {
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
}

// Tab moves the focus on, which is what makes the screens act on a finished field.
void leave(QWidget *widget) {
    QTest::keyClick(widget, Qt::Key_Tab);
}

QPushButton *button(QObject *screen, const char *name) {
    return screen->findChild<QPushButton *>(QString::fromLatin1(name));
}

// The label fields carry the column name as their object name, so one string such as "QUERYNO"
// finds both the field on the screen and the value in the table. The result is null if there is no
// such field.
QLineEdit *edit(QObject *screen, const QString &name) {
    return screen->findChild<QLineEdit *>(name);
}

// The sheet labels of a request for information, which most codes share.
Labels requestLabels(const QString &queryNo, const QString &mciNo) {
    // Just the numbers of the query and of MCINO vary with the code; the other ten labels are
    // fixed.
    return {{"MADEBY", "Originator"},
            {"QUERYNO", queryNo},
            {"DATERECD", "Issued by Originator"},
            {"ISSUDATE", "Issued to Actionee"},
            {"RETNDATE", "Due Back from Actionee"},
            {"RETEDATE", "Returned from Actionee"},
            {"RETURNDATE", "Returned to Originator"},
            {"ACTION", "Action By"},
            {"ACTIONBY", "Further Action By"},
            {"DETAILS", "Details of Query"},
            {"FURTHER", "Details of Further Action"},
            {"MCINO", mciNo}};
}

// The labels expected for CVI and for codes beginning with SI. RETURNDATE and ACTIONBY are empty
// on purpose and must be stored as empty, not filled from the request labels.
Labels instructionLabels(const QString &queryNo, const QString &issued) {
    return {{"MADEBY", "Originator"}, {"QUERYNO", queryNo},     {"DATERECD", "Date Discussed"},
            {"ISSUDATE", issued},     {"RETNDATE", "Due Back"}, {"RETEDATE", "Received Back"},
            {"RETURNDATE", ""},       {"ACTION", "Issued To"},  {"ACTIONBY", ""},
            {"DETAILS", "Subject"},   {"FURTHER", "Details"},   {"MCINO", "A.I. No."}};
}

// These do not depend on the code, so newCodes adds them to the expected sheet labels of every
// row.
Labels financialDefaults() {
    return {{"VALUEEST", "Estimated Value"},
            {"VALUERPT", "Reported Value"},
            {"VALUECLI", "Client Offer"},
            {"VALUEAGR", "Value Agreed"},
            {"COSTEST", "Estimated Cost"},
            {"COSTRPT", "Reported Cost"},
            {"COSTSUB", "Sub-Con. Assessment"},
            {"COSTAGR", "Cost Agreed"},
            {"IMPACT", ""},
            {"ACTIVITY", ""},
            {"REVNO", ""}};
}
} // namespace

// Lets the map be used as a test data column. The macro must stand outside any namespace, and the
// alias is needed because the comma in QMap<QString, QString> would split the macro's argument.
Q_DECLARE_METATYPE(Labels)

// The type screen, the screen that adds a type, and the financial-label and narrative editors.
class TestQueryTypeScreens : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<UiWorkplace> w;
    Database &db() { return w->context->project(); }

    // The description is the code followed by " type", such as "RFI type", and later checks count
    // on that wording. The labels are the defaults that newType gives for the code.
    void addTypes(const QStringList &codes) {
        for (const QString &code : codes)
            QueryTypes::add(db(), QueryTypes::newType(code, code + QStringLiteral(" type")));
    }
    // Reads the database and not the screen, so comparing it with a field's text tells whether an
    // edit has been stored or is merely showing.
    QString label(const QString &code, const char *field) {
        return QueryTypes::label(db(), code, QString::fromLatin1(field));
    }

    // Runs TQTYPES with a handler that drives it once it is active.
    void runTypes(const std::function<void(QueryTypesScreen &)> &drive) {
        QueryTypesScreen screen(*w->context);
        // The handler receives a plain QDialog, so the screen itself is captured to give drive
        // access to list() and currentCode(). If the window does not become active the test is
        // failed outright; otherwise none of the checks in drive would run and the test would
        // pass.
        w->ui.onScreen(QStringLiteral("TQTYPES"), [&](QDialog &d) {
            if (activate(d))
                drive(screen);
            else
                QTest::qFail("screen not active", __FILE__, __LINE__);
            return 0;
        });
        w->ui.runScreen(&screen);
    }

private slots:
    void init() {
        w = std::make_unique<UiWorkplace>();
        w->makeProjectDatabase(w->dataFolder());
    }
    void cleanup() {
        // Has to come before the reset because the user interface with its pending messages
        // belongs to w. The messages not shown are listed in the failure text, parted by bars.
        QVERIFY2(w->ui.allMessagesShown(), qPrintable(w->ui.pendingMessages().join(u'|')));
        w.reset();
    }

    // Each row gives the keys typed, the padded code expected in the table, the description and
    // the sheet labels. Together the rows show that description and labels are chosen by separate
    // rules, so a code can match one and not the other.
    void newCodes_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("description");
        QTest::addColumn<Labels>("labels");
        // The description the screen opens with. A row that expects it is a code for which nothing
        // is proposed.
        const QString unchanged = QStringLiteral("Start");
        const Labels other = requestLabels("Ref No.", "Other Ref.");
        const Labels si = instructionLabels("SI No.", "Instruction Issued");
        QTest::newRow("CVI") << "CVI"
                             << "CVI"
                             << "Confirm. Verbal Instruction"
                             << instructionLabels("CVI No.", "Confirmation Issued");
        QTest::newRow("RFI") << "RFI"
                             << "RFI"
                             << "Request for Information" << requestLabels("RFI No.", "MCI No.");
        QTest::newRow("TQ") << "TQ"
                            << "TQ "
                            << "Technical Query" << requestLabels("TQ No.", "MCI No.");
        QTest::newRow("SQ") << "SQ"
                            << "SQ "
                            << "Site Query" << requestLabels("SQ No.", "MCI No.");
        QTest::newRow("SI") << "SI"
                            << "SI "
                            << "Site Instruction" << si;
        // The labels follow the first two letters, the description does not: SIX gets the labels
        // of SI but keeps "Start".
        QTest::newRow("SIX") << "SIX"
                             << "SIX" << unchanged << si;
        // The opposite of SIX: the description of TQ is proposed, but the labels are the general
        // ones with "Ref No." and "Other Ref.".
        QTest::newRow("TQX") << "TQX"
                             << "TQX"
                             << "Technical Query" << other;
        QTest::newRow("SQX") << "SQX"
                             << "SQX"
                             << "Site Query" << other;
        QTest::newRow("AIX") << "AIX"
                             << "AIX"
                             << "Architects Instruction" << other;
        // Described as an instruction, yet it gets the general labels and not those of SI.
        QTest::newRow("AI") << "AI"
                            << "AI "
                            << "Architects Instruction" << other;
        QTest::newRow("two letters") << "XY"
                                     << "XY " << unchanged << other;
        // The beginning of a known code is not enough to match it.
        QTest::newRow("one letter of CVI") << "C"
                                           << "C  " << unchanged << other;
        // An empty code is accepted and stored as three spaces.
        QTest::newRow("empty") << ""
                               << "   " << unchanged << other;
        QTest::newRow("typed in lower case")
            << "rfi"
            << "RFI"
            << "Request for Information" << requestLabels("RFI No.", "MCI No.");
    }

    // Leaving the code field proposes the description; "Save" adds the type with its labels.
    void newCodes() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, description);
        QFETCH(Labels, labels);
        w->ui.onScreen(QStringLiteral("ADDTQTYP"), [&](QDialog &d) {
            // The check macros leave with a plain return, which does not fit a handler that
            // returns an int. They therefore sit in an inner lambda without a result that is
            // called at once; a failed check ends that lambda and the handler still returns 0.
            [&] {
                QVERIFY(activate(d));
                QLineEdit *code = edit(&d, "code");
                QCOMPARE(code->text(), QStringLiteral("OLD"));
                QCOMPARE(edit(&d, "description")->text(), QStringLiteral("Start"));
                typeInto(code, typed);
                // Checked before the field is left: upper case is applied while typing, so "rfi"
                // already reads RFI. The field shows the code without its padding.
                QCOMPARE(code->text(), stored.trimmed());
                leave(code);
                QCOMPARE(edit(&d, "description")->text(), description);
                press(button(&d, "save"));
                QVERIFY(!d.isVisible());
            }();
            return 0;
        });
        QCOMPARE(w->ui.openScreen(QStringLiteral("ADDTQTYP"), {"OLD", "Start"}),
                 int(QDialog::Accepted));

        // Unlike lookup, find tells a missing row from one with empty fields, so this proves that
        // the row was added.
        const std::optional<Record> row = QueryTypes::find(db(), stored);
        QVERIFY(row);
        QCOMPARE(row->text(QStringLiteral("CODE")), stored);
        QCOMPARE(row->trimmed(QStringLiteral("DESC")), description);
        // The two sets share no field, so nothing is overwritten and 12 sheet labels plus 11
        // financial ones make 23 to compare. An empty label is expected as 30 spaces.
        labels.insert(financialDefaults());
        for (auto it = labels.begin(); it != labels.end(); ++it)
            QCOMPARE(row->text(it.key()), padded(it.value(), 30));
        for (const QString &f : QueryTypes::simplifiedFlagFields())
            QVERIFY(!row->flag(f));
    }

    void addingAnExistingCode() {
        addTypes({"RFI"});
        // Queued before the screen opens, because the message appears while "Save" is being
        // handled.
        w->ui.expect(QStringLiteral("Sorry - Type Already exists"), Ui::Answer::Ok,
                     QStringLiteral("Error"));
        w->ui.onScreen(QStringLiteral("ADDTQTYP"), [&](QDialog &d) {
            [&] {
                QVERIFY(activate(d));
                typeInto(edit(&d, "description"), QStringLiteral("Changed"));
                press(button(&d, "save"));
                // A refused save leaves the screen open with its contents, so the user can choose
                // another code.
                QVERIFY(d.isVisible());
                QCOMPARE(w->ui.shown.last().icon, Ui::Icon::Warning);
                // The close button adds nothing.
                typeInto(edit(&d, "code"), QStringLiteral("NEW"));
                QTest::keyClick(&d, Qt::Key_Escape);
                QVERIFY(!d.isVisible());
            }();
            return 0;
        });
        QCOMPARE(w->ui.openScreen(QStringLiteral("ADDTQTYP"), {"RFI", "RFI type"}),
                 int(QDialog::Rejected));
        // One row with its old description shows that neither the refused "Changed" nor the
        // abandoned NEW was written.
        QCOMPARE(QueryTypes::list(db()).size(), 1);
        QCOMPARE(QueryTypes::description(db(), "RFI"), QStringLiteral("RFI type"));
    }

    // Every change on TQTYPES is stored as the user leaves the field or changes the box.
    void typesStoreOnLeaving() {
        // Added out of order on purpose: the list sorts by code, giving CVI, RFI and TQ as rows 0,
        // 1 and 2, and the rows used below rely on that.
        addTypes({"TQ", "CVI", "RFI"});
        // Set beforehand for RFI alone, so the ticked box seen after changing to RFI must come
        // from that type's own row.
        QueryTypes::storeField(db(), "RFI", "SMCINO", true);
        runTypes([&](QueryTypesScreen &s) {
            RecordGrid *list = s.list();
            QCOMPARE(list->rowCount(), 3);
            QCOMPARE(list->row(0).cells, QStringList({"CVI", "CVI type"}));
            QCOMPARE(list->row(2).cells.at(0), QStringLiteral("TQ"));
            QCOMPARE(s.currentCode(), QStringLiteral("CVI"));
            QCOMPARE(edit(&s, "QUERYNO")->text(), QStringLiteral("CVI No."));
            QCOMPARE(edit(&s, "RETURNDATE")->text(), QString());

            // A label is stored when its field is left, not while it is typed.
            typeInto(edit(&s, "RETURNDATE"), QStringLiteral("Closed Out"));
            QCOMPARE(label("CVI", "RETURNDATE"), QString());
            leave(edit(&s, "RETURNDATE"));
            QCOMPARE(label("CVI", "RETURNDATE"), QStringLiteral("Closed Out"));
            // A cleared label is stored as empty and does not go back to its default.
            typeInto(edit(&s, "FURTHER"), QString());
            leave(edit(&s, "FURTHER"));
            QCOMPARE(label("CVI", "FURTHER"), QString());

            // A box is stored at once.
            auto *box = s.findChild<QCheckBox *>(QStringLiteral("SRETURNDT"));
            box->click();
            QVERIFY(QueryTypes::lookup(db(), "CVI").flag("SRETURNDT"));
            box->click();
            QVERIFY(!QueryTypes::lookup(db(), "CVI").flag("SRETURNDT"));

            // The description is edited in the list and stored on leaving the cell.
            QTableView *view = list->view();
            view->setFocus();
            // Row 2 is TQ and column 1 its description. Changing the current cell also moves the
            // label panel to that type. The list shows "TQ", while currentCode() keeps the
            // padding.
            view->setCurrentIndex(view->model()->index(2, 1));
            QCOMPARE(s.currentCode(), QStringLiteral("TQ "));
            QCOMPARE(edit(&s, "QUERYNO")->text(), QStringLiteral("TQ No."));
            QTest::keyClick(view, Qt::Key_F2);
            // F2 opens an editor inside the view, which takes the focus, so it is reached through
            // the focus widget. The check below stops the test if no editor was opened.
            auto *cell = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            QVERIFY(cell);
            cell->selectAll();
            QTest::keyClicks(cell, QStringLiteral("Technical Queries"));
            QCOMPARE(QueryTypes::description(db(), "TQ"), QStringLiteral("TQ type"));
            QTest::keyClick(cell, Qt::Key_Return);
            // Qt's item delegate commits on Return through a queued call, so the new text may
            // arrive only once events are processed. This compare retries until then, where a
            // plain one could run too early.
            QTRY_COMPARE(QueryTypes::description(db(), "TQ"), QStringLiteral("Technical Queries"));

            // A label being edited when another type is clicked goes to the type it was typed
            // for; the panel then shows the clicked type.
            typeInto(edit(&s, "MCINO"), QStringLiteral("Job No."));
            // The rectangle is in viewport coordinates, so the click is sent to the viewport and
            // not to the view.
            const QRect rfi = view->visualRect(view->model()->index(1, 0));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rfi.center());
            QCOMPARE(s.currentCode(), QStringLiteral("RFI"));
            // The order inside the screen matters: the label must be stored before the current
            // type changes, or "Job No." would land on RFI.
            QCOMPARE(label("TQ", "MCINO"), QStringLiteral("Job No."));
            QCOMPARE(label("RFI", "MCINO"), QStringLiteral("MCI No."));
            QCOMPARE(edit(&s, "MCINO")->text(), QStringLiteral("MCI No."));
            QVERIFY(s.findChild<QCheckBox *>(QStringLiteral("SMCINO"))->isChecked());

            // Closing with a label still being edited keeps it too.
            typeInto(edit(&s, "DETAILS"), QStringLiteral("Question"));
            QTest::keyClick(&s, Qt::Key_Escape);
            QVERIFY(!s.isVisible());
        });
        // RFI was current when the screen closed, so it gets the label, and TQ keeps its default.
        QCOMPARE(label("RFI", "DETAILS"), QStringLiteral("Question"));
        QCOMPARE(label("TQ", "DETAILS"), QStringLiteral("Details of Query"));
    }

    void addCodeShowsTheNewType() {
        addTypes({"RFI", "TQ"});
        w->ui.onScreen(QStringLiteral("ADDTQTYP"), [&](QDialog &d) {
            [&] {
                QVERIFY(activate(d));
                // The screen starts from the type current in the list, here row 1, TQ.
                QCOMPARE(edit(&d, "code")->text(), QStringLiteral("TQ"));
                QCOMPARE(edit(&d, "description")->text(), QStringLiteral("TQ type"));
                typeInto(edit(&d, "code"), QStringLiteral("SQ"));
                leave(edit(&d, "code"));
                press(button(&d, "save"));
            }();
            return 0;
        });
        runTypes([&](QueryTypesScreen &s) {
            s.list()->setCurrentRow(1);
            press(button(&s, "addCode"));
            // The list has been read again and sorted: SQ falls between RFI and TQ, so it is row
            // 1, and it is current although TQ was before.
            QCOMPARE(s.list()->rowCount(), 3);
            QCOMPARE(s.currentCode(), QStringLiteral("SQ "));
            QCOMPARE(s.list()->row(1).cells, QStringList({"SQ", "Site Query"}));
            QCOMPARE(edit(&s, "QUERYNO")->text(), QStringLiteral("SQ No."));
            QCOMPARE(s.focusWidget(), s.list()->view());
        });
    }

    // The current column holds the padded code expected after the deletion. The type before the
    // deleted one is taken; the first has none before it, so the one after it is used, and
    // deleting the only type leaves an empty code.
    void deleteMakesThePreviousTypeCurrent_data() {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<QString>("current");
        const QStringList three = {"AI", "RFI", "TQ"};
        QTest::newRow("first") << three << 0 << "RFI";
        QTest::newRow("middle") << three << 1 << "AI ";
        QTest::newRow("last") << three << 2 << "RFI";
        QTest::newRow("only") << QStringList{"RFI"} << 0 << "";
    }

    void deleteMakesThePreviousTypeCurrent() {
        QFETCH(QStringList, codes);
        QFETCH(int, deleted);
        QFETCH(QString, current);
        addTypes(codes);
        runTypes([&](QueryTypesScreen &s) {
            s.list()->setCurrentRow(deleted);
            press(button(&s, "deleteType"));
            QCOMPARE(s.list()->rowCount(), codes.size() - 1);
            QCOMPARE(s.currentCode(), current);
            // With no type left, label() finds no row and gives empty text, so the same compare
            // also covers the emptied panel. The fields must then be disabled, as there is no type
            // to store to.
            QCOMPARE(edit(&s, "QUERYNO")->text(),
                     QueryTypes::label(db(), current, QStringLiteral("QUERYNO")));
            QCOMPARE(edit(&s, "QUERYNO")->isEnabled(), !current.isEmpty());
        });
        QVERIFY(!QueryTypes::exists(db(), codes.at(deleted)));
        QCOMPARE(QueryTypes::list(db()).size(), codes.size() - 1);
    }

    // TQFINANCIAL stores nothing until "Save"; it edits the type current on TQTYPES.
    void financialLabelsCancelAndSave() {
        addTypes({"RFI", "TQ"});
        // Builds one handler for each way of closing. The flag is captured by value because the
        // returned lambda is used after this call has ended.
        auto drive = [&](bool save) {
            return [this, save](QDialog &d) {
                [&] {
                    QVERIFY(activate(d));
                    // Holds on the second opening too, since the first was closed without saving
                    // and its edits must not reappear.
                    QCOMPARE(edit(&d, "VALUEAGR")->text(), QStringLiteral("Value Agreed"));
                    QCOMPARE(edit(&d, "IMPACT")->text(), QString());
                    typeInto(edit(&d, "VALUEEST"), QString());
                    leave(edit(&d, "VALUEEST"));
                    typeInto(edit(&d, "IMPACT"), QStringLiteral("Programme Impact"));
                    leave(edit(&d, "IMPACT"));
                    // Both fields have been left by now, and on TQTYPES that would have stored
                    // them. Here the old label must still be in the table.
                    QCOMPARE(label("TQ", "VALUEEST"), QStringLiteral("Estimated Value"));
                    if (save)
                        press(button(&d, "save"));
                    else
                        QTest::keyClick(&d, Qt::Key_Escape);
                    QVERIFY(!d.isVisible());
                }();
                return 0;
            };
        };
        w->ui.onScreen(QStringLiteral("TQFINANCIAL"), drive(false));
        w->ui.onScreen(QStringLiteral("TQFINANCIAL"), drive(true));
        runTypes([&](QueryTypesScreen &s) {
            s.list()->setCurrentRow(1);
            press(button(&s, "financialDetails"));
            // Checked between the two openings, the only moment at which a cancel that stored
            // something could be told from the later save.
            QCOMPARE(label("TQ", "VALUEEST"), QStringLiteral("Estimated Value"));
            QCOMPARE(label("TQ", "IMPACT"), QString());
            QCOMPARE(s.focusWidget(), s.list()->view());
            press(button(&s, "financialDetails"));
        });
        QCOMPARE(label("TQ", "VALUEEST"), QString());
        QCOMPARE(label("TQ", "IMPACT"), QStringLiteral("Programme Impact"));
        QCOMPARE(label("TQ", "COSTSUB"), QStringLiteral("Sub-Con. Assessment"));
        // RFI is row 0 and was not current, so the save must have passed it by.
        QCOMPARE(label("RFI", "IMPACT"), QString());
        // The names in the order of opening show that both queued handlers were used, one for each
        // press of the button.
        QCOMPARE(w->ui.screensOpened, QStringList({"TQTYPES", "TQFINANCIAL", "TQFINANCIAL"}));
    }

    // TQNARRATIVE stores nothing until "Save" and keeps the line breaks of the text.
    void narrativesCancelAndSave() {
        addTypes({"RFI"});
        // A text that came with its own line feeds is kept as it is when it is not changed.
        const QString second = QStringLiteral("Kept\n\nas it was\n");
        QueryTypes::storeField(db(), "RFI", "FURPRENAR", second);
        // Uses the Return key for the breaks, as a user would. The blank line, the two leading
        // spaces and the break at the end are there to catch any trimming.
        auto typeLines = [](QPlainTextEdit *e) {
            e->setFocus();
            QTest::keyClicks(e, QStringLiteral("Please reply"));
            QTest::keyClick(e, Qt::Key_Return);
            QTest::keyClick(e, Qt::Key_Return);
            QTest::keyClicks(e, QStringLiteral("  within 7 days"));
            QTest::keyClick(e, Qt::Key_Return);
        };
        const QString typed = QStringLiteral("Please reply\n\n  within 7 days\n");
        auto narrative = [](QDialog &d, const char *name) {
            return d.findChild<QPlainTextEdit *>(QString::fromLatin1(name));
        };
        // Handlers are taken in order: the first edits and closes, the second edits and saves.
        w->ui.onScreen(QStringLiteral("TQNARRATIVE"), [&](QDialog &d) {
            [&] {
                QVERIFY(activate(d));
                QCOMPARE(narrative(d, "ACTPRENAR")->toPlainText(), QString());
                QCOMPARE(narrative(d, "FURPRENAR")->toPlainText(), second);
                typeLines(narrative(d, "ACTPRENAR"));
                press(d.findChild<QToolButton *>(QStringLiteral("closeButton")));
            }();
            return 0;
        });
        w->ui.onScreen(QStringLiteral("TQNARRATIVE"), [&](QDialog &d) {
            [&] {
                QVERIFY(activate(d));
                // The editor must be empty again at this point. Had the first, unsaved text been
                // kept, it would now be in the table twice.
                typeLines(narrative(d, "ACTPRENAR"));
                press(button(&d, "save"));
            }();
            return 0;
        });
        runTypes([&](QueryTypesScreen &s) {
            press(button(&s, "narratives"));
            QCOMPARE(QueryTypes::lookup(db(), "RFI").text("ACTPRENAR"), QString());
            press(button(&s, "narratives"));
        });
        const Record rfi = QueryTypes::lookup(db(), "RFI");
        // Typed text is stored with CR LF breaks, while the untouched second narrative keeps its
        // bare line feeds, although both were on the screen when it was saved.
        QCOMPARE(rfi.text("ACTPRENAR"),
                 QString(typed).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
        QCOMPARE(rfi.text("FURPRENAR"), second);

        // The saved text comes back with the same lines.
        NarrativesScreen again(*w->context, QStringLiteral("RFI"));
        // The screen is not shown here: its editors are filled on construction. CR LF from the
        // table must read as single line feeds again.
        QCOMPARE(again.findChild<QPlainTextEdit *>("ACTPRENAR")->toPlainText(), typed);
    }

    void financialLabelsOfAMissingType() {
        // A type deleted meanwhile shows empty labels; "Save" writes nothing and says so.
        FinancialLabelsScreen screen(*w->context, QStringLiteral("ZZZ"));
        QCOMPARE(edit(&screen, "VALUEEST")->text(), QString());
        w->ui.expect(QStringLiteral("This query type has been deleted by another user: nothing "
                                    "could be stored"),
                     Ui::Answer::Ok, QStringLiteral("Error"));
        press(button(&screen, "save"));
        QVERIFY(w->ui.allMessagesShown());
        // Saving updates an existing row and must not create one, so the table stays empty.
        QCOMPARE(QueryTypes::list(db()).size(), 0);
    }
};

// Supplies the main function, with the application object that the widgets need before any of them
// is created.
QTEST_MAIN(TestQueryTypeScreens)
#include "tst_querytypescreens.moc"
