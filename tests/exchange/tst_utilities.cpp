// OTHUTILS with its view-only rules, printer choice, archiver and mail locations (ZIPLOC,
// MAILLOC) and the saving of the project's settings as defaults for new projects.

#include "base/settingsfile.h"
#include "core/projects/projectdetails.h"
#include "storage/freetable.h"
#include "storage/projectdatabase.h"
#include "storage/schema.h"
#include "storage/systemparameters.h"
#include "storage/tablebuilder.h"
#include "storage/tables.h"
#include "testfiles.h"
#include "ui/exchange/archiversettingsscreen.h"
#include "ui/exchange/mailsettingsscreen.h"
#include "ui/exchange/utilitiesscreen.h"
#include "uiworkplace.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Answers the table builder's question about the default company list with Yes.
class TakeDefaults : public TableBuilder::Observer {
public:
    void message(const QString &) override {}
    void status(int, const QString &) override {}
    bool importDefaultNames() override { return true; }
};

// Reading in rowid order gives both databases' rows in the order they were inserted, so the lists
// can be compared position by position.
QList<Record> rows(Database &db, const QString &table) {
    return Tables::select(db, Schema::table(table), QStringLiteral("ORDER BY rowid"));
}

// The stored values of rows, for comparing rows of two databases.
QStringList values(const QList<Record> &records) {
    // Each record becomes one string of name=value pairs, such as CODE=RFI|DESC=Request for
    // Information, so a failed comparison shows readable text. Byte arrays are written as hex:
    // QVariant would read them as UTF-8, and different invalid bytes could then come out as the
    // same replacement characters.
    QStringList out;
    for (const Record &r : records) {
        QStringList fields;
        for (auto it = r.values().begin(); it != r.values().end(); ++it)
            fields << it.key() + QLatin1Char('=') +
                          (it.value().typeId() == QMetaType::QByteArray
                               ? QString::fromLatin1(it.value().toByteArray().toHex())
                               : it.value().toString());
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

// Qt Test runs init before and cleanup after each test function, and again for each data row, so
// no row sees the settings, files or screens of another. Functions ending in _data fill the table
// that the function of the same name reads with QFETCH.
class UtilitiesTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void viewOnlyRights_data();
    void viewOnlyRights();
    void buttonsOpenTheirScreens_data();
    void buttonsOpenTheirScreens();
    void changeProjectDetailsLoadsTheProjectAgain();
    void selectPrinter_data();
    void selectPrinter();
    void archiverCheck_data();
    void archiverCheck();
    void archiverLocation();
    void mailLocation();
    void saveDefaultsAndReadThemBack();
    void saveDefaultsRefusedOrFailing();

private:
    // Goes through w at each call, so it can be used only after init has made the workplace.
    Database &db() { return w->context->project(); }
    UtilitiesScreen &screen();

    // Declared before m_screen because members are destroyed in reverse order: the screen is built
    // on this workplace's context and has to go first.
    std::unique_ptr<UiWorkplace> w;
    // Null until a test first calls screen().
    std::unique_ptr<UtilitiesScreen> m_screen;
};

// The database must exist before createProject can write to it. A failed comparison here makes Qt
// Test skip the test function itself.
void UtilitiesTest::init() {
    w = std::make_unique<UiWorkplace>();
    w->makeProjectDatabase(w->dataFolder(QStringLiteral("PROJ1")));
    QCOMPARE(ProjectDetails::createProject(db(), w->sv, QStringLiteral("P1"),
                                           QStringLiteral("Riverside Offices")),
             ProjectDetails::CreateOutcome::Created);
}

// Messages announced with expect but still pending fail the test here and are listed in the
// failure text. The screen is then released before the workplace whose context it was given.
void UtilitiesTest::cleanup() {
    QVERIFY2(w->ui.allMessagesShown(), qPrintable(w->ui.pendingMessages().join(u'|')));
    m_screen.reset();
    w.reset();
}

// The screen is made at the first call, not in init, so that a test can change w->sv beforehand,
// as viewOnlyRights does with the user id. Later calls within one test return the same screen,
// which keeps its state between presses.
UtilitiesScreen &UtilitiesTest::screen() {
    if (!m_screen) {
        m_screen = std::make_unique<UtilitiesScreen>(*w->context);
        m_screen->show();
    }
    return *m_screen;
}

void UtilitiesTest::viewOnlyRights_data() {
    QTest::addColumn<QString>("userid");
    QTest::newRow("full rights") << "C";
    QTest::newRow("view only") << "U";
}

void UtilitiesTest::viewOnlyRights() {
    QFETCH(QString, userid);
    w->sv.userid = userid;
    // Of the two ids in the data, U is the one with view-only rights; C has them all.
    const bool viewOnly = userid == u"U";
    UtilitiesScreen &s = screen();
    QCOMPARE(s.windowTitle(), QStringLiteral("Other Utilities"));
    QCOMPARE(s.pages()->tabText(0), QStringLiteral("Advanced Settings / Utilities"));
    // The doubled ampersand is how Qt shows a literal one in a tab label; a single one would mark
    // a shortcut letter.
    QCOMPARE(s.pages()->tabText(1), QStringLiteral("Import / Export Back-Up && Restore"));
    // A view-only user starts on the second page, index 1, and everyone else on the first.
    QCOMPARE(s.pages()->currentIndex(), viewOnly ? 1 : 0);
    // These nine buttons follow the user's rights: enabled for C, disabled for U. The name is
    // passed as the failure text, since the loop would otherwise not tell which button was wrong.
    for (const char *name : {"selectPrinterButton", "changeProjectButton", "packButton",
                             "projectDetailsButton", "queryTypesButton", "calendarButton",
                             "exportButton", "importButton", "saveDefaultsButton"})
        QVERIFY2(s.button(QString::fromLatin1(name))->isEnabled() == !viewOnly, name);
    // Backing up, restoring and setting the two program locations stay available in both rows.
    for (const char *name :
         {"backupButton", "restoreButton", "zipLocationButton", "mailLocationButton"})
        QVERIFY2(s.button(QString::fromLatin1(name))->isEnabled(), name);
}

// Each row names a button, the screen it must open and the exact arguments handed over. An empty
// list means that the screen is opened without arguments; packing alone passes one, false.
void UtilitiesTest::buttonsOpenTheirScreens_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("screenName");
    QTest::addColumn<QVariantList>("args");
    QTest::newRow("project number") << "changeProjectButton"
                                    << "CHANPROJ" << QVariantList();
    QTest::newRow("pack and reindex") << "packButton"
                                      << "MAKETABL" << QVariantList{false};
    QTest::newRow("query types") << "queryTypesButton"
                                 << "TQTYPES" << QVariantList();
    QTest::newRow("calendar") << "calendarButton"
                              << "CALENDAR" << QVariantList();
    QTest::newRow("export") << "exportButton"
                            << "EXPTDATA" << QVariantList();
    QTest::newRow("import") << "importButton"
                            << "IMPTDATA" << QVariantList();
}

