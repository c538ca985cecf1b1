/*
 * Drives the table-making screen through a scripted user interface and then inspects the database
 * and files it leaves behind. A test writes default tables or fills a project database, registers
 * the messages it expects, and opens the screen through runAutomatic or runRebuild. These install
 * a handler that runs while the dialog is open and copies its texts and state into members, which
 * the test compares after the dialog has gone. init builds a new workplace for each test, and
 * cleanup fails the test if an expected message did not appear. Locks and presence of another copy
 * come from a real second process, which some tests kill to imitate a crash.
 */
#include "base/errors.h"
#include "base/filelocks.h"
#include "base/pathprocs.h"
#include "core/app/mainloop.h"
#include "holderprocess.h"
#include "storage/freetable.h"
#include "storage/memotext.h"
#include "storage/projectdatabase.h"
#include "storage/tablebuilder.h"
#include "storage/tables.h"
#include "testfiles.h"
#include "ui/projects/datamakescreen.h"
#include "ui/projects/maketablesscreen.h"
#include "uiworkplace.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {
const TableDef &table(const char *name) {
    return Schema::table(QString::fromLatin1(name));
}

// Fields not named in the list stay as the Record constructor left them, so a test spells out just
// the values it cares about.
Record row(const char *tableName, std::initializer_list<std::pair<const char *, QVariant>> values) {
    Record r(table(tableName));
    for (const auto &[field, value] : values)
        r.set(QString::fromLatin1(field), value);
    return r;
}

} // namespace

// Creating a new database (DATAMAKE, MAKETABL in automatic mode) with default data, and
// rebuilding one ("Pack and Reindex"), with the lock file and the presence of other copies.
class TestTableBuilder : public QObject {
    Q_OBJECT

private:
    // Replaced in init and released in cleanup, so settings, expected messages and folders do not
    // pass from one test to the next.
    std::unique_ptr<UiWorkplace> w;
    // File names are appended to this directly, so it has to end with a slash.
    QString folder;

    // mkpath also succeeds on an existing folder, so tests can call this as often as they need the
    // path.
    QString defaults() {
        const QString d = w->sv.whereami + QStringLiteral("DEFAULTS/");
        QDir().mkpath(d);
        return d;
    }
    // The rows are stored in the order given. That order matters to the tests of repeated keys,
    // where the first row wins.
    void writeDefaults(const char *name, const QList<Record> &rows) {
        FreeTable::write(defaults() + FreeTable::fileName(table(name)), table(name), rows);
    }
    // Callers keep the result in a local or a block of its own, so that the connection is closed
    // before a screen works on the same database.
    std::unique_ptr<Database> open() { return ProjectDatabase::open(folder); }

    // Opens MAKETABL and lets it work until it closes by itself (or the program ends).
    int runAutomatic() {
        // The handler runs inside openScreen below. It copies what the tests need into members,
        // because the dialog is not available to them afterwards.
        onMakeTables = [this](QDialog &d) {
            auto &screen = static_cast<MakeTablesScreen &>(d);
            // QVERIFY leaves its function with a plain return, which does not compile in a lambda
            // that returns int. The inner lambda returns nothing, so a failed check ends just that
            // lambda and the handler carries on to collect the state.
            [&] {
                QVERIFY(screen.automatic());
                QVERIFY(!screen.doItButton()->isVisible());
                QVERIFY(!screen.closeButton()->isVisible());
            }();
            // The wait processes events, which lets the build run. After 20 seconds it gives up,
            // and a dialog that is still there shows up as stillOpen rather than as a hang.
            const bool closed =
                QTest::qWaitFor([&] { return !d.isVisible() || w->ui.ended; }, 20000);
            Q_UNUSED(closed);
            statuses.clear();
            for (int i = 0; i < 8; ++i)
                statuses << screen.statusBox(i)->text();
            messageLine = screen.messageLine()->text();
            // isVisible is false for a button whose dialog has closed. isHidden tells whether the
            // button itself was hidden, so it still gives an answer here.
            doItShown = !screen.doItButton()->isHidden();
            doItText = screen.doItButton()->text();
            stillOpen = d.isVisible();
            return d.result();
        };
        return w->ui.openScreen(QStringLiteral("MAKETABL"), {true});
    }
    // Opens MAKETABL in its rebuild mode and presses "Do It!"; false when the program ended.
    bool runRebuild() {
        // Goes false when the press ends the program. The handler then has to pass that end on,
        // and the caller gets it as the return value.
        bool survived = true;
        onMakeTables = [&](QDialog &d) {
            auto &screen = static_cast<MakeTablesScreen &>(d);
            [&] {
                QVERIFY(!screen.automatic());
                QVERIFY(screen.doItButton()->isVisible());
            }();
            // The boxes are read after the press even when it ended the program, so a test can
            // check the record counts of a rebuild that finishes by quitting.
            survived = press(screen.doItButton());
            statuses.clear();
            for (int i = 0; i < 8; ++i)
                statuses << screen.statusBox(i)->text();
            stillOpen = d.isVisible();
            // press reports the end of the program as false. Throwing it again unwinds the open
            // screen as the real end would, and the survive call below stops it there.
            if (!survived)
                throw ProgramEnd{};
            return 0;
        };
        survive([&] { w->ui.openScreen(QStringLiteral("MAKETABL"), {false}); });
        return survived;
    }

