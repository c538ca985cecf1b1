/*
 * Runs eight editing screens through the same script of clashing edits, with two connections open
 * on one project database. caseFor() turns a screen's code into a Case, a set of functions that
 * open it, type, save and read back, so that secondSave() and deletedElsewhere() need no code of
 * their own per screen. The order matters throughout: the screen opens and reads its record, the
 * second connection then writes or deletes, and the save comes last. An expected message or dialog
 * is announced to the fixture's ui before the click that raises it, and cleanup() fails the test
 * if an expected message did not appear. init() builds the whole database anew for each data row,
 * so a row may delete or overwrite what it likes.
 */
#include "base/amounts.h"
#include "core/editing/editconflict.h"
#include "core/projects/projectdetails.h"
#include "core/projects/projectloader.h"
#include "core/queries/recipients.h"
#include "core/queries/recipientworklist.h"
#include "core/querytypes/querytypes.h"
#include "registerfixture.h"
#include "storage/projectdatabase.h"
#include "storage/systemparameters.h"
#include "ui/companies/editcompanyscreen.h"
#include "ui/projects/projectdetailsscreen.h"
#include "ui/projects/projectselectionscreen.h"
#include "ui/queries/commentsscreen.h"
#include "ui/queries/financialdetailsscreen.h"
#include "ui/queries/querysheetsscreen.h"
#include "ui/querytypes/financiallabelsscreen.h"
#include "ui/querytypes/narrativesscreen.h"
#include "ui/querytypes/querytypesscreen.h"
#include "ui/widgets/recordgrid.h"
#include "uiworkplace.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using Subject = EditConflict::Subject;

namespace {
// The key of the sheet that init() stores. Being at namespace scope, it is usable in the lambdas
// of caseFor() without a capture.
const QuerySheets::SheetKey sheetKey = QuerySheets::SheetKey::of("ABC", "TQ", "00001");

// Long texts are stored through encodeText(), so they have to be decoded before they can be
// compared with what was typed. The trim means that a difference in leading or trailing blanks
// goes unnoticed.
QString plain(const QString &stored) {
    return uncodeText(stored).trimmed();
}

// Callers use the result at once without a null check, so a missing widget ends the whole program
// through qFatal(). The widget must match both the object name and the type T: a right name on
// another widget class counts as missing.
template <class T> T *find(QObject *screen, const QString &name) {
    T *found = screen->findChild<T *>(name);
    if (!found)
        qFatal("no widget %s", qPrintable(name));
    return found;
}

QLineEdit *line(QObject *screen, const QString &name) {
    return find<QLineEdit>(screen, name);
}

QPlainTextEdit *text(QObject *screen, const QString &name) {
    return find<QPlainTextEdit>(screen, name);
}

// Amounts are stored as whole numbers of hundredths: the 33333 stored for a typed 333.33 comes
// back as "333.33", so stored and typed values can be compared as text.
QString amount(const Record &row, const QString &field) {
    return Amounts::format(row.number(field), 2);
}
} // namespace

// Each editing screen while a second copy of the program (a second connection to the project
// database) changes the record it edits: the save is refused with the message, the user sees
// their version or keeps theirs own, nothing is lost, and fields the screen did not change are not
// written back.
class TestEditConflicts : public QObject {
    Q_OBJECT

private:
    // Replaced by init() before each test function and data row; db() and the lambdas of caseFor()
    // go through it when they are called.
    std::unique_ptr<RegisterFixture> f;
    // The second copy of the program: its own connection, so its writes bypass the screens and the
    // connection they use.
    std::unique_ptr<Database> other;
    // The list handed to CommentsScreen together with one of its rows. As a member it outlives the
    // screen, which is a local variable of the test.
    RecipientWorkList comments;

    // The connection the screens under test work on. Reading results through it also shows that
    // the changes of the other connection are visible here.
    Database &db() { return f->w->context->project(); }