void UtilitiesTest::buttonsOpenTheirScreens() {
    QFETCH(QString, button);
    QFETCH(QString, screenName);
    QFETCH(QVariantList, args);
    QVariantList given{QStringLiteral("not opened")};
    w->ui.fakeScreen(screenName, [&](const QVariantList &a) {
        given = a;
        return 0;
    });
    QVERIFY(press(screen().button(button)));
    // Compares the whole list of opened screens, so a second screen opened by the same press fails
    // too.
    QCOMPARE(w->ui.screensOpened, QStringList{screenName});
    QCOMPARE(given, args);
}

void UtilitiesTest::changeProjectDetailsLoadsTheProjectAgain() {
    w->sv.projtitle = QStringLiteral("Riverside Offices");
    w->ui.fakeScreen(QStringLiteral("EDITPROJ"), [this](const QVariantList &args) {
        // The details screen keeps a new title.
        db().execute(QStringLiteral("UPDATE POPPJ SET PROJTITLE = 'Riverside Offices, Phase 2'"));
        // The result is 1 only when the project number is the sole argument, so wrong arguments
        // are answered with 0 instead.
        return args == QVariantList{w->sv.project} ? 1 : 0;
    });
    // The project was never backed up: loading it again shows the reminder.
    w->ui.fakeScreen(QStringLiteral("WARNBACK"), [](const QVariantList &) { return 0; });
    QVERIFY(press(screen().button(QStringLiteral("projectDetailsButton"))));
    // The order matters: the reminder belongs to the loading that follows the details screen, so
    // WARNBACK has to come second.
    QCOMPARE(w->ui.screensOpened, (QStringList{"EDITPROJ", "WARNBACK"}));
    QCOMPARE(w->sv.projtitle.trimmed(), QStringLiteral("Riverside Offices, Phase 2"));
}