    // What the test does with each MAKETABL that opens.
    std::function<int(QDialog &)> onMakeTables;
    // Texts of the eight status boxes by position. In the checks below, index 0 belongs to POPNM,
    // 2 to POPPM and 5 to POPTQ.
    QStringList statuses;
    QString messageLine;
    bool doItShown = false;
    QString doItText;
    // Taken at the end of the handler, before openScreen returns: false means the screen had
    // closed by itself, true that it was waiting for the user.
    bool stillOpen = false;

private slots:
    // The folder name holds a space, apostrophes and a dollar sign, so the tests also cover paths
    // that would break if they were pasted unquoted into SQL or expanded.
    void init() {
        w = std::make_unique<UiWorkplace>();
        folder = w->dataFolder(QStringLiteral("NEW 'P' $x"));
        w->sv.datalocation = folder;
        // The registered function looks up onMakeTables at each opening. A test can therefore
        // replace the handler later, even between two openings, without registering again.
        w->ui.onScreen(QStringLiteral("MAKETABL"), [this](QDialog &d) { return onMakeTables(d); });
    }
    // The messages have to be checked while the workplace still exists. An expected message that
    // was not shown fails the test here, even if its other checks passed.
    void cleanup() {
        QVERIFY2(w->ui.allMessagesShown(), qPrintable(w->ui.pendingMessages().join(u'|')));
        w.reset();
    }