    // One editing screen: the field the user edits here ("mine") and another field of the same
    // record that only the other copy changes ("theirs").
    struct Case {
        // Selects the wording that secondSave() expects from EditConflict::changedText().
        Subject subject;
        // Whether the screen shows "theirs" among the fields it edits: a change there alone is a
        // change of the record the user edits. Screens that store one field at a time do not.
        bool watchesTheirs = true;
        // Has to leave the screen ready for typing, with the record already read, because the test
        // lets the other copy write straight afterwards.
        std::function<std::unique_ptr<QWidget>()> open;
        std::function<void(QWidget &, const QString &)> typeMine;
        std::function<void(QWidget &)> save;
        std::function<QString(QWidget &)> shownMine;
        // Empty for TQCOMM, so secondSave() tests it before the call: calling an empty
        // std::function throws.
        std::function<QString(QWidget &)> shownTheirs; // none: the screen does not show it
        // The two write functions take the text in the form the user would type and convert it to
        // the stored form themselves. They get the database as a parameter, and the test passes
        // the second connection.
        std::function<void(Database &, const QString &)> writeMine;
        std::function<void(Database &, const QString &)> writeTheirs;
        // The two read functions undo that conversion, so that their result equals the typed text:
        // trimmed, decoded or formatted as the field needs.
        std::function<QString(Database &)> storedMine;
        std::function<QString(Database &)> storedTheirs;
        // Whether the screen is still open (or, for the sheet editor, still editing).
        std::function<bool(QWidget &)> stillEditing;
    };

    // The returned function keeps the pointer, not a copy of the name, so pass string literals.
    // The button is looked up when the function runs, on the screen it is given.
    static std::function<void(QWidget &)> click(const char *button) {
        return
            [button](QWidget &s) { find<QPushButton>(&s, QString::fromLatin1(button))->click(); };
    }
    // Serves as stillEditing for screens that close after a successful save: the closed widget is
    // no longer visible, but the test's unique_ptr still keeps the object alive to be asked.
    static bool visible(QWidget &s) { return s.isVisible(); }

    // The screen must really be shown, because visible() would otherwise report a screen that was
    // never shown as closed.
    template <class Screen, class... Args> static std::unique_ptr<QWidget> shown(Args &&...args) {
        auto screen = std::make_unique<Screen>(std::forward<Args>(args)...);
        screen->show();
        return screen;
    }

    // Dereferences the result unchecked, so the sheet must exist; deletedElsewhere() counts rows
    // instead of calling this.
    Record storedSheet(Database &d) { return *QuerySheets::read(d, sheetKey); }
    // Writes one column directly, past the checks of the sheet editor. The value must already be
    // in its stored form: encoded for long texts, whole hundredths for amounts.
    void writeSheet(Database &d, const QString &field, const QVariant &value) {
        Tables::update(d, QuerySheets::table(), {{field, value}}, QuerySheets::whereKey(),
                       sheetKey.binds());
    }
    // NAMEREF is stored padded to eight characters, so the key is "ABC" and five blanks. As with
    // the sheet, the row must exist.
    Record storedCompany(Database &d) {
        return *Tables::selectOne(d, Schema::table("POPNM"), "WHERE NAMEREF = ?", {"ABC     "});
    }
    void writeCompany(Database &d, const QString &field, const QString &value) {
        Tables::update(d, Schema::table("POPNM"), {{field, value}}, "WHERE NAMEREF = ?",
                       {"ABC     "});
    }
    Record storedType(Database &d) { return QueryTypes::lookup(d, "TQ"); }
    // Valid only after the open function of the TQCOMM case has filled the list; before that there
    // is no row 0.
    const Record &recipientRow() { return comments.rows().at(0); }