// systemDefault is the answer to the question about the default printer, chosen is what the picker
// returns, and printer is the name expected afterwards. An empty chosen means that no choice is
// prepared for the picker.
void UtilitiesTest::selectPrinter_data() {
    QTest::addColumn<bool>("systemDefault");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("printer");
    QTest::newRow("the system's default") << true << ""
                                          << "DEFAULT";
    QTest::newRow("a printer chosen") << false << "Site Office Laser"
                                      << "Site Office Laser";
    // Answering No and then cancelling must leave the earlier printer, Plotter A0, in place.
    QTest::newRow("picker cancelled") << false << ""
                                      << "Plotter A0";
}

void UtilitiesTest::selectPrinter() {
    QFETCH(bool, systemDefault);
    QFETCH(QString, chosen);
    QFETCH(QString, printer);
    w->sv.printername = QStringLiteral("Plotter A0");
    // The settings file is written first so that there is a complete earlier state to compare with
    // after the press.
    QVERIFY(updateIniFile(w->sv));
    const QStringList before = settingsFileLines(w->sv.inifile);
    w->ui.expect("Do you want to select the 'Windows DEFAULT' Printer",
                 systemDefault ? Ui::Answer::Yes : Ui::Answer::No, "Select Default");
    if (!chosen.isEmpty())
        w->ui.chooseNext(chosen);
    QVERIFY(press(screen().button(QStringLiteral("selectPrinterButton"))));
    QCOMPARE(w->sv.printername, printer);
    // The printer name is the fourth line of the settings file, index 3. Replacing just that entry
    // in the earlier copy makes the comparison also prove that the other lines were left alone.
    QStringList expected = before;
    expected[3] = printer;
    QCOMPARE(settingsFileLines(w->sv.inifile), expected);
}

// opened lists the screens in the order they must appear. BACKUP or RESTORE is in it only when an
// archiver is found in the end; ZIPLOC comes first when the user has to be asked.
void UtilitiesTest::archiverCheck_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("configured"); // zippath + zipexe below the workplace
    QTest::addColumn<bool>("beside");        // arkvo in the program folder
    QTest::addColumn<bool>("ziplocSets");    // ZIPLOC is given an existing archiver
    QTest::addColumn<QStringList>("opened");

    const QStringList backup{"BACKUP"};
    // Both the configured archiver and the one in the program folder exist here, and no question
    // may be asked.
    QTest::newRow("configured") << "backupButton"
                                << "tools/arkvo" << true << false << backup;
    QTest::newRow("beside the program") << "backupButton"
                                        << "" << true << false << backup;
    // The recorded file is never created, so the settings point at nothing and the arkvo in the
    // program folder has to take its place.
    QTest::newRow("recorded ARKVO.EXE, arkvo beside the program")
        << "backupButton"
        << "tools/ARKVO.EXE" << true << false << backup;
    // ZIPLOC supplies an archiver that exists, so the backup goes on afterwards. In the next row
    // it supplies none, and BACKUP must not open.
    QTest::newRow("asked for, then given")
        << "backupButton"
        << "" << false << true << QStringList{"ZIPLOC", "BACKUP"};
    QTest::newRow("asked for, not given") << "backupButton"
                                          << "" << false << false << QStringList{"ZIPLOC"};
    QTest::newRow("restore beside the program") << "restoreButton"
                                                << "" << true << false << QStringList{"RESTORE"};
    QTest::newRow("restore asked for, not given")
        << "restoreButton"
        << "gone/arkvo" << false << false << QStringList{"ZIPLOC"};
}