    // Escape has to count as No, so it gets a row of its own beside the two buttons.
    void dataMakeKeepsTheAnswer_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("create");
        QTest::newRow("ok") << "okButton" << true;
        QTest::newRow("no") << "noButton" << false;
        QTest::newRow("escape") << "escape" << false;
    }
    void dataMakeKeepsTheAnswer() {
        QFETCH(QString, action);
        QFETCH(bool, create);
        // Starts as the opposite of the expected answer, so a screen that leaves the setting alone
        // cannot pass. For "ok" it goes from false to true, for "no" and "escape" from true to
        // false.
        w->sv.warning = !create;
        w->ui.onScreen(QStringLiteral("DATAMAKE"), [&](QDialog &d) {
            [&] {
                QCOMPARE(d.windowTitle(), QStringLiteral("Data Location"));
                // With no close button shown, the user leaves by an answer or by Escape, which the
                // rows above cover.
                QVERIFY(!child<QToolButton>(&d, QStringLiteral("closeButton"))->isVisible());
                const auto *text = child<QLabel>(&d, QStringLiteral("questionText"));
                QCOMPARE(text->text(), QStringLiteral("Are You Sure You Want To Create A New "
                                                      "Tollivant Database\nIN FOLDER: ") +
                                           folder);
            }();
            // Escape is a key and not a child button, so it is sent to the dialog itself.
            if (action == u"escape")
                QTest::keyClick(&d, Qt::Key_Escape);
            else
                press(child<QPushButton>(&d, action));
            return 0;
        });
        w->ui.openScreen(QStringLiteral("DATAMAKE"), {});
        QCOMPARE(w->sv.warning, create);
        // The screen just records the answer; making the database is left to MAKETABL.
        QVERIFY(!ProjectDatabase::exists(folder));
    }

    // With no default tables, the build writes a single row, the version in POPPM, so box 2
    // reports one record and the other seven report none.
    void newDatabaseWithoutDefaultsHasOnlyTheVersionRow() {
        QCOMPARE(runAutomatic(), int(QDialog::Accepted));
        QVERIFY(!stillOpen);
        QVERIFY(doItShown);
        QCOMPARE(doItText, QStringLiteral("Continue"));
        QCOMPARE(messageLine, QStringLiteral("Creating Tables"));
        QStringList expected(8, TableBuilder::doneText(0));
        // Written out instead of taken from doneText, so that the padding of the number is checked
        // as well and not just compared with itself.
        expected[2] = QStringLiteral("Done:       1 Records");
        QCOMPARE(statuses, expected);
        QVERIFY(!w->sv.doitnow);

        auto db = open();
        const auto rows = Tables::select(*db, table("POPPM"));
        // A failed QCOMPARE returns from the test, so the size check also guards the rows[0]
        // accesses that follow.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].trimmed(QStringLiteral("DESIGNATOR")), QStringLiteral("0"));
        QCOMPARE(rows[0].trimmed(QStringLiteral("CODE")), QStringLiteral("-1"));
        QCOMPARE(rows[0].trimmed(QStringLiteral("DESCRIP")), QStringLiteral("1.00"));
        for (const TableDef &t : Schema::projectTables()) {
            // A table of a later structure comes with the upgrade.
            QCOMPARE(db->tableExists(t.name), t.existsAt(Schema::firstVersion));
            // The row count is asked just for tables that exist at the first version, since a
            // query on a missing table would fail. POPPM is left out because it holds the version
            // row.
            if (t.name != u"POPPM" && t.existsAt(Schema::firstVersion))
                QCOMPARE(Tables::count(*db, t), 0);
        }
        // The first structure: the columns of later versions come with the upgrade.
        QVERIFY(!db->columns(QStringLiteral("POPTQ")).contains(QStringLiteral("VALUEEST")));
        QVERIFY(!db->columns(QStringLiteral("POPTQTYP")).contains(QStringLiteral("IMPACT")));
        // The name pattern leaves out the indexes SQLite makes for itself, whose names begin with
        // sqlite_autoindex.
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = "
                                           "'index' AND name LIKE 'IDX_%'"))
                     .toInt(),
                 9);
        // The search ignores case, so a lock file left behind under another spelling would be
        // found too.
        QVERIFY(findEntryNoCase(folder, ProjectDatabase::lockFileName).isEmpty());
        QVERIFY(!QFile::exists(folder + TableBuilder::buildingName));
    }

    void defaultsAreTakenByFieldName_data() {
        QTest::addColumn<bool>("importNames");
        QTest::newRow("names taken") << true;
        QTest::newRow("names declined") << false;
    }
    // Each default table tests a different rule of the import: repeated keys and a skipped row in
    // POPNM, the version row in POPPM, and unknown or absent fields in POPTQTYP.
    void defaultsAreTakenByFieldName() {
        QFETCH(bool, importNames);
        // Two of these four rows are taken: the one with projectOwnRef is left out, and of the two
        // ARCH rows the first, Architects, wins over Twice. A Yes therefore gives a count of 2, a
        // No gives 0.
        writeDefaults("POPNM", {row("POPNM", {{"NAMEREF", projectOwnRef}, {"NAME", "OWN"}}),
                                row("POPNM", {{"NAMEREF", "ARCH"}, {"NAME", "Architects"}}),
                                row("POPNM", {{"NAMEREF", "ENG"}, {"TQRETND", qint64(7)}}),
                                row("POPNM", {{"NAMEREF", "ARCH"}, {"NAME", "Twice"}})});
        // The version row has the key 0 and -1 and occurs twice here. The first one says 1.02, yet
        // the new tables have the first structure, so it has to end up as 1.00. The repeated one
        // is kept with its 9.99.
        writeDefaults("POPPM",
                      {row("POPPM", {{"DESIGNATOR", "1"}, {"CODE", "XY"}}),
                       row("POPPM", {{"DESIGNATOR", "0"}, {"CODE", "-1"}, {"DESCRIP", "1.02"}}),
                       row("POPPM", {{"DESIGNATOR", "0"}, {"CODE", "TQ"}}),
                       row("POPPM", {{"DESIGNATOR", "0"}, {"CODE", "-1"}, {"DESCRIP", "9.99"}})});
        writeDefaults("POPHOL", {row("POPHOL", {{"HDATE", QDate(2026, 12, 25)}})});
        writeDefaults("POPTQTIT", {row("POPTQTIT", {{"CODE", "TQ"}, {"RPTOPT", "A"}})});
        {
            // A query type table of another structure, with a field the program does not know
            // and without most of the program's fields.
            auto db = Database::open(defaults() + QStringLiteral("poptqtyp.dbf"));
            // DESC is quoted because it is an SQL keyword. The file name is in small letters, so
            // finding the table must not depend on case.
            db->exec(QStringLiteral("CREATE TABLE POPTQTYP (CODE CHAR(3), EXTRA CHAR(9), "
                                    "\"DESC\" CHAR(30), VALUEEST CHAR(30))"));
            db->exec(QStringLiteral("INSERT INTO POPTQTYP VALUES ('TQ', 'dropped', "
                                    "'Technical Query', 'Old label')"));
            db->exec(QStringLiteral("INSERT INTO POPTQTYP VALUES ('RFI', 'x', 'Request', '')"));
        }
        // The build asks this just before it takes the names, and the scripted answer decides
        // whether POPNM is filled or stays empty.
        w->ui.expect(QStringLiteral("A default list of Name & Addresses has been found.\n\n"
                                    "DO YOU WISH TO IMPORT THEM, OR WORK FROM AN EMPTY LIST"),
                     importNames ? Ui::Answer::Yes : Ui::Answer::No,
                     QStringLiteral("Import Default Names"));
        QCOMPARE(runAutomatic(), int(QDialog::Accepted));

        auto db = open();
        // Ordering by rowid shows the rows in the order they were inserted, so the indexes below
        // also check that the order of the defaults is kept.
        const auto names = Tables::select(*db, table("POPNM"), QStringLiteral("ORDER BY rowid"));
        if (importNames) {
            QCOMPARE(names.size(), 2);
            QCOMPARE(names[0].trimmed(QStringLiteral("NAME")), QStringLiteral("Architects"));
            QCOMPARE(names[1].number(QStringLiteral("TQRETND")), qint64(7));
        } else {
            QCOMPARE(names.size(), 0);
        }
        QCOMPARE(statuses[0], TableBuilder::doneText(importNames ? 2 : 0));

        const auto params = Tables::select(*db, table("POPPM"), QStringLiteral("ORDER BY rowid"));
        QCOMPARE(params.size(), 4);
        // Position 1 is the first version row of the defaults, changed from 1.02 to 1.00; position
        // 3 is the repeated one, unchanged. The row the build had written itself is gone, or there
        // would be five.
        QCOMPARE(params[1].trimmed(QStringLiteral("DESCRIP")), QStringLiteral("1.00"));
        QCOMPARE(params[3].trimmed(QStringLiteral("DESCRIP")), QStringLiteral("9.99"));
        QCOMPARE(params[0].trimmed(QStringLiteral("DESIGNATOR")), QStringLiteral("1"));
        // The version row the defaults replaced still counts among the rows handled.
        QCOMPARE(statuses[2], TableBuilder::doneText(5));

        QCOMPARE(Tables::count(*db, table("POPHOL")), 1);
        QCOMPARE(Tables::count(*db, table("POPTQTIT")), 1);
        // RFI sorts before TQ, so index 1 is the TQ row.
        const auto types = Tables::select(*db, table("POPTQTYP"), QStringLiteral("ORDER BY CODE"));
        QCOMPARE(types.size(), 2);
        QCOMPARE(types[1].trimmed(QStringLiteral("DESC")), QStringLiteral("Technical Query"));
        // A field the default table lacks is left empty and does not stop the import.
        QCOMPARE(types[1].trimmed(QStringLiteral("MADEBY")), QString());
        QVERIFY(!db->columns(QStringLiteral("POPTQTYP")).contains(QStringLiteral("VALUEEST")));
        QVERIFY(!db->columns(QStringLiteral("POPTQTYP")).contains(QStringLiteral("EXTRA")));
    }

    // The defaults take the place of the built-in version row even when they bring none
    // themselves, so POPPM ends up with the BK row alone.
    void defaultsWithoutVersionRowLeaveNone() {
        writeDefaults("POPPM", {row("POPPM", {{"DESIGNATOR", "0"}, {"CODE", "BK"}})});
        // A defaults table that is not a database counts as absent.
        QFile bad(defaults() + QStringLiteral("POPHOL.DBF"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a table\n");
        // Closing flushes the text to disk before the build reads the file.
        bad.close();
        QCOMPARE(runAutomatic(), int(QDialog::Accepted));
        auto db = open();
        QCOMPARE(Tables::count(*db, table("POPPM"),
                               QStringLiteral("WHERE DESIGNATOR = '0' AND CODE = '-1'")),
                 0);
        QCOMPARE(Tables::count(*db, table("POPPM")), 1);
        QCOMPARE(Tables::count(*db, table("POPHOL")), 0);
        // A file that cannot be read as a table is passed over and left as it was, neither
        // replaced nor deleted.
        QCOMPARE(fileHash(bad.fileName()),
                 QCryptographicHash::hash("not a table\n", QCryptographicHash::Sha256));
    }

    void freeTablesRoundTrip() {
        w->makeProjectDatabase(folder);
        auto db = open();
        // The picture bytes contain a zero, so the length 6 is given explicitly. Without it
        // QByteArray would stop at the zero and keep 4 bytes, and the round trip would prove
        // nothing about binary data.
        Record logo = row("POPPJ", {{"PROJECTNO", "P1"},
                                    {"PROJTITLE", "Ünïcode 'title'"},
                                    {"LOGO", QByteArray("\x89PNG\0\x01", 6)}});
        Tables::insert(*db, logo);
        const QString path = defaults() + QStringLiteral("POPPJ.DBF");
        QCOMPARE(FreeTable::copyFrom(*db, table("POPPJ"), path), qint64(1));
        // Written again over the old file.
        QCOMPARE(FreeTable::copyFrom(*db, table("POPPJ"), path), qint64(1));
        QCOMPARE(FreeTable::find(defaults(), table("POPPJ")), path);
        const auto back = FreeTable::read(path, table("POPPJ"));
        QCOMPARE(back.size(), 1);
        QCOMPARE(back[0].trimmed(QStringLiteral("PROJTITLE")), QStringLiteral("Ünïcode 'title'"));
        QCOMPARE(back[0].blob(QStringLiteral("LOGO")), QByteArray("\x89PNG\0\x01", 6));
        // Reading the file as a different table has to throw, and must not return rows with empty
        // fields.
        QVERIFY_THROWS_EXCEPTION(TollivantError, FreeTable::read(path, table("POPNM")));
        // No file with the temporary suffix may remain beside the finished one.
        QVERIFY(!QFile::exists(path + QStringLiteral(".part")));
    }

    // Covers the three effects of a rebuild on a file: freed space is given back, missing or wrong
    // indexes are made anew, and the program then has to be reloaded.
    void packAndReindexRemovesAndRebuildsThenEnds() {
        if (Workplace::testingOnServer())
            QSKIP("checks the pages of a file");
        w->makeProjectDatabase(folder);
        {
            auto db = open();
            // The long DETAILS texts spread the rows over several pages, so that removing some can
            // leave free pages for the rebuild to give back.
            for (int i = 1; i <= 5; ++i)
                Tables::insert(
                    *db, row("POPTQ", {{"MADEBY", "ARCH"},
                                       {"TYPE", "TQ"},
                                       {"QUERYNO", QStringLiteral("%1").arg(i, 5, 10, QChar('0'))},
                                       {"DETAILS", QString(2000, u'x')}}));
            // The checks below expect two sheets left, so 00003 goes along with 00004 and 00005: a
            // number stored with trailing blanks compares greater than the bare text.
            Tables::remove(*db, table("POPTQ"), QStringLiteral("WHERE QUERYNO > '00003'"), {});
            // One index tag missing, another one wrong.
            db->exec(QStringLiteral("DROP INDEX IDX_POPNM_POPNM"));
            db->exec(QStringLiteral("DROP INDEX IDX_POPTQ_POPTQ"));
            // The name is right but the column is not, so a rebuild that just added missing index
            // names would leave this one wrong.
            db->exec(QStringLiteral("CREATE INDEX IDX_POPTQ_POPTQ ON POPTQ (MCINO)"));
        }
        // This copy's own open project must not count as another user; the rebuild has to go ahead
        // regardless.
        w->context->project(); // the main menu has the project open
        w->ui.expect(QStringLiteral("Sorry - You Now Have To Exit and ReLoad Tollivant System"),
                     Ui::Answer::Ok, QStringLiteral("Quit"));
        QVERIFY(!runRebuild());
        QVERIFY(w->ui.ended);
        QCOMPARE(statuses[5], QStringLiteral("Done:       2 Records"));
        QCOMPARE(statuses[0], TableBuilder::doneText(0));

        auto db = open();
        // An empty text means the check found nothing wrong.
        QCOMPARE(db->integrityCheck(), QString());
        QVERIFY(db->scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = "
                                          "'IDX_POPTQ_POPTQ'"))
                    .toString()
                    .contains(QStringLiteral("QUERYNO")));
        QVERIFY(db->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = "
                                          "'IDX_POPNM_POPNM'"))
                    .toInt() == 1);
        // Zero free pages show that the file was compacted, not merely reindexed.
        QCOMPARE(db->scalar(QStringLiteral("PRAGMA freelist_count")).toInt(), 0);
        QCOMPARE(Tables::count(*db, table("POPTQ")), 2);
        QVERIFY(findEntryNoCase(folder, ProjectDatabase::lockFileName).isEmpty());
    }

    // A database whose unique index tags were lost and whose rows then repeated their keys.
    void packAndReindexKeepsEveryRowOfARepeatedKey() {
        if (Workplace::testingOnServer())
            QSKIP("reads the index list of a database file");
        w->makeProjectDatabase(folder);
        {
            auto db = open();
            // With these indexes in place the repeated rows below would be refused.
            for (const char *index : {"IDX_POPNM_POPNM", "IDX_POPTQTYP_POPTQTYP", "IDX_POPTQ_POPTQ",
                                      "IDX_POPTQACT_POPTQACT1"})
                db->exec(QStringLiteral("DROP INDEX ") + QString::fromLatin1(index));
            // ACME~1 is a company and ACME~2 an originator already: neither may be handed out.
            for (const auto &[ref, name] : {std::pair{"ACME~1", "Existing"},
                                            {"ACME", "Acme one"},
                                            {"ACME", "Acme two"},
                                            {"ACME", "Acme three"}})
                Tables::insert(*db, row("POPNM", {{"NAMEREF", ref}, {"NAME", name}}));
            // The new code replaces the last letter here: TQ becomes T~1, unlike ACME, which keeps
            // its full name before the suffix.
            Tables::insert(*db, row("POPTQTYP", {{"CODE", "TQ"}, {"DESC", "Technical Query"}}));
            Tables::insert(*db, row("POPTQTYP", {{"CODE", "TQ"}, {"DESC", "Old copy"}}));
            const auto sheet = [&](const char *madeby, const char *number, const char *further) {
                Tables::insert(*db, row("POPTQ", {{"MADEBY", madeby},
                                                  {"TYPE", "TQ"},
                                                  {"QUERYNO", number},
                                                  {"FURTHER", encodeText(further)}}));
            };
            // The first of the three keeps 00003. New numbers follow the highest one in use, which
            // is 00008 of the orphan recipient below, so the others become 00009 and 00010.
            sheet("ARCH", "00003", "first");
            sheet("ARCH", "00003", "second");
            sheet("ARCH", "00003", "third");
            sheet("ARCH", "00007", "single");
            sheet("ACME~2", "00001", "of another originator");
            const auto recipient = [&](const char *number, const char *ref, const char *comments) {
                Tables::insert(*db, row("POPTQACT", {{"TYPE", "TQ"},
                                                     {"MADEBY", "ARCH"},
                                                     {"QUERYNO", number},
                                                     {"LEVEL", "A"},
                                                     {"NAMEREF", ref},
                                                     {"COMMENTS", encodeText(comments)}}));
            };
            // Repeated recipients are matched to the repeated sheets in order. The first ENG row
            // stays with 00003 and the second goes to 00009, while QS occurs once and stays.
            // Number 00007 has a single sheet, so its second ENG row has nowhere to go and is set
            // aside.
            recipient("00003", "ENG", "of the first sheet");
            recipient("00003", "ENG", "of the second sheet");
            recipient("00003", "QS", "only once");
            recipient("00007", "ENG", "original");
            recipient("00007", "ENG", "copy");
            // A recipient left without its sheet: its number is not free either.
            recipient("00008", "OLD", "orphan");
        }
        // The expected text is just a part of the message, which goes on with the list of changes
        // checked below. This message comes before the one about leaving the program.
        w->ui.expect(QStringLiteral("Some rows repeated a key that must be unique"), Ui::Answer::Ok,
                     QStringLiteral("Pack and Reindex"));
        w->ui.expect(QStringLiteral("Sorry - You Now Have To Exit"), Ui::Answer::Ok,
                     QStringLiteral("Quit"));
        QVERIFY(!runRebuild());

        const QStringList asides =
            QDir(folder).entryList({QStringLiteral("Pack and Reindex *")}, QDir::Dirs);
        // One rebuild makes one folder for its report and the rows set aside; first() below relies
        // on there being one.
        QCOMPARE(asides.size(), 1);
        const QString aside = QDir::toNativeSeparators(folder + asides.first() + u'/');
        const QString report = aside + RepeatedKeys::reportName;
        const QStringList lines = {
            QStringLiteral("Company General Details ACME (3 rows): the later companies are now "
                           "ACME~3, ACME~4"),
            QStringLiteral("Q & A Sheet Types TQ (2 rows): the later type is now T~1"),
            QStringLiteral("Q & A Sheets ARCH / TQ / 00003 (3 rows): the later sheets are now "
                           "numbers 00009, 00010 (with 1 recipient row)"),
            QStringLiteral("Q & A Sheet Actionees TQ / ARCH / 00007 / A / ENG (2 rows): 1 later "
                           "row moved to ") +
                aside + QStringLiteral("POPTQACT.DBF")};
        const QString shown = w->ui.shown.at(0).text;
        // Joining the lines before the search checks their order too, and that nothing stands
        // between them.
        QVERIFY2(shown.contains(lines.join(u'\n')), qPrintable(shown));
        QVERIFY2(shown.endsWith(QStringLiteral("The list is kept in ") + report),
                 qPrintable(shown));
        const QString kept = QString::fromUtf8(readFile(report));
        QVERIFY2(kept.contains(lines.join(u'\n')), qPrintable(kept));

        auto db = open();
        QCOMPARE(db->integrityCheck(), QString());
        // SQLite refuses to create a unique index while a key is repeated, so finding the four
        // again also proves that the repetitions are gone.
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = "
                                           "'index' AND sql LIKE 'CREATE UNIQUE%'"))
                     .toInt(),
                 4);
        // Gives the first two columns of each row as one text, for example "Acme one=ACME", so
        // that a whole result can be compared at once.
        const auto column = [&](const QString &sql) {
            QStringList values;
            Statement st = db->prepare(sql);
            while (st.step())
                values << st.text(0).trimmed() + u'=' + st.text(1).trimmed();
            return values;
        };
        QCOMPARE(column(QStringLiteral("SELECT NAME, NAMEREF FROM POPNM WHERE NAMEREF LIKE "
                                       "'ACME%' ORDER BY rowid")),
                 QStringList(
                     {"Existing=ACME~1", "Acme one=ACME", "Acme two=ACME~3", "Acme three=ACME~4"}));
        QCOMPARE(column(QStringLiteral("SELECT DESC, CODE FROM POPTQTYP ORDER BY rowid")),
                 QStringList({"Technical Query=TQ", "Old copy=T~1"}));
        QStringList sheets;
        // The originator is stored padded to eight characters, and SQLite counts trailing blanks
        // in a comparison, so the blanks belong in the condition. The sheet of ACME~2 stays out of
        // this list.
        for (const Record &r : Tables::select(
                 *db, table("POPTQ"), QStringLiteral("WHERE MADEBY = 'ARCH    ' ORDER BY rowid")))
            sheets << r.trimmed(QStringLiteral("QUERYNO")) + u'=' +
                          uncodeText(r.text(QStringLiteral("FURTHER")));
        // A renumbered sheet gets a note with its old and new number in front of its text. The
        // sheets that keep their number keep their text unchanged.
        QCOMPARE(sheets,
                 QStringList({"00003=first\r\n",
                              "00009=Pack and Reindex: this sheet had the number 00003 of another "
                              "sheet of the same originator and type, and was given the number "
                              "00009.\r\nsecond\r\n",
                              "00010=Pack and Reindex: this sheet had the number 00003 of another "
                              "sheet of the same originator and type, and was given the number "
                              "00010.\r\nthird\r\n",
                              "00007=single\r\n"}));
        QStringList recipients;
        for (const Record &r :
             Tables::select(*db, table("POPTQACT"), QStringLiteral("ORDER BY rowid")))
            recipients << r.trimmed(QStringLiteral("QUERYNO")) + u' ' +
                              r.trimmed(QStringLiteral("NAMEREF")) + u' ' +
                              uncodeText(r.text(QStringLiteral("COMMENTS"))).trimmed();
        // Five of the six recipient rows remain. The orphan keeps its number, since no other row
        // competes for it.
        QCOMPARE(recipients,
                 QStringList({"00003 ENG of the first sheet", "00009 ENG of the second sheet",
                              "00003 QS only once", "00007 ENG original", "00008 OLD orphan"}));
        const QList<Record> setAside =
            FreeTable::read(aside + QStringLiteral("POPTQACT.DBF"), table("POPTQACT"));
        // The row taken out of the project is still readable in full in the separate table, so
        // nothing is lost.
        QCOMPARE(setAside.size(), 1);
        QCOMPARE(setAside.first().trimmed(QStringLiteral("QUERYNO")), QStringLiteral("00007"));
        QCOMPARE(uncodeText(setAside.first().text(QStringLiteral("COMMENTS"))),
                 QStringLiteral("copy\r\n"));
    }

    // A lock file in the folder is enough to refuse the rebuild, even when no process holds it and
    // its name is in small letters. The rebuild does not remove it, and the screen stays open.
    void existingLockFileRefusesTheRebuild() {
        w->makeProjectDatabase(folder);
        QFile stale(folder + QStringLiteral("locked.dct"));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        const QByteArray before = fileHash(ProjectDatabase::find(folder));
        w->ui.expect(QStringLiteral("Unable to Lock System"), Ui::Answer::Ok,
                     QStringLiteral("Error"));
        QVERIFY(runRebuild());
        QVERIFY(stillOpen);
        // The eight boxes are still blank, so the refusal came before work on the first table.
        QCOMPARE(statuses, QStringList(8, QString()));
        QCOMPARE(fileHash(ProjectDatabase::find(folder)), before);
        QVERIFY(QFile::exists(stale.fileName()));
    }

    // This needs its own handler, because after the refusal the screen does not close by itself as
    // runAutomatic expects.
    void lockHeldByAnotherCopyStopsTheAutomaticBuild() {
        HolderProcess other;
        QVERIFY(other.start(QStringLiteral("dbholder"), {QStringLiteral("lock"), folder}));
        w->ui.expect(QStringLiteral("Unable to Lock System"), Ui::Answer::Ok,
                     QStringLiteral("Error"));
        onMakeTables = [&](QDialog &d) {
            auto &screen = static_cast<MakeTablesScreen &>(d);
            const bool asked = QTest::qWaitFor([&] { return w->ui.allMessagesShown(); }, 20000);
            Q_UNUSED(asked);
            // A little more event time after the message lets a build that wrongly went on show
            // itself before the checks.
            QTest::qWait(20);
            [&] {
                // The build does not start; the user can only leave.
                QVERIFY(d.isVisible());
                QVERIFY(!screen.doItButton()->isVisible());
                QVERIFY(screen.closeButton()->isVisible());
            }();
            QTest::keyClick(&d, Qt::Key_Escape);
            // Zero equals QDialog::Rejected, the result compared below.
            return 0;
        };
        QCOMPARE(w->ui.openScreen(QStringLiteral("MAKETABL"), {true}), int(QDialog::Rejected));
        QVERIFY(!w->ui.ended);
        QVERIFY(!ProjectDatabase::exists(folder));

        // Once that copy has crashed its lock file is stale: removed, and the build goes on.
        other.kill();
        // The lock can be cleared just after the holder is dead. runAutomatic then installs its
        // own handler in place of the one above.
        QVERIFY(removeStaleLock(folder + ProjectDatabase::lockFileName));
        QCOMPARE(runAutomatic(), int(QDialog::Accepted));
        QVERIFY(ProjectDatabase::exists(folder));
    }

    void folderLockedByAnotherCopyIsRefusedUntilThatCopyStops() {
        w->makeProjectDatabase(folder);
        // Counts the openings of PICKDATA: even ones choose the folder and odd ones choose
        // nothing, which ends the main loop.
        int picks = 0;
        w->ui.fakeScreen(QStringLiteral("PICKDATA"), [&](const QVariantList &) {
            w->sv.datalocation = picks++ % 2 == 0 ? folder : QString();
            return 0;
        });
        w->ui.fakeScreen(QStringLiteral("MENUMAIN"), [](const QVariantList &) { return 0; });
        HolderProcess other;
        QVERIFY(other.start(QStringLiteral("dbholder"), {QStringLiteral("lock"), folder}));
        w->ui.expect(QStringLiteral("System Is Locked - Try Later"), Ui::Answer::Ok,
                     folder + QStringLiteral("LOCKED.DCT exists"));
        {
            MainLoop loop(*w->context);
            QVERIFY(!survive([&] { loop.run(); }));
        }
        // The lock ends the program straight after the choice, so the main menu does not open.
        QCOMPARE(w->ui.screensOpened, QStringList{QStringLiteral("PICKDATA")});

        // The other copy crashes; the next start removes its lock file without a word.
        other.kill();
        w->ui.ended = false;
        w->ui.screensOpened.clear();
        // The refused run left the counter at 1, so without this the next run would begin with an
        // empty choice. From 0 it chooses the folder, reaches the menu, and then leaves at the
        // second PICKDATA, which gives the three screens below.
        picks = 0;
        {
            MainLoop loop(*w->context);
            QVERIFY(!survive([&] { loop.run(); }));
        }
        QCOMPARE(w->ui.screensOpened, QStringList({"PICKDATA", "MENUMAIN", "PICKDATA"}));
        QVERIFY(findEntryNoCase(folder, ProjectDatabase::lockFileName).isEmpty());
    }

    // The default names give the build a question to ask. The database must not exist under its
    // final name when a build dies before it is finished.
    void killedBuildLeavesNoDatabase() {
        writeDefaults("POPNM", {row("POPNM", {{"NAMEREF", "ARCH"}})});
        HolderProcess other;
        QVERIFY(other.start(QStringLiteral("dbholder"),
                            {QStringLiteral("build"), folder, w->sv.whereami}, "asking"));
        other.kill();
        QVERIFY(!ProjectDatabase::exists(folder));
        QVERIFY(removeStaleLock(folder + ProjectDatabase::lockFileName));
        w->ui.expect(QStringLiteral("A default list of Name & Addresses"), Ui::Answer::Yes);
        QCOMPARE(runAutomatic(), int(QDialog::Accepted));
        auto db = open();
        // The second build starts afresh, so the name is there once, and the unfinished file of
        // the first one is gone.
        QCOMPARE(Tables::count(*db, table("POPNM")), 1);
        QVERIFY(!QFile::exists(folder + TableBuilder::buildingName));
    }

    // Unlike a lock file that already exists, a folder that cannot be written ends the program
    // instead of leaving the screen open.
    void lockFileThatCannotBeMadeEndsTheProgram() {
        w->sv.datalocation = w->root() + QStringLiteral("no such folder/");
        w->ui.expect(
            QStringLiteral("Unable to Lock System - the data folder cannot be written:\n[") +
                QDir::toNativeSeparators(w->sv.datalocation) + QLatin1Char(']'),
            Ui::Answer::Ok, QStringLiteral("Error"));
        QVERIFY(!runRebuild());
        QVERIFY(w->ui.ended);
    }

    // The other copy just has the project open and holds no lock. The rebuild can therefore take
    // the lock, but must give it back when it finds the other user, and leave the database bytes
    // unchanged.
    void rebuildRefusedWhileAnotherCopyHasTheProject() {
        w->makeProjectDatabase(folder);
        const QByteArray before = fileHash(ProjectDatabase::find(folder));
        HolderProcess other;
        QVERIFY(other.start(QStringLiteral("dbholder"), {QStringLiteral("presence"), folder}));
        w->ui.expect(QStringLiteral("Cannot Pack and Reindex - the Project is in use by another "
                                    "User"),
                     Ui::Answer::Ok, QStringLiteral("Problem"));
        QVERIFY(runRebuild());
        QVERIFY(!w->ui.ended);
        QVERIFY(stillOpen);
        QCOMPARE(fileHash(ProjectDatabase::find(folder)), before);
        QVERIFY(findEntryNoCase(folder, ProjectDatabase::lockFileName).isEmpty());
    }

    void damagedDatabaseIsNotRebuilt() {
        if (Workplace::testingOnServer())
            QSKIP("damages a database file");
        w->makeProjectDatabase(folder);
        QFile file(ProjectDatabase::find(folder));
        // Cutting the file in half leaves a start that still looks like a database but lacks later
        // pages.
        QVERIFY(file.resize(file.size() / 2));
        const QByteArray before = fileHash(file.fileName());
        w->ui.expect(QStringLiteral("is damaged and cannot be rebuilt"), Ui::Answer::Ok,
                     QStringLiteral("Problem"));
        QVERIFY(runRebuild());
        // The damaged file has to stay byte for byte as it was, so that whatever is left in it can
        // still be recovered.
        QCOMPARE(fileHash(file.fileName()), before);
        QVERIFY(findEntryNoCase(folder, ProjectDatabase::lockFileName).isEmpty());
    }
};

// The class is declared in a source file with Q_OBJECT, so its generated meta-object code has to
// be included after it.
QTEST_MAIN(TestTableBuilder)
#include "tst_tablebuilder.moc"