    // The lambdas capture this and reach the fixture when called, so a Case must not be used
    // beyond the test that built it. A name without a branch leaves the functions empty, so a new
    // row in the data tables needs a branch here as well.
    Case caseFor(const QString &screen) {
        Case c;
        if (screen == u"TQSHEETS") {
            c.subject = Subject::Sheet;
            // The editor opens for viewing; the click on Edit starts the edit, and so fixes the
            // version that the save later compares with.
            c.open = [this] {
                auto s = shown<QuerySheetsScreen>(*f->w->context);
                find<QPushButton>(s.get(), "editButton")->click();
                return s;
            };
            c.typeMine = [](QWidget &s, const QString &v) { line(&s, "mcinoField")->setText(v); };
            c.save = click("saveButton");
            c.shownMine = [](QWidget &s) { return line(&s, "mcinoField")->text().trimmed(); };
            c.shownTheirs = [](QWidget &s) {
                return text(&s, "furtherEdit")->toPlainText().trimmed();
            };
            c.writeMine = [this](Database &d, const QString &v) { writeSheet(d, "MCINO", v); };
            c.writeTheirs = [this](Database &d, const QString &v) {
                writeSheet(d, "FURTHER", encodeText(v));
            };
            c.storedMine = [this](Database &d) { return storedSheet(d).trimmed("MCINO"); };
            c.storedTheirs = [this](Database &d) { return plain(storedSheet(d).text("FURTHER")); };
            // The cast holds because the open function of this same case made the screen.
            // Visibility would not do here, as the sheet editor stays open after a save.
            c.stillEditing = [](QWidget &s) {
                return static_cast<QuerySheetsScreen &>(s).isEditing();
            };
        } else if (screen == u"EDITCOMP") {
            c.subject = Subject::CompanyDetails;
            c.open = [this] {
                // The screen is given nothing but the context, so the company to edit is chosen
                // through the session value, which must be set before the screen is built.
                f->w->sv.nameref = "ABC";
                return shown<EditCompanyScreen>(*f->w->context);
            };
            c.typeMine = [](QWidget &s, const QString &v) { line(&s, "name")->setText(v); };
            c.save = click("saveButton");
            c.shownMine = [](QWidget &s) { return line(&s, "name")->text(); };
            c.shownTheirs = [](QWidget &s) { return line(&s, "contact")->text(); };
            c.writeMine = [this](Database &d, const QString &v) { writeCompany(d, "NAME", v); };
            c.writeTheirs = [this](Database &d, const QString &v) {
                writeCompany(d, "CONTACT", v);
            };
            c.storedMine = [this](Database &d) { return storedCompany(d).trimmed("NAME"); };
            c.storedTheirs = [this](Database &d) { return storedCompany(d).trimmed("CONTACT"); };
            c.stillEditing = visible;
        } else if (screen == u"EDITPROJ") {
            c.subject = Subject::ProjectDetails;
            c.open = [this] {
                return shown<ProjectDetailsScreen>(*f->w->context, QVariantList{"P1"});
            };
            c.typeMine = [](QWidget &s, const QString &v) { line(&s, "projectTitle")->setText(v); };
            c.save = click("saveButton");
            c.shownMine = [](QWidget &s) { return line(&s, "projectTitle")->text(); };
            c.shownTheirs = [](QWidget &s) {
                return QString::number(find<QSpinBox>(&s, "turnaround")->value());
            };
            // PROJECTNO is a padded key too, here ten characters wide; an unpadded "P1" would risk
            // matching no row.
            c.writeMine = [](Database &d, const QString &v) {
                const QString where = QStringLiteral("WHERE PROJECTNO = ?");
                Tables::update(d, Schema::table("POPPJ"), {{"PROJTITLE", v}}, where,
                               {padded("P1", 10)});
            };
            // The turnaround is not a column of the project record: it is kept as a mapped system
            // parameter, two characters wide. "9" is stored as " 9", and the loader returns it as
            // the number 9, which reads "9" again.
            c.writeTheirs = [](Database &d, const QString &v) {
                SystemParameters::setMappedToByRef(d, "0", "TQ", v.rightJustified(2));
            };
            c.storedMine = [](Database &d) {
                return ProjectDetails::findProject(d, "P1")->trimmed("PROJTITLE");
            };
            c.storedTheirs = [](Database &d) {
                return QString::number(ProjectLoader::turnaroundDays(d));
            };
            c.stillEditing = visible;
        } else if (screen == u"TQTYPES") {
            c.subject = Subject::QueryType;
            c.watchesTheirs = false;
            c.open = [this] { return shown<QueryTypesScreen>(*f->w->context); };
            // setText() does not emit editingFinished(), so typing alone stores nothing; the save
            // function has to emit the signal itself.
            c.typeMine = [](QWidget &s, const QString &v) { line(&s, "QUERYNO")->setText(v); };
            // Leaving the field stores it.
            c.save = [](QWidget &s) { emit line(&s, "QUERYNO")->editingFinished(); };
            c.shownMine = [](QWidget &s) { return line(&s, "QUERYNO")->text(); };
            c.shownTheirs = [](QWidget &s) { return line(&s, "DATERECD")->text(); };
            c.writeMine = [](Database &d, const QString &v) {
                QueryTypes::storeField(d, "TQ", "QUERYNO", v);
            };
            c.writeTheirs = [](Database &d, const QString &v) {
                QueryTypes::storeField(d, "TQ", "DATERECD", v);
            };
            c.storedMine = [this](Database &d) { return storedType(d).trimmed("QUERYNO"); };
            c.storedTheirs = [this](Database &d) { return storedType(d).trimmed("DATERECD"); };
            // This screen has no state that ends with a save, so the answer is fixed and
            // secondSave() leaves out the check that editing is over.
            c.stillEditing = [](QWidget &) { return true; };
        } else if (screen == u"TQFINANCIAL") {
            c.subject = Subject::FinancialLabels;
            c.open = [this] { return shown<FinancialLabelsScreen>(*f->w->context, QString("TQ")); };
            c.typeMine = [](QWidget &s, const QString &v) { line(&s, "COSTEST")->setText(v); };
            c.save = click("save");
            c.shownMine = [](QWidget &s) { return line(&s, "COSTEST")->text(); };
            c.shownTheirs = [](QWidget &s) { return line(&s, "VALUEEST")->text(); };
            c.writeMine = [](Database &d, const QString &v) {
                QueryTypes::storeField(d, "TQ", "COSTEST", v);
            };
            c.writeTheirs = [](Database &d, const QString &v) {
                QueryTypes::storeField(d, "TQ", "VALUEEST", v);
            };
            c.storedMine = [this](Database &d) { return storedType(d).trimmed("COSTEST"); };
            c.storedTheirs = [this](Database &d) { return storedType(d).trimmed("VALUEEST"); };
            c.stillEditing = visible;
        } else if (screen == u"TQNARRATIVE") {
            c.subject = Subject::Narratives;
            c.open = [this] { return shown<NarrativesScreen>(*f->w->context, QString("TQ")); };
            c.typeMine = [](QWidget &s, const QString &v) {
                text(&s, "FURPRENAR")->setPlainText(v);
            };
            c.save = click("save");
            c.shownMine = [](QWidget &s) { return text(&s, "FURPRENAR")->toPlainText(); };
            c.shownTheirs = [](QWidget &s) { return text(&s, "ACTPRENAR")->toPlainText(); };
            c.writeMine = [](Database &d, const QString &v) {
                QueryTypes::storeField(d, "TQ", "FURPRENAR", v);
            };
            c.writeTheirs = [](Database &d, const QString &v) {
                QueryTypes::storeField(d, "TQ", "ACTPRENAR", v);
            };
            c.storedMine = [this](Database &d) { return storedType(d).text("FURPRENAR"); };
            c.storedTheirs = [this](Database &d) { return storedType(d).text("ACTPRENAR"); };
            c.stillEditing = visible;
        } else if (screen == u"TQFINDETL") {
            c.subject = Subject::FinancialDetails;
            c.open = [this] {
                return shown<FinancialDetailsScreen>(
                    *f->w->context, QVariantList{sheetKey.madeby, sheetKey.type, sheetKey.queryno});
            };
            c.typeMine = [](QWidget &s, const QString &v) { line(&s, "costest")->setText(v); };
            c.save = click("save");
            c.shownMine = [](QWidget &s) { return line(&s, "costest")->text(); };
            c.shownTheirs = [](QWidget &s) { return line(&s, "valueest")->text(); };
            // writeSheet() wants the stored form, so the text is parsed at two decimals first:
            // "555.55" is written as 55555.
            c.writeMine = [this](Database &d, const QString &v) {
                writeSheet(d, "COSTEST", Amounts::parse(v, 2, 99999999999).units);
            };
            c.writeTheirs = [this](Database &d, const QString &v) {
                writeSheet(d, "VALUEEST", Amounts::parse(v, 2, 99999999999).units);
            };
            c.storedMine = [this](Database &d) { return amount(storedSheet(d), "COSTEST"); };
            c.storedTheirs = [this](Database &d) { return amount(storedSheet(d), "VALUEEST"); };
            c.stillEditing = visible;
        } else if (screen == u"TQCOMM") {
            c.subject = Subject::Comments;
            // The comments screen edits the comments alone; the tick is the recipient list's.
            c.watchesTheirs = false;
            // The list is a member and outlives a data row, so it is cleared first; otherwise row
            // 0 would still be the recipient read for an earlier row.
            c.open = [this] {
                comments.clear();
                for (const Record &r : Recipients::forSheet(db(), sheetKey, "A"))
                    comments.put(r);
                return shown<CommentsScreen>(*f->w->context, recipientRow(), comments, false);
            };
            c.typeMine = [](QWidget &s, const QString &v) {
                text(&s, "commentsEdit")->setPlainText(v);
            };
            c.save = click("saveButton");
            c.shownMine = [](QWidget &s) {
                return text(&s, "commentsEdit")->toPlainText().trimmed();
            };
            // The company reference alone picks the right row, since init() adds a single
            // recipient. A fixture with XYZ on a second sheet would need the sheet key here too.
            c.writeMine = [this](Database &d, const QString &v) {
                Tables::update(d, Recipients::table(), {{"COMMENTS", encodeText(v)}},
                               "WHERE NAMEREF = ?", {"XYZ     "});
            };
            // The tick is a flag, so the text stands for it: "ticked" stores true and any other
            // text false. storedTheirs translates the flag back to the same words.
            c.writeTheirs = [](Database &d, const QString &v) {
                Tables::update(d, Recipients::table(), {{"DEALTWITH", v == u"ticked"}},
                               "WHERE NAMEREF = ?", {"XYZ     "});
            };
            c.storedMine = [](Database &d) {
                return plain(Recipients::forSheet(d, sheetKey).at(0).text("COMMENTS"));
            };
            c.storedTheirs = [](Database &d) {
                return Recipients::forSheet(d, sheetKey).at(0).flag("DEALTWITH")
                           ? QStringLiteral("ticked")
                           : QStringLiteral("not ticked");
            };
            c.stillEditing = visible;
        }
        return c;
    }

private slots:
    // Qt Test calls this before each test function and each of its data rows, so no row sees what
    // another one stored.
    void init() {
        f = std::make_unique<RegisterFixture>(std::make_unique<UiWorkplace>());
        f->addCompany("ABC", "AB", 7);
        f->addCompany("XYZ");
        // The two narratives start with different texts, so a screen that mixed up the two fields
        // would fail the comparisons.
        QMap<QString, QString> labels = RegisterFixture::queryLabels();
        labels.insert("ACTPRENAR", "first narrative");
        labels.insert("FURPRENAR", "second narrative");
        f->addTypeWithLabels("TQ", "Technical Query", labels);
        // A due-back date at the company's own response days: a save asks nothing about them.
        f->addSheet("ABC", "TQ", "00001",
                    {{"DATERECD", QDate(2024, 3, 4)},
                     {"RETNDATE", QDate(2024, 3, 13)},
                     {"MCINO", "MCI-1"},
                     {"DETAILS", encodeText("details as they were")},
                     {"FURTHER", encodeText("further as it was")},
                     {"VALUEEST", qint64(10000)},
                     {"COSTEST", qint64(20000)}});
        f->addRecipientPlainText(sheetKey, "A", "XYZ", false, "comments as they were");
        // If this check fails, init() returns here and Qt Test skips the test function, so a test
        // does not run without its second connection.
        QCOMPARE(ProjectDetails::createProject(db(), f->w->sv, "P1", "Title as it was"),
                 ProjectDetails::CreateOutcome::Created);
        // Starts the turnaround at 5, so that the 9 stored by the other copy is a real change.
        SystemParameters::setMappedToByRef(db(), "0", "TQ", " 5");
        // Opened on the same data location as the fixture's own connection, once the starting
        // records are in place.
        other = ProjectDatabase::open(f->w->sv.datalocation);
    }
    // Runs after each data row, and catches an expected message that did not come even where the
    // test itself does not look.
    void cleanup() {
        QVERIFY2(f->w->ui.allMessagesShown(), qPrintable(f->w->ui.pendingMessages().join(" | ")));
        // The second connection works on the database in the fixture's data location, so it is
        // closed before the fixture goes.
        other.reset();
        f.reset();
    }