void UtilitiesTest::archiverCheck() {
    QFETCH(QString, button);
    QFETCH(QString, configured);
    QFETCH(bool, beside);
    QFETCH(bool, ziplocSets);
    QFETCH(QStringList, opened);
    if (!configured.isEmpty()) {
        // Of the configured values only tools/arkvo becomes a real file. gone/arkvo and
        // tools/ARKVO.EXE are recorded in the settings but left missing on disk.
        if (configured != u"gone/arkvo" && !configured.endsWith(u".EXE"))
            QVERIFY(writeFile(w->root() + configured, "program"));
        w->sv.zippath = w->root() + configured.section(u'/', 0, 0) + u'/';
        w->sv.zipexe = configured.section(u'/', 1);
    }
    if (beside)
        QVERIFY(writeFile(w->sv.whereami + "arkvo", "program"));
    const QString given = w->root() + "elsewhere/myzip.sh";
    QVERIFY(writeFile(given, "program"));
    // The question is announced only for rows that expect ZIPLOC. If it is announced and does not
    // appear, cleanup reports it as pending.
    const bool asked = opened.contains(u"ZIPLOC");
    if (asked)
        w->ui.expect("Tollivant Needs to know the location of the ARKVO program", Ui::Answer::Ok,
                     "Can't back-up Without ARKVO");
    // Plays the user's part in ZIPLOC: either points the settings at the script written above or
    // leaves them as they were. The backup or restore must go by the settings as they stand after
    // this returns.
    w->ui.fakeScreen("ZIPLOC", [&](const QVariantList &) {
        if (ziplocSets) {
            w->sv.zippath = w->root() + "elsewhere/";
            w->sv.zipexe = "myzip.sh";
        }
        return 0;
    });
    // Both are replaced in every row, so that opening the wrong one is recorded in screensOpened
    // and fails the comparison.
    for (const char *name : {"BACKUP", "RESTORE"})
        w->ui.fakeScreen(name, [](const QVariantList &) { return 0; });

    QVERIFY(press(screen().button(button)));
    QCOMPARE(w->ui.screensOpened, opened);
    // Holds for the three rows that fall back on the program folder: the session must now name
    // that archiver. The row with a working configured archiver is left out because nothing is
    // replaced there.
    if (beside && configured != u"tools/arkvo") {
        QCOMPARE(w->sv.zippath, w->sv.whereami);
        QCOMPARE(w->sv.zipexe, QStringLiteral("arkvo"));
    }
    // The settings file is not rewritten by the fallback.
    QVERIFY(!QFileInfo::exists(w->sv.inifile));
}