    void secondSave_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("mine");   // what the user types here
        QTest::addColumn<QString>("theirs"); // what the other copy stores in the other field
        QTest::addColumn<bool>("sameField"); // the other copy also stores the field typed here
        QTest::addColumn<bool>("keepMine");  // the answer to the message
        // The "theirs" texts must be written exactly as storedTheirs returns them, such as "9",
        // "444.44" or "ticked", because they are compared with it. Each "mine" must differ from
        // the value init() stores, or there would be no edit to save.
        const struct {
            const char *screen;
            const char *mine;
            const char *theirs;
        } screens[] = {{"TQSHEETS", "MCI-MINE", "further action of theirs"},
                       {"EDITCOMP", "Name of mine", "Contact of theirs"},
                       {"EDITPROJ", "Title of mine", "9"},
                       {"TQTYPES", "Number of mine", "Date of theirs"},
                       {"TQFINANCIAL", "Cost label of mine", "Value label of theirs"},
                       {"TQNARRATIVE", "narrative of mine", "narrative of theirs"},
                       {"TQFINDETL", "333.33", "444.44"},
                       {"TQCOMM", "comments of mine", "ticked"}};
        // Eight screens, two choices of field and two answers give 8 x 2 x 2 = 32 rows. Where no
        // message comes up, the answer plays no part and the two rows run alike.
        for (const auto &s : screens) {
            for (const bool sameField : {false, true}) {
                for (const bool keepMine : {false, true}) {
                    QTest::addRow("%s, %s, %s", s.screen, sameField ? "same field" : "other field",
                                  keepMine ? "keep mine" : "show theirs")
                        << s.screen << s.mine << s.theirs << sameField << keepMine;
                }
            }
        }
    }
    // The user edits here while the other copy stores; the user then saves.
    void secondSave() {
        QFETCH(QString, screen);
        QFETCH(QString, mine);
        QFETCH(QString, theirs);
        QFETCH(bool, sameField);
        QFETCH(bool, keepMine);
        const Case c = caseFor(screen);
        // Read before anything is written: this is what must still be stored if the other copy
        // leaves the field alone and the user gives up the edit.
        const QString mineBefore = c.storedMine(db());
        // The financial screen's field is parsed as an amount, so it needs a number; the others
        // take any text. The value differs from both the starting and the typed one, so the checks
        // can tell the three apart.
        const QString theirMine =
            screen == u"TQFINDETL" ? QStringLiteral("555.55") : QStringLiteral("theirs here too");
        // With sameField false, TQTYPES and TQCOMM save without a question, which makes 4 rows;
        // the other 28 expect the message.
        const bool conflict = sameField || c.watchesTheirs;

        // The screen must open before the other copy writes. Opened afterwards, it would start
        // from the new version and there would be no conflict to find.
        std::unique_ptr<QWidget> s = c.open();
        c.writeTheirs(*other, theirs);
        if (sameField)
            c.writeMine(*other, theirMine);
        c.typeMine(*s, mine);
        // The answer is laid down before the save, because the question comes up while the save is
        // running. Yes keeps the user's version, No shows the other one.
        if (conflict)
            f->w->ui.expect(EditConflict::changedText(c.subject),
                            keepMine ? Ui::Answer::Yes : Ui::Answer::No,
                            QStringLiteral("Changed by Another User"));
        c.save(*s);
        // Checked here as well as in cleanup(), because the next step takes the last message
        // shown, which must be the one just expected.
        QVERIFY2(f->w->ui.allMessagesShown(), qPrintable(f->w->ui.pendingMessages().join(" | ")));
        if (conflict) {
            const Ui::Message &asked = f->w->ui.shown.last();
            QCOMPARE(asked.buttonTexts, QStringList({"Keep Mine", "Show Their Version"}));
            // The default is No, the answer that shows their version, so a careless confirmation
            // does not overwrite the other user's work.
            QCOMPARE(asked.defaultAnswer, Ui::Answer::No);
        }

        // The other copy's change to the field this screen did not change is never lost.
        QCOMPARE(c.storedTheirs(db()), theirs);
        // Without a conflict, or with "Keep Mine", the typed text must be stored and the edit
        // finished. The rest of the function covers the other answer alone.
        if (!conflict || keepMine) {
            QCOMPARE(c.storedMine(db()), mine);
            if (screen != u"TQTYPES")
                QVERIFY(!c.stillEditing(*s));
            return;
        }
        // Their version is shown, and stored as they left it; what was typed here is dropped
        // by the user's choice.
        const QString storedThere = sameField ? theirMine : mineBefore;
        QCOMPARE(c.storedMine(db()), storedThere);
        QVERIFY(c.stillEditing(*s));
        QCOMPARE(c.shownMine(*s), storedThere);
        if (c.shownTheirs)
            QCOMPARE(c.shownTheirs(*s), theirs);
        // Their version is now the one the edit starts from: saving again asks nothing.
        c.typeMine(*s, mine);
        // No message is announced this time. A screen that still compared with the version it
        // first read would find a conflict again and not store the text.
        c.save(*s);
        QCOMPARE(c.storedMine(db()), mine);
        QCOMPARE(c.storedTheirs(db()), theirs);
    }

    // The sheet editor shows the sheet from before another copy changed it: Edit reads it
    // afresh, so the save keeps the other copy's due-back date and further action.
    void editReadsTheSheetAfresh() {
        // Does not use caseFor(), whose open function clicks Edit at once: here the other copy has
        // to write between showing the sheet and starting the edit.
        auto s = std::make_unique<QuerySheetsScreen>(*f->w->context);
        s->show();
        QCOMPARE(text(s.get(), "furtherEdit")->toPlainText().trimmed(),
                 QStringLiteral("further as it was"));
        // 22 March 2024 is a Friday, 4 + 5 + 5 = 14 working days after Monday 4 March.
        writeSheet(*other, "RETNDATE", QDate(2024, 3, 22));
        writeSheet(*other, "FURTHER", encodeText("further action of theirs"));
        find<QPushButton>(s.get(), "editButton")->click();
        QCOMPARE(text(s.get(), "furtherEdit")->toPlainText().trimmed(),
                 QStringLiteral("further action of theirs"));
        line(s.get(), "mcinoField")->setText("MCI-MINE");
        // 14 working days differ from the company's 7: the editor offers them, as for any save.
        f->w->ui.expect("Save No. of days back to ABC", Ui::Answer::No, "Save");
        // The No declines the offer about the days but does not cancel the save: the checks below
        // find the sheet stored and the edit ended.
        find<QPushButton>(s.get(), "saveButton")->click();
        QVERIFY(!s->isEditing());
        const Record stored = storedSheet(db());
        QCOMPARE(stored.date("RETNDATE"), QDate(2024, 3, 22));
        QCOMPARE(plain(stored.text("FURTHER")), QStringLiteral("further action of theirs"));
        QCOMPARE(stored.trimmed("MCINO"), QStringLiteral("MCI-MINE"));
    }

    // The comments screen opens on the recipient's comments as stored now, not as the sheet
    // editor listed them.
    void commentsAreReadAfresh() {
        // The sheet editor lists the recipients before the other copy writes, so its own row still
        // holds the old comments when the button is clicked.
        auto s = std::make_unique<QuerySheetsScreen>(*f->w->context);
        s->show();
        Tables::update(*other, Recipients::table(), {{"COMMENTS", encodeText("theirs")}},
                       "WHERE NAMEREF = ?", {"XYZ     "});
        // Filled inside the dialog handler and compared after it: QCOMPARE returns from the
        // function it stands in, which does not fit a handler that has to return a number.
        QString given;
        // Registered before the click that opens the dialog, since the handler has to act while
        // that click is still being processed.
        f->w->ui.onScreen("TQCOMM", [&](QDialog &d) {
            given = text(&d, "commentsEdit")->toPlainText().trimmed();
            text(&d, "commentsEdit")->setPlainText("theirs and mine");
            find<QPushButton>(&d, "saveButton")->click();
            return 0;
        });
        find<QPushButton>(s.get(), "actioneeCommentsButton")->click();
        QCOMPARE(given, QStringLiteral("theirs"));
        QCOMPARE(plain(Recipients::forSheet(db(), sheetKey).at(0).text("COMMENTS")),
                 QStringLiteral("theirs and mine"));
        // The grid of the sheet editor must show the new comments too, although it was filled
        // before either change.
        QCOMPARE(find<RecordGrid>(s.get(), "actioneeGrid")->row(0).cells.value(1),
                 QStringLiteral("theirs and mine"));
    }

    // An edit of a record another copy deleted stores nothing and says so.
    void deletedElsewhere_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("message");
        QTest::newRow("TQSHEETS") << "TQSHEETS"
                                  << "This sheet has been deleted by another user: nothing";
        QTest::newRow("EDITCOMP") << "EDITCOMP"
                                  << "Company Ref. Does Not Exist";
        QTest::newRow("EDITPROJ") << "EDITPROJ"
                                  << "Project Has Vanished";
        QTest::newRow("TQTYPES") << "TQTYPES"
                                 << "This query type has been deleted by another user";
        QTest::newRow("TQFINANCIAL") << "TQFINANCIAL"
                                     << "This query type has been deleted by another user";
        QTest::newRow("TQNARRATIVE") << "TQNARRATIVE"
                                     << "This query type has been deleted by another user";
        QTest::newRow("TQFINDETL") << "TQFINDETL"
                                   << "This Query Sheet No Longer Exists - Nothing Was Stored";
        QTest::newRow("TQCOMM") << "TQCOMM"
                                << "This recipient has been deleted by another user";
    }
    // Saves on a record that vanished after the screen had read it. Whether the message appeared
    // is left to cleanup().
    void deletedElsewhere() {
        QFETCH(QString, screen);
        QFETCH(QString, message);
        const Case c = caseFor(screen);
        std::unique_ptr<QWidget> s = c.open();
        // One set of deletions serves all eight screens, so a screen may find more gone than its
        // own record. Of the companies just ABC goes; the recipient's company XYZ stays.
        other->execute("DELETE FROM POPTQ");
        other->execute("DELETE FROM POPTQACT");
        other->execute("DELETE FROM POPTQTYP");
        other->execute("DELETE FROM POPPJ");
        other->execute("DELETE FROM POPNM WHERE NAMEREF = 'ABC     '");
        // A text that is also a valid amount, so the same value can be typed on the financial
        // screen and on all the others.
        c.typeMine(*s, "333.33");
        f->w->ui.expect(message);
        c.save(*s);
        // The tables must still be empty: a save that put the missing record back would show up as
        // a count of 1.
        for (const char *table : {"POPTQ", "POPTQACT", "POPTQTYP", "POPPJ"})
            QCOMPARE(f->count(table), qint64(0));
        QCOMPARE(f->count("POPNM", "WHERE NAMEREF = 'ABC     '"), qint64(0));
    }

    // A user with view-only rights (a database of a newer structure) cannot store project
    // details, neither a new project record nor the details of one.
    void viewOnlyStoresNoProjectDetails() {
        // Set after init() has created P1, as creating a project is one of the things refused from
        // here on.
        f->w->sv.setViewOnly();
        const ProjectDetails::Settings stored = *ProjectDetails::readSettings(db(), f->w->sv, "P1");
        ProjectDetails::Settings edited = stored;
        edited.title = "Changed";
        // The settings just read are passed as both earlier versions, so no change by another user
        // comes into play and the refusal is due to the rights.
        QCOMPARE(ProjectDetails::saveSettings(db(), f->w->sv, "P1", stored, stored, edited).result,
                 ProjectDetails::SaveOutcome::ViewOnly);
        QCOMPARE(ProjectDetails::createProject(db(), f->w->sv, "P2", "New"),
                 ProjectDetails::CreateOutcome::ViewOnly);
        // Still the one project from init(): the refused P2 left no row behind.
        QCOMPARE(f->count("POPPJ"), qint64(1));
        QCOMPARE(ProjectDetails::findProject(db(), "P1")->trimmed("PROJTITLE"),
                 QStringLiteral("Title as it was"));

        auto details = shown<ProjectDetailsScreen>(*f->w->context, QVariantList{"P1"});
        // The details screen hides its save button altogether, while the logo button stays on view
        // but disabled.
        QVERIFY(find<QPushButton>(details.get(), "saveButton")->isHidden());
        QVERIFY(!find<QPushButton>(details.get(), "changeLogoButton")->isEnabled());

        // Without a project record, Project Selection offers no way to make one.
        db().exec("DELETE FROM POPPJ");
        // The session still names the project just deleted, so it is cleared as well to give the
        // state of a database without a project.
        f->w->sv.project.clear();
        auto selection = shown<ProjectSelectionScreen>(*f->w->context);
        QPushButton *save = find<QPushButton>(selection.get(), "saveButton");
        // Unlike on the details screen, the button is on view here and merely disabled, so both
        // properties are checked.
        QVERIFY(!save->isHidden());
        QVERIFY(!save->isEnabled());
        QCOMPARE(f->count("POPPJ"), qint64(0));
    }
};

// QTEST_MAIN sets up the full QApplication that widgets need. The moc file has to be included at
// the end because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestEditConflicts)
#include "tst_editconflicts.moc"