// Opens ZIPLOC three times on one workplace, each time building on what the last one left: closed
// without saving, then saved, then opened again to see what was kept.
void UtilitiesTest::archiverLocation() {
    QVERIFY(writeFile(w->sv.whereami + "arkvo", "program"));
    const QString chosen = w->root() + "my tools/zipper.sh";
    QVERIFY(writeFile(chosen, "program"));
    // Counts the openings and picks the steps for each. The final comparison with 3 also proves
    // that the handler ran every time.
    int round = 0;
    w->ui.onScreen("ZIPLOC", [&](QDialog &d) {
        auto &zip = static_cast<ArchiverSettingsScreen &>(d);
        ++round;
        // QCOMPARE and QVERIFY leave a function with a plain return when they fail, which a lambda
        // returning int does not allow. The inner lambda returns nothing, so the outer one can
        // still give its result.
        [&] {
            if (round == 1) {
                // Preset from the program folder; a cancelled chooser and the close button
                // change nothing.
                QCOMPARE(zip.windowTitle(), QStringLiteral("Location of ARKVO Program"));
                QCOMPARE(zip.folderField()->text(), w->sv.whereami);
                QCOMPARE(zip.fileField()->text(), QStringLiteral("arkvo"));
                QVERIFY(zip.folderField()->isReadOnly() && zip.fileField()->isReadOnly());
                // No choice has been prepared, so this chooser counts as cancelled and the field
                // must still show arkvo.
                QVERIFY(press(zip.chooseButton()));
                QCOMPARE(zip.fileField()->text(), QStringLiteral("arkvo"));
                // This time a file is chosen and shown in the fields, but the screen is closed
                // without saving. The second round then has to find arkvo again.
                w->ui.chooseNext(chosen);
                QVERIFY(press(zip.chooseButton()));
                QCOMPARE(zip.fileField()->text(), QStringLiteral("zipper.sh"));
                QVERIFY(press(zip.closeButton()));
            } else if (round == 2) {
                QCOMPARE(zip.fileField()->text(), QStringLiteral("arkvo"));
                w->ui.chooseNext(chosen);
                QVERIFY(press(zip.chooseButton()));
                // The chosen path is split after its last slash, giving a folder ending in my
                // tools/ and the file zipper.sh. The blank in the folder name must survive.
                QCOMPARE(zip.folderField()->text(), w->root() + "my tools/");
                QVERIFY(press(zip.saveButton()));
            } else {
                // A configured archiver that exists is kept, even with one beside the program.
                QCOMPARE(zip.fileField()->text(), QStringLiteral("zipper.sh"));
            }
        }();
        return 0;
    });
    QVERIFY(press(screen().button(QStringLiteral("zipLocationButton"))));
    // Closing left the archiver found in the program folder in the session, and no settings file
    // was written for it.
    QCOMPARE(w->sv.zipexe, QStringLiteral("arkvo"));
    QVERIFY(!QFileInfo::exists(w->sv.inifile));

    QVERIFY(press(screen().button(QStringLiteral("zipLocationButton"))));
    QCOMPARE(w->sv.zippath, w->root() + "my tools/");
    QCOMPARE(w->sv.zipexe, QStringLiteral("zipper.sh"));
    const QStringList lines = settingsFileLines(w->sv.inifile);
    QCOMPARE(lines.value(7), w->root() + "my tools/");
    QCOMPARE(lines.value(8), QStringLiteral("zipper.sh"));

    QVERIFY(press(screen().button(QStringLiteral("zipLocationButton"))));
    QCOMPARE(round, 3);
}

// Opens MAILLOC twice: the first time an edit is dropped by closing, the second time a program,
// server and sender are saved.
void UtilitiesTest::mailLocation() {
    QVERIFY(writeFile(w->sv.whereami + "mailsend", "program"));
    w->sv.smtpserver = QStringLiteral("old.example.com");
    w->sv.smtpname = QStringLiteral("old@example.com");
    const QString chosen = w->root() + "mail/sendit.sh";
    QVERIFY(writeFile(chosen, "program"));
    int round = 0;
    w->ui.onScreen("MAILLOC", [&](QDialog &d) {
        auto &mail = static_cast<MailSettingsScreen &>(d);
        ++round;
        [&] {
            if (round == 1) {
                QCOMPARE(mail.windowTitle(), QStringLiteral("Location of Mail Program"));
                QCOMPARE(mail.folderField()->text(), w->sv.whereami);
                QCOMPARE(mail.fileField()->text(), QStringLiteral("mailsend"));
                QCOMPARE(mail.serverField()->text(), QStringLiteral("old.example.com"));
                QCOMPARE(mail.senderField()->text(), QStringLiteral("old@example.com"));
                // Typed in and then abandoned with the close button; old.example.com must still be
                // the server afterwards.
                mail.serverField()->setText(QStringLiteral("  smtp.example.com   "));
                QVERIFY(press(mail.closeButton()));
                // Ends the first round. Everything below in this lambda belongs to the second
                // opening.
                return;
            }
            w->ui.chooseNext(chosen);
            QVERIFY(press(mail.chooseButton()));
            QCOMPARE(mail.folderField()->text(), w->root() + "mail/");
            QCOMPARE(mail.fileField()->text(), QStringLiteral("sendit.sh"));
            // Blanks are put on both sides on purpose. Only those at the end are dropped on
            // saving, so the stored server keeps its two leading blanks.
            mail.serverField()->setText(QStringLiteral("  smtp.example.com   "));
            mail.senderField()->setText(QStringLiteral("site@example.com  "));
            QVERIFY(press(mail.saveButton()));
        }();
        return 0;
    });
    QVERIFY(press(screen().button(QStringLiteral("mailLocationButton"))));
    // Unlike the archiver, the mail program is kept as one full path. The one found in the program
    // folder stays in the session even after closing, while the edited server does not and no file
    // is written.
    QCOMPARE(w->sv.smtpprog, w->sv.whereami + "mailsend");
    QCOMPARE(w->sv.smtpserver, QStringLiteral("old.example.com"));
    QVERIFY(!QFileInfo::exists(w->sv.inifile));

    QVERIFY(press(screen().button(QStringLiteral("mailLocationButton"))));
    QCOMPARE(w->sv.smtpprog, chosen);
    QCOMPARE(w->sv.smtpserver, QStringLiteral("  smtp.example.com"));
    QCOMPARE(w->sv.smtpname, QStringLiteral("site@example.com"));
    const QStringList lines = settingsFileLines(w->sv.inifile);
    QCOMPARE(lines.mid(10, 3), (QStringList{chosen, "  smtp.example.com", "site@example.com"}));
}

// Follows the settings the whole way: from the project into the tables in DEFAULTS, from there
// into a newly built database, and into the record that new projects start from.
void UtilitiesTest::saveDefaultsAndReadThemBack() {
    // 5008 bytes that are not valid UTF-8, so a logo that is cut short or treated as text on the
    // way cannot come back equal.
    const QByteArray logo = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(5000, '\xab');
    {
        Database &d = db();
        Tables::update(d, Schema::table("POPPJ"), {{"LOGO", logo}}, {}, {});
        // Two companies besides the project's own record; these are the two that must be saved.
        for (const char *ref : {"ACME", "BUILDCO"}) {
            Record company(Schema::table("POPNM"));
            company.set("NAMEREF", QString::fromLatin1(ref))
                .set("NAME", "Name of " + QString::fromLatin1(ref));
            Tables::insert(d, company);
        }
        Record holiday(Schema::table("POPHOL"));
        holiday.set("HDATE", QDate(2025, 12, 25));
        Tables::insert(d, holiday);
        Record type(Schema::table("POPTQTYP"));
        type.set("CODE", "RFI").set("DESC", "Request for Information");
        Tables::insert(d, type);
        Record title(Schema::table("POPTQTIT"));
        // Takes the name of the first field from the schema, so the test does not depend on what
        // it is called.
        title.set(Schema::table("POPTQTIT").fields.front().name, "R");
        Tables::insert(d, title);
        SystemParameters::setDescByRef(d, "0", "-2", "SUN,SAT,");
    }
    // An older defaults table is replaced, whatever the letter case of its name.
    const QString defaults = w->sv.whereami + "DEFAULTS/";
    QVERIFY(QDir().mkpath(defaults));
    // A holiday of 2001 that the project does not have. If the old file were added to or left
    // alone, the comparison with the project's rows below would fail.
    Record old(Schema::table("POPHOL"));
    old.set("HDATE", QDate(2001, 1, 1));
    FreeTable::write(defaults + "pophol.dbf", Schema::table("POPHOL"), {old});

    w->ui.expect("Save current project settings as defaults for new projects", Ui::Answer::Yes,
                 "Are You Sure");
    w->ui.expect("Saved Project Settings", Ui::Answer::Ok, "Ok");
    QVERIFY(press(screen().button(QStringLiteral("saveDefaultsButton"))));
    QVERIFY(w->ui.allMessagesShown());
    QCOMPARE(w->ui.shown.last().icon, Ui::Icon::Warning);

    // Sorting without regard to case puts pophol.dbf where POPHOL.DBF would stand. The expected
    // list is then changed to the lower-case name, because the existing file keeps its name and no
    // second one may appear beside it.
    QStringList files = QDir(defaults).entryList(QDir::Files);
    files.sort(Qt::CaseInsensitive);
    QCOMPARE(files, (QStringList{"POPHOL.DBF", "POPNM.DBF", "POPPJ.DBF", "POPPM.DBF",
                                 "POPTQTIT.DBF", "POPTQTYP.DBF"})
                        .replaceInStrings("POPHOL.DBF", "pophol.dbf"));
    // Finds the file through FreeTable::find instead of building its name, since the holiday table
    // is in lower case and the others are not.
    const auto saved = [&](const QString &table) {
        return FreeTable::read(FreeTable::find(defaults, Schema::table(table)),
                               Schema::table(table));
    };
    // Everything but the project's own company record.
    QList<Record> companies = rows(db(), "POPNM");
    // remove_if moves the records to keep to the front in their old order, and erase cuts off the
    // rest. The order has to hold because values() is compared position by position.
    companies.erase(
        std::remove_if(companies.begin(), companies.end(),
                       [](const Record &r) { return r.text("NAMEREF") == projectOwnRef; }),
        companies.end());
    QCOMPARE(companies.size(), 2);
    QCOMPARE(values(saved("POPNM")), values(companies));
    for (const char *table : {"POPPJ", "POPPM", "POPHOL", "POPTQTYP", "POPTQTIT"})
        QCOMPARE(values(saved(table)), values(rows(db(), table)));
    // Compared with the original bytes as well: the check above only shows that file and database
    // agree, which they would also do if both had lost part of the logo.
    QCOMPARE(saved("POPPJ").value(0).blob("LOGO"), logo);

    // A new database takes them, and a new project starts from the saved project record.
    const QString fresh = w->dataFolder("PROJ2");
    TakeDefaults observer;
    // The second argument is the program folder, where DEFAULTS was just filled. The observer's
    // Yes lets the company list be taken over too.
    TableBuilder builder(fresh, w->sv.whereami);
    QCOMPARE(builder.build(observer), TableBuilder::Outcome::Built);
    auto made = ProjectDatabase::open(fresh);
    // No project has been created in the new database, so it must hold just the two saved
    // companies and no project's own record.
    QCOMPARE(values(rows(*made, "POPNM")), values(companies));
    for (const char *table : {"POPHOL", "POPTQTYP", "POPTQTIT"})
        QCOMPARE(values(rows(*made, table)), values(rows(db(), table)));
    QCOMPARE(SystemParameters::getDescByRef(*made, "0", "-2").trimmed(),
             QStringLiteral("SUN,SAT,"));
    // Read from the program folder, not from the new database: the saved project record serves as
    // the pattern for new projects.
    const QList<Record> projects = ProjectDetails::defaultProjectRecords(w->sv.whereami);
    QCOMPARE(projects.size(), 1);
    QCOMPARE(projects.first().blob("LOGO"), logo);
}

void UtilitiesTest::saveDefaultsRefusedOrFailing() {
    const QString defaults = w->sv.whereami + "DEFAULTS/";
    w->ui.expect("Save current project settings", Ui::Answer::No, "Are You Sure");
    QVERIFY(press(screen().button(QStringLiteral("saveDefaultsButton"))));
    // An empty list is also what QDir gives for a folder that does not exist, so this holds
    // whether or not DEFAULTS was created.
    QVERIFY(QDir(defaults).entryList(QDir::Files).isEmpty());

    // A table that cannot be written: the others are saved, and no message says it worked.
    QVERIFY(QDir().mkpath(defaults + "POPTQTIT.DBF"));
    // A folder now has the name that the POPTQTIT table would be saved under, so that file cannot
    // be created. Only the question is announced; the message that the settings were saved is not.
    w->ui.expect("Save current project settings", Ui::Answer::Yes, "Are You Sure");
    QVERIFY(press(screen().button(QStringLiteral("saveDefaultsButton"))));
    // Five of the six tables are written. QDir::Files leaves out the folder standing in for the
    // sixth.
    QCOMPARE(QDir(defaults).entryList(QDir::Files).size(), 5);
}

// The moc file is included here, after the class, because a Q_OBJECT class defined in a .cpp file
// needs its generated code compiled where the full definition is visible.
QTEST_MAIN(UtilitiesTest)
#include "tst_utilities.moc"
