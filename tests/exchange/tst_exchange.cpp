/*
 * Builds small projects on disk, drives the export and import screens as a user would, and
 * compares the project tables, exchange files, messages and remembered folder with what is
 * expected. One project is current at a time: makeSource, makeTarget, exportAll and importGroups
 * each select theirs, and db(), rows() and everything() read whichever was selected last. Expected
 * rows are therefore collected before the step that switches projects. Message boxes have to be
 * queued with w->ui.expect before the button is pressed, in the order they will appear. cleanup
 * fails a test that leaves a queued message unshown.
 */
#include "base/settingsfile.h"
#include "core/exchange/exportdata.h"
#include "core/exchange/importdata.h"
#include "holderprocess.h"
#include "storage/freetable.h"
#include "storage/projectdatabase.h"
#include "storage/systemparameters.h"
#include "storage/tables.h"
#include "ui/exchange/exchangedatascreen.h"
#include "ui/framework/screenregistry.h"
#include "uiworkplace.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <climits>

using ExchangeFiles::Group;

namespace {
const TableDef &table(const QString &name) {
    return Schema::table(name);
}

// Turns a field value into text that can be compared. Bytes become hex, so a blob with zero bytes
// or line breaks is compared whole. An empty date gives an empty string.
QString show(const QVariant &value) {
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(value.toByteArray().toHex());
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate);
    return value.toString();
}

// Fields left out of the map keep the value a new Record starts with, so the tests name just the
// fields they care about.
void insert(Database &db, const QString &tableName, const QMap<QString, QVariant> &fields) {
    Record r(table(tableName));
    for (auto it = fields.begin(); it != fields.end(); ++it)
        r.set(it.key(), it.value());
    Tables::insert(db, r);
}

// The exchange file of a table written with its own SQL, for files the program never writes.
void writeRawFile(const QString &path, const QStringList &statements) {
    // An exported file of the same name may already be there, and its table would make the CREATE
    // TABLE statements fail. A file that does not exist is no problem, so the result is ignored.
    QFile::remove(path);
    auto db = Database::open(path);
    for (const QString &sql : statements)
        db->exec(sql);
}

QString fullTableSql(const QString &name) {
    return Schema::createTableSql(table(name), INT_MAX);
}
} // namespace

// Export of a project's base data into an exchange folder and its import into another project.
class TestExchange : public QObject {
    Q_OBJECT

    std::unique_ptr<UiWorkplace> w;
    // These folder paths end with a separator, because file and subfolder names are appended to
    // them directly. init sets them afresh, and a test may point exchange elsewhere before calling
    // exportAll.
    QString source;
    QString target;
    QString exchange;

    // Asks the context on each call, so it follows the last use(). Take a reference only after
    // selecting the project it is meant for.
    Database &db() { return w->context->project(); }
    void use(const QString &folder, const QString &number) {
        w->sv.datalocation = folder;
        w->sv.project = number;
    }

    // The rows of a table in stored order, over the given fields (or the table's stored ones).
    QStringList rows(const QString &tableName, QStringList fields = {},
                     const QString &where = QStringLiteral("ORDER BY rowid")) {
        // The columns come from the open database, not from the table definition, so a project of
        // an older structure lists just the fields it really stores.
        if (fields.isEmpty())
            fields = db().columns(tableName);
        QStringList out;
        // A caller's clause replaces the default one completely, ordering included. It needs its
        // own ORDER BY rowid when several rows can come back. Character fields keep their padding,
        // so the reference ACME reads as "ACME    " with four blanks.
        for (const Record &r : Tables::select(db(), table(tableName), where)) {
            QStringList values;
            for (const QString &f : fields)
                values << show(r.value(f));
            out << values.join(u'|');
        }
        return out;
    }
    // A snapshot for before and after comparisons. Each table's name precedes its rows, so an
    // emptied table or a row that turns up in another table changes the list.
    QStringList everything() {
        QStringList all;
        for (const char *name : {"POPPJ", "POPPM", "POPTQTYP", "POPNM", "POPHOL"})
            all << QString::fromLatin1(name) << rows(QString::fromLatin1(name));
        return all;
    }

    // Fills a project of the given structure and leaves it selected. A version 100 project gets
    // neither VALUEEST nor IMPACT, 101 gets VALUEEST, and 102 gets both, since the older tables
    // have no such columns.
    void makeSource(int version) {
        w->makeProjectDatabase(source, version);
        use(source, QStringLiteral("SRC1"));
        Database &d = db();
        // The logo has a zero byte in the middle, so its length of 13 must be given: without it
        // QByteArray would stop at that byte and keep 8. The tests can then tell whether a blob
        // travels whole.
        insert(d, "POPPJ",
               {{"PROJECTNO", "SRC1"},
                {"PROJTITLE", "Source Project"},
                {"LOGO", QByteArray("\x89PNG\r\n\x1a\n\0logo", 13)},
                {"FLAG", true}});
        // The target maps TQ to 3, so finding 10 there after an import shows that the source's
        // parameters arrived.
        SystemParameters::setMappedToByRef(d, "0", "TQ", "10");
        SystemParameters::setDescByRef(d, "0", "DF", "US");
        // The line break inside COMMENT and the set flag are there to be carried through the
        // exchange file unchanged.
        insert(d, "POPPM",
               {{"DESIGNATOR", "5"},
                {"CODE", "A4"},
                {"DESCRIP", "A4 Sheet"},
                {"COMMENT", "two\r\nlines"},
                {"REJECT", true}});
        QMap<QString, QVariant> tq = {{"CODE", "TQ"},
                                      {"DESC", "Technical Query"},
                                      {"MADEBY", "Raised By"},
                                      {"ACTPRENAR", "Please answer"},
                                      {"SACTIONEE", true}};
        if (version >= 101)
            tq.insert("VALUEEST", "Estimate");
        if (version >= 102)
            tq.insert("IMPACT", "Impact");
        insert(d, "POPTQTYP", tq);
        insert(d, "POPTQTYP", {{"CODE", "RFI"}, {"DESC", "Request for Information"}});
        // The project's own company row. Its name differs from the one in the target, which shows
        // whether an import wrongly replaced the target's row.
        insert(d, "POPNM", {{"NAMEREF", projectOwnRef}, {"NAME", "Source Project"}});
        insert(d, "POPNM",
               {{"NAMEREF", "ACME"},
                {"NAME", "Acme Ltd"},
                {"FSCOPIES", 2},
                {"NORETEDATE", true},
                {"TQRETND", 7}});
        insert(d, "POPNM", {{"NAMEREF", "BUILD"}, {"NAME", "Builders"}, {"TQPREFIX", "BLD"}});
        insert(d, "POPHOL", {{"HDATE", QDate(2024, 12, 25)}});
        // A holiday without a date sits between two dated ones, so both the empty date and the
        // stored order have to survive the round trip.
        insert(d, "POPHOL", {{"HDATE", QDate()}});
        insert(d, "POPHOL", {{"HDATE", QDate(2024, 12, 26)}});
    }

    // Fills the receiving project with values unlike the source's in each table, so rows that were
    // kept and rows that were replaced can be told apart. It leaves the target selected.
    void makeTarget(int version) {
        w->makeProjectDatabase(target, version);
        use(target, QStringLiteral("DST9"));
        Database &d = db();
        insert(
            d, "POPPJ",
            {{"PROJECTNO", "DST9"}, {"PROJTITLE", "Target Project"}, {"LOGO", QByteArray("old")}});
        SystemParameters::setMappedToByRef(d, "0", "TQ", "3");
        insert(d, "POPTQTYP", {{"CODE", "OLD"}, {"DESC", "Old Type"}});
        insert(d, "POPNM", {{"NAMEREF", projectOwnRef}, {"NAME", "Target Project"}});
        insert(d, "POPNM", {{"NAMEREF", "OLDCO"}, {"NAME", "Old Company"}});
        insert(d, "POPHOL", {{"HDATE", QDate(2023, 1, 2)}});
    }

    // The screen takes the current project and w->sv.export_path as they stand, so set both first.
    // It is shown without a modal loop, which leaves the test free to press its buttons.
    std::unique_ptr<QDialog> openScreen(const char *name) {
        const ScreenRegistry &screens = ScreenRegistry::instance();
        auto screen = screens.create(QString::fromLatin1(name), *w->context, {});
        screen->show();
        return screen;
    }
    // The cast is unchecked and holds only for dialogs opened as EXPTDATA or IMPTDATA.
    static ExchangeDataScreen &frame(const std::unique_ptr<QDialog> &screen) {
        return *static_cast<ExchangeDataScreen *>(screen.get());
    }
    // Sets each box either way, because the export screen opens with its boxes ticked and the
    // import screen with them clear.
    static void tickOnly(const std::unique_ptr<QDialog> &screen, const QList<Group> &groups) {
        for (const Group g : ExchangeFiles::allGroups())
            frame(screen).groupBox(g)->setChecked(groups.contains(g));
    }

    // Exports with the ticks the screen opens with, which is every group, and leaves the source
    // selected. A failed check returns from this helper only: the test is marked as failed, but
    // the caller carries on with its next step.
    void exportAll() {
        use(source, QStringLiteral("SRC1"));
        w->sv.export_path = exchange;
        auto screen = openScreen("EXPTDATA");
        QVERIFY(press(frame(screen).actionButton()));
        QCOMPARE(frame(screen).messageLine()->text(), QStringLiteral("Export Completed"));
    }

    // Runs IMPTDATA on the target with the groups ticked, answering Yes to the questions; the
    // messages (text, title) that follow them are expected in order.
    QString importGroups(const QList<Group> &groups,
                         const QList<std::pair<QString, QString>> &messages = {}) {
        // Selects the target and leaves it selected, so callers can read the imported rows
        // straight away.
        use(target, QStringLiteral("DST9"));
        w->sv.export_path = exchange;
        auto screen = openScreen("IMPTDATA");
        tickOnly(screen, groups);
        // The questions are queued ahead of the other messages, general defaults before companies,
        // because the screen asks them in that order before it looks at the folder or the files. A
        // group that is not ticked asks nothing.
        if (groups.contains(Group::GeneralDefaults))
            w->ui.expect("LEAVE YOU WITH MISMATCHED DOCUMENT SIZES", Ui::Answer::Yes);
        if (groups.contains(Group::Companies))
            w->ui.expect("NO ORIGINATOR OR RECIPIENT DETAILS", Ui::Answer::Yes);
        for (const auto &[text, title] : messages)
            w->ui.expect(text, Ui::Answer::Ok, title);
        press(frame(screen).actionButton());
        return frame(screen).messageLine()->text();
    }

private slots:
    // Qt Test calls this before each test function and again for each data row, so no project,
    // file or queued message carries over.
    void init() {
        w = std::make_unique<UiWorkplace>();
        source = w->dataFolder(QStringLiteral("SOURCE"));
        target = w->dataFolder(QStringLiteral("TARGET"));
        exchange = w->root() + QStringLiteral("exchange/");
        // The export does not create its folder. Without this each table would fail, as the test
        // with a missing folder shows.
        QDir().mkpath(exchange);
    }
    void cleanup() {
        // A message that was expected but never appeared fails the test here. This has to come
        // before the reset, which destroys the workplace that holds the queue.
        QVERIFY2(w->ui.allMessagesShown(), qPrintable(w->ui.pendingMessages().join(u'|')));
        w.reset();
    }

    // The screens as they open: captions, headings, shown values and the initial ticks.
    void screensOpenWithTheirValues_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("export") << "EXPTDATA"
                                << "Export Data From Tollivant"
                                << "Export Data" << true;
        QTest::newRow("import") << "IMPTDATA"
                                << "Import Data to Tollivant"
                                << "Import Data" << false;
    }
    void screensOpenWithTheirValues() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, heading);
        QFETCH(bool, ticked);
        makeSource(102);
        w->sv.export_path = exchange;
        // The same checks serve both screens. They differ in their texts and in whether the group
        // boxes start ticked.
        auto screen = openScreen(qPrintable(name));
        ExchangeDataScreen &s = frame(screen);
        QCOMPARE(s.objectName(), name);
        QCOMPARE(s.windowTitle(), caption);
        QCOMPARE(child<QLabel>(&s, "heading")->text(), heading);
        QCOMPARE(s.projectBox()->text(), QStringLiteral("SRC1"));
        QCOMPARE(s.dataFolderBox()->text(), source);
        QCOMPARE(s.folderBox()->text(), exchange);
        QVERIFY(s.folderBox()->isReadOnly());
        for (const Group g : ExchangeFiles::allGroups())
            QCOMPARE(s.groupBox(g)->isChecked(), ticked);

        // The folder picker replaces the folder shown; cancelling it empties the box.
        w->ui.chooseNext(w->root() + QStringLiteral("elsewhere"));
        QVERIFY(press(s.browseButton()));
        // The picker returned the path without a trailing separator and the screen added one. The
        // second press has no chosen folder waiting, so it counts as a cancel.
        QCOMPARE(s.folderBox()->text(), w->root() + QStringLiteral("elsewhere/"));
        QVERIFY(press(s.browseButton()));
        QCOMPARE(s.folderBox()->text(), QString());
    }

    // Export writes one file per table with the project table's own fields; the version row
    // stays behind, the project's own company row goes along.
    void exportWritesTheChosenTables() {
        makeSource(102);
        exportAll();
        for (const char *name : {"POPPJ", "POPPM", "POPTQTYP", "POPNM", "POPHOL"})
            QVERIFY2(QFile::exists(exchange + QString::fromLatin1(name) + ".DBF"), name);
        // Three rows: the project's own company, ACME and BUILD.
        QCOMPARE(FreeTable::read(exchange + "POPNM.DBF", table("POPNM")).size(), 3);
        const QList<Record> parameters = FreeTable::read(exchange + "POPPM.DBF", table("POPPM"));
        // The project holds exactly one parameter more than the file. The loop then shows that the
        // row left behind is the version row, because none in the file is one.
        QCOMPARE(Tables::count(db(), table("POPPM")), qint64(parameters.size() + 1));
        for (const Record &r : parameters)
            QVERIFY(!ExchangeFiles::isVersionRow(r));
        const QList<Record> project = FreeTable::read(exchange + "POPPJ.DBF", table("POPPJ"));
        QCOMPARE(project.size(), 1);
        QCOMPARE(project.first().blob("LOGO"), QByteArray("\x89PNG\r\n\x1a\n\0logo", 13));
        QCOMPARE(FreeTable::read(exchange + "POPHOL.DBF", table("POPHOL")).size(), 3);

        // The folder is remembered in memory and also in the settings file, where it is the second
        // line. value(1) gives an empty string if that line is absent, so the comparison fails
        // cleanly.
        QCOMPARE(w->sv.export_path, exchange);
        QFile ini(w->sv.inifile);
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QCOMPARE(readSettingsLines(ini).value(1), exchange);
    }

    // The folders are relative to the workplace's data folder, and an empty string stands for an
    // empty box. The rows with trailing blanks and lower case show that the comparison is not a
    // plain match of the typed text.
    void exportRefusesFoldersOfAProject_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("message");
        QTest::newRow("data folder") << "SOURCE/"
                                     << "Current and Export Paths are the same!";
        QTest::newRow("without separator, trailing blanks")
            << "SOURCE  "
            << "Current and Export Paths are the same!";
        QTest::newRow("subfolder") << "SOURCE/Templates/"
                                   << "Current and Export Paths are the same!";
        QTest::newRow("other spelling") << "source/"
                                        << "Current and Export Paths are the same!";
        QTest::newRow("another project") << "TARGET/"
                                         << "Tollivant Database Exists in Export Path";
        QTest::newRow("empty box") << ""
                                   << "Tollivant Database Exists in Export Path";
    }
    void exportRefusesFoldersOfAProject() {
        QFETCH(QString, folder);
        QFETCH(QString, message);
        // This project only has to exist, so that its folder is recognised as holding a database.
        // It is never selected, and the source stays the current project.
        w->makeProjectDatabase(target);
        makeSource(102);
        // The subfolder is created so that the refusal comes from its position under the data
        // folder and not from its absence.
        QDir().mkpath(source + "Templates");
        const QString typed = folder.isEmpty() ? QString() : w->root() + "data/" + folder;
        // Starts from a valid folder, so the later comparison can show that a refused path is not
        // remembered.
        w->sv.export_path = exchange;
        auto screen = openScreen("EXPTDATA");
        frame(screen).folderBox()->setText(typed);
        w->ui.expect(message, Ui::Answer::Ok, "Error");
        QVERIFY(press(frame(screen).actionButton()));
        QCOMPARE(w->ui.shown.last().icon, Ui::Icon::Warning);
        QCOMPARE(w->sv.export_path, exchange);
        QCOMPARE(frame(screen).messageLine()->text(), QString());
        // No exchange file may have been written in any of the refused folders.
        for (const QString &f : {source, source + "Templates/", target})
            QVERIFY(FreeTable::find(f, table("POPNM")).isEmpty());
    }

    // With every box cleared nothing is written, but the folder is still remembered.
    void exportOfNothingStillCompletes() {
        makeSource(102);
        // The remembered folder differs from the one typed into the box, so the last check proves
        // that the box is what gets remembered.
        w->sv.export_path = w->root();
        auto screen = openScreen("EXPTDATA");
        tickOnly(screen, {});
        frame(screen).folderBox()->setText(exchange);
        QVERIFY(press(frame(screen).actionButton()));
        QCOMPARE(frame(screen).messageLine()->text(), QStringLiteral("Export Completed"));
        QCOMPARE(QDir(exchange).entryList(QDir::Files), QStringList());
        QCOMPARE(w->sv.export_path, exchange);
    }

    // A table whose file cannot be written is reported, and an older file of that name does
    // not stay behind as if it were the new one; the other tables are written.
    void exportFailureIsReportedAndLeavesNoOldFile() {
        makeSource(102);
        {
            // The inner block closes the old file before the export tries to replace it.
            QFile old(exchange + "POPNM.DBF");
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("an earlier export");
        }
        // A directory with a subfolder takes the name POPNM.DBF.part. A file cannot be opened
        // there and a plain remove cannot clear it, so writing POPNM fails while the other tables
        // go through.
        QVERIFY(QDir().mkpath(exchange + "POPNM.DBF.part/blocked"));
        w->ui.expect("Failed to Export Company Data", Ui::Answer::Ok, "Error");
        // exportAll still expects "Export Completed": a failed table has its own message and does
        // not change the closing text.
        exportAll();
        QVERIFY(!QFile::exists(exchange + "POPNM.DBF"));
        QVERIFY(QFile::exists(exchange + "POPHOL.DBF"));

        // A folder that does not exist fails every table, in order.
        exchange = w->root() + "missing/";
        // Messages come per table, not per group, so the general defaults group produces two of
        // them, one for the parameters and one for the sheet types.
        for (const char *text :
             {"Failed to Export Project Base Data", "Failed to Export General Defaults",
              "Failed to Export Query & Response Sheet Types", "Failed to Export Company Data",
              "Failed to Project Calendar"})
            w->ui.expect(QString::fromLatin1(text), Ui::Answer::Ok, "Error");
        exportAll();
    }

    // A round trip between projects of every pair of structures: the target takes the source's
    // rows with the fields it has (those it lacks are dropped, those the file lacks are empty),
    // and keeps its project number and title, its version row and its own company row.
    void roundTripBetweenStructures_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("1.00 to 1.02") << 100 << 102;
        QTest::newRow("1.02 to 1.00") << 102 << 100;
        QTest::newRow("1.01 to 1.02") << 101 << 102;
        QTest::newRow("1.02 to 1.02") << 102 << 102;
    }
    // The target is built first, and what it must keep is noted while it is selected. Then the
    // source is built and exported, and its rows are noted as the expected result. Only then does
    // the import switch back to the target.
    void roundTripBetweenStructures() {
        QFETCH(int, from);
        QFETCH(int, to);
        makeTarget(to);
        // The source's rows are later read with these target columns. From 1.02 to 1.00 that
        // leaves out the fields the target cannot hold, and from 1.00 to 1.02 the fields the
        // source lacks read as empty.
        const QStringList fields = db().columns("POPTQTYP");
        const QStringList nameFields = db().columns("POPNM");
        const QString ownRow = rows("POPNM", {}, "WHERE NAMEREF = '________'").value(0);
        const QString versionRow =
            rows("POPPM", {}, "WHERE DESIGNATOR = '0' AND CODE = '-1'").value(0);
        makeSource(from);
        exportAll();
        {
            // The file carries the columns of the project it came from, not those of the newest
            // structure.
            auto file = Database::open(exchange + "POPTQTYP.DBF", Database::Mode::ReadOnly);
            QCOMPARE(file->columns("POPTQTYP"), db().columns("POPTQTYP"));
        }
        const QStringList types = rows("POPTQTYP", fields);
        const QStringList companies =
            rows("POPNM", nameFields, "WHERE NAMEREF <> '________' ORDER BY rowid");
        const QStringList parameters =
            rows("POPPM", {}, "WHERE NOT (DESIGNATOR = '0' AND CODE = '-1') ORDER BY rowid");
        const QStringList holidays = rows("POPHOL");

        QCOMPARE(importGroups(ExchangeFiles::allGroups()), QStringLiteral("Import Completed"));
        QCOMPARE(rows("POPTQTYP"), types);
        // The target's own row stays first in stored order and the imported companies follow in
        // the source's order. The version row is checked the same way below.
        QCOMPARE(rows("POPNM"), QStringList{ownRow} + companies);
        QCOMPARE(rows("POPPM"), QStringList{versionRow} + parameters);
        QCOMPARE(rows("POPHOL"), holidays);
        const QList<Record> project = Tables::select(db(), table("POPPJ"));
        QCOMPARE(project.size(), 1);
        // Number and title are the target's, while the logo and the flag below are the source's:
        // the single project row is a mixture of the two.
        QCOMPARE(project.first().trimmed("PROJECTNO"), QStringLiteral("DST9"));
        QCOMPARE(project.first().trimmed("PROJTITLE"), QStringLiteral("Target Project"));
        QCOMPARE(project.first().blob("LOGO"), QByteArray("\x89PNG\r\n\x1a\n\0logo", 13));
        QVERIFY(project.first().flag("FLAG"));
        // Applies to the 1.00 and 1.01 files going into 1.02. IMPACT is empty because the file has
        // no such field, and MADEBY shows that the fields around it still landed in their own
        // columns.
        if (from < 102 && to >= 102) {
            const Record tq = *Tables::selectOne(db(), table("POPTQTYP"), "WHERE CODE = 'TQ '");
            QCOMPARE(tq.trimmed("IMPACT"), QString());
            QCOMPARE(tq.trimmed("MADEBY"), QStringLiteral("Raised By"));
        }
        QCOMPARE(SystemParameters::getMapByRef(db(), "0", "TQ"), QStringLiteral("10"));
        QCOMPARE(w->sv.export_path, exchange);
    }

    // The two questions come first; No unticks the box and leaves that group out.
    void questionsLeaveGroupsOut() {
        makeSource(102);
        exportAll();
        makeTarget(102);
        const QStringList before = everything();
        // importGroups is not used because it answers Yes by itself. The folder shown is still the
        // one exportAll stored in w->sv.export_path.
        auto screen = openScreen("IMPTDATA");
        tickOnly(screen, {Group::GeneralDefaults, Group::Companies});
        w->ui.expect("Importing general defaults and look-up tables could\nLEAVE YOU WITH "
                     "MISMATCHED DOCUMENT SIZES AND TYPES\nDO YOU STILL WANT TO DO THIS",
                     Ui::Answer::No, "Are You Sure");
        w->ui.expect("Importing a List of Companies & Individuals could\nLEAVE YOU WITH DOCUMENTS "
                     "AND TRANSMITTALS WHICH HAVE \nNO ORIGINATOR OR RECIPIENT DETAILS - DO YOU "
                     "STILL WANT TO DO THIS",
                     Ui::Answer::No, "Are You Sure");
        QVERIFY(press(frame(screen).actionButton()));
        // The export showed no message, so the list holds only the two questions. Both offer Yes
        // as the default, although this test answers No.
        for (const Ui::Message &m : w->ui.shown) {
            QCOMPARE(m.buttons, Ui::Buttons::YesNo);
            QCOMPARE(m.icon, Ui::Icon::Warning);
            QCOMPARE(m.defaultAnswer, Ui::Answer::Yes);
        }
        QVERIFY(!frame(screen).groupBox(Group::GeneralDefaults)->isChecked());
        QVERIFY(!frame(screen).groupBox(Group::Companies)->isChecked());
        // With both groups taken out by the answers nothing is left to import, and the screen
        // still reports completion.
        QCOMPARE(frame(screen).messageLine()->text(), QStringLiteral("Import Completed"));
        QCOMPARE(everything(), before);
    }

    void importRefusesTheDataFolder_data() {
        QTest::addColumn<QString>("folder");
        QTest::newRow("data folder") << "TARGET/";
        QTest::newRow("subfolder") << "TARGET/Templates/";
        QTest::newRow("empty box") << "";
    }
    void importRefusesTheDataFolder() {
        QFETCH(QString, folder);
        makeTarget(102);
        const QStringList before = everything();
        w->sv.export_path = exchange;
        auto screen = openScreen("IMPTDATA");
        tickOnly(screen, {Group::Companies, Group::Calendar});
        frame(screen).folderBox()->setText(folder.isEmpty() ? QString()
                                                            : w->root() + "data/" + folder);
        // The question about companies comes before the folder is checked, so it has to be queued
        // first. The calendar group asks nothing.
        w->ui.expect("NO ORIGINATOR OR RECIPIENT DETAILS", Ui::Answer::Yes, "Are You Sure");
        w->ui.expect("Current and Import Paths are the same!", Ui::Answer::Ok, "Error");
        QVERIFY(press(frame(screen).actionButton()));
        QCOMPARE(everything(), before);
        QCOMPARE(w->sv.export_path, exchange);
    }

    // A missing file is reported by its own message and its group is left out; when one file
    // of a group is missing the other table of the group stays as it was too.
    void missingFilesLeaveTheirGroupsOut() {
        makeSource(102);
        exportAll();
        // The files are removed after a full export, which leaves POPPM.DBF and POPNM.DBF in
        // place.
        for (const char *name : {"POPPJ", "POPTQTYP", "POPHOL"})
            QVERIFY(QFile::remove(exchange + QString::fromLatin1(name) + ".DBF"));
        makeTarget(102);
        const QStringList project = rows("POPPJ");
        const QStringList parameters = rows("POPPM");
        const QStringList holidays = rows("POPHOL");
        QCOMPARE(importGroups(ExchangeFiles::allGroups(),
                              {{"Project Base Data File Not Found (POPPJ)", "Error"},
                               {"Query & Response Sheet Types File Not Found (POPTQTYP)", "Error"},
                               {"Project Calendar Not Found (POPHOL)", "Error"}}),
                 QStringLiteral("Import Completed"));
        QCOMPARE(rows("POPPJ"), project);
        // POPPM.DBF was present, but it shares a group with the missing POPTQTYP.DBF, so the
        // parameters must not change either.
        QCOMPARE(rows("POPPM"), parameters);
        QCOMPARE(rows("POPHOL"), holidays);
        // The companies had their file and are imported in spite of the three messages. The
        // references come back padded to eight characters.
        QCOMPARE(rows("POPNM", {"NAMEREF"}), QStringList({projectOwnRef, "ACME    ", "BUILD   "}));
    }

    // A file that cannot be imported leaves every table of its group exactly as it was, with a
    // message that names the file and says why.
    void unusableFilesLeaveTheProjectAsItWas_data() {
        // The kind selects how the file is spoilt in the test below, the file names the table
        // concerned, and the reason is a piece of text that the message must contain.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        QTest::newRow("text file") << "text"
                                   << "POPNM"
                                   << "is not a POPNM table file";
        QTest::newRow("empty file") << "empty"
                                    << "POPNM"
                                    << "is not a POPNM table file";
        QTest::newRow("other table") << "notable"
                                     << "POPNM"
                                     << "holds no table POPNM";
        QTest::newRow("missing fields") << "fields"
                                        << "POPNM"
                                        << "lacks the fields NAME, DESC";
        QTest::newRow("declared type") << "declared"
                                       << "POPNM"
                                       << "field NAMEREF";
        QTest::newRow("text in a number") << "value"
                                          << "POPNM"
                                          << "field TQRETND";
        QTest::newRow("reference too long") << "long"
                                            << "POPNM"
                                            << "field NAMEREF";
        QTest::newRow("no such date") << "date"
                                      << "POPHOL"
                                      << "field HDATE";
        QTest::newRow("broken off half-way") << "truncated"
                                             << "POPNM"
                                             << "damaged or incomplete";
        // Here POPPM.DBF is good and only POPTQTYP.DBF is bad, so the parameters would change if
        // the group's tables were replaced one by one.
        QTest::newRow("second file of a group") << "second"
                                                << "POPTQTYP"
                                                << "is not a POPTQTYP table file";
        QTest::newRow("write fails half-way") << "trigger"
                                              << "POPNM"
                                              << "refused";
    }
    void unusableFilesLeaveTheProjectAsItWas() {
        if (Workplace::testingOnServer())
            QSKIP("the failure is made by an SQLite trigger");
        QFETCH(QString, kind);
        QFETCH(QString, file);
        QFETCH(QString, reason);
        // A complete, valid export comes first, so the one file spoilt afterwards is the only
        // possible cause of the failure.
        makeSource(102);
        exportAll();
        const QString path = exchange + file + ".DBF";
        const QString nmSql = fullTableSql("POPNM");
        // The text and second kinds write the same comma-separated lines over different tables.
        // The empty kind writes nothing, so the truncating open leaves a file of zero bytes.
        if (kind == "text" || kind == "empty" || kind == "second") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            if (kind != "empty")
                f.write("NAMEREF,NAME\r\nACME,Acme Ltd\r\n");
        } else if (kind == "notable") {
            writeRawFile(path, {"CREATE TABLE OTHER (X CHAR(1))"});
        } else if (kind == "fields") {
            writeRawFile(path, {"CREATE TABLE POPNM (NAMEREF CHAR(8))",
                                "INSERT INTO POPNM VALUES ('ACME    ')"});
        } else if (kind == "declared") {
            // The replacement works on a copy and depends on the column being written exactly as
            // "NAMEREF" CHAR(8). If that text changed, nothing would be replaced and the declared
            // type would stay correct.
            writeRawFile(path,
                         {QString(nmSql).replace("\"NAMEREF\" CHAR(8)", "\"NAMEREF\" INTEGER"),
                          "INSERT INTO POPNM (NAMEREF) VALUES (12)"});
        } else if (kind == "value") {
            // SQLite keeps text it cannot convert even in a numeric column, so a table with the
            // right declaration can still hold an x where a number belongs.
            writeRawFile(path,
                         {nmSql, "INSERT INTO POPNM (NAMEREF, TQRETND) VALUES ('ACME    ', 'x')"});
        } else if (kind == "long") {
            // The reference has 10 characters. SQLite does not enforce the declared length of 8,
            // so the insert succeeds and the import has to notice.
            writeRawFile(path, {nmSql, "INSERT INTO POPNM (NAMEREF) VALUES ('TOOLONGREF')"});
        } else if (kind == "date") {
            // The first date is valid and the second is 31 February, so a good row comes before
            // the bad one. Not even the good row may reach the project.
            writeRawFile(path, {fullTableSql("POPHOL"), "INSERT INTO POPHOL VALUES ('20240101')",
                                "INSERT INTO POPHOL VALUES ('20240231')"});
        } else if (kind == "truncated") {
            // The names alone make 3000 times 40, or 120000 characters, so the file spans many
            // database pages. Cutting it in half removes later pages but keeps the header at the
            // start, so it still looks like a database.
            QList<Record> many;
            for (int i = 0; i < 3000; ++i) {
                Record r(table("POPNM"));
                r.set("NAMEREF", QStringLiteral("C%1").arg(i)).set("NAME", QString(40, u'n'));
                many << r;
            }
            FreeTable::write(path, table("POPNM"), many);
            QFile f(path);
            QVERIFY(f.size() > 100000);
            QVERIFY(f.resize(f.size() / 2));
        }
        makeTarget(102);
        // Put into the target, which is selected now. ACME comes before BUILD in the file, so the
        // insert fails with a write already done, and the import has to undo it.
        if (kind == "trigger")
            db().exec("CREATE TRIGGER refuse BEFORE INSERT ON POPNM WHEN NEW.NAMEREF = 'BUILD   ' "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        const QStringList before = everything();
        // Only the group that owns the spoilt file is ticked, so no other group adds messages or
        // changes rows.
        const Group group = file == "POPHOL"     ? Group::Calendar
                            : file == "POPTQTYP" ? Group::GeneralDefaults
                                                 : Group::Companies;
        // The closing text is the same as for a successful import. The failure shows only in its
        // own message.
        QCOMPARE(importGroups({group},
                              {{"Unable to Import " + QDir::toNativeSeparators(path), "Error"}}),
                 QStringLiteral("Import Completed"));
        QVERIFY(!w->ui.shown.isEmpty());
        // The question, if there was one, came earlier, so the last message shown is the one about
        // the file.
        const QString text = w->ui.shown.last().text;
        QVERIFY2(text.contains(reason), qPrintable(text));
        QVERIFY2(text.contains("left as"), qPrintable(text));
        QCOMPARE(everything(), before);
    }

    // Keys the database keeps unique: the first row of a key is taken, later ones are skipped
    // and counted in the closing message. The file's own company row never replaces the
    // project's.
    void duplicateKeysKeepTheFirstRow() {
        // Like insert(), but it hands the record back, so the files can be written directly. A
        // project could not supply these rows, because its database keeps the keys unique.
        auto rowOf = [](const char *tableName, const QMap<QString, QVariant> &fields) {
            Record r(table(tableName));
            for (auto it = fields.begin(); it != fields.end(); ++it)
                r.set(it.key(), it.value());
            return r;
        };
        // Of the five rows, the first ACME is taken and the own company row is left out without
        // being counted. Second is skipped, and acme is taken because case matters. The last ACME
        // is skipped because its padded key equals the first. That makes the 2 reported for
        // POPNM.DBF.
        FreeTable::write(exchange + "POPNM.DBF", table("POPNM"),
                         {rowOf("POPNM", {{"NAMEREF", "ACME"}, {"NAME", "First"}}),
                          rowOf("POPNM", {{"NAMEREF", projectOwnRef}, {"NAME", "Other Project"}}),
                          rowOf("POPNM", {{"NAMEREF", "ACME"}, {"NAME", "Second"}}),
                          rowOf("POPNM", {{"NAMEREF", "acme"}, {"NAME", "Lower"}}),
                          rowOf("POPNM", {{"NAMEREF", "ACME    "}, {"NAME", "Third"}})});
        FreeTable::write(exchange + "POPTQTYP.DBF", table("POPTQTYP"),
                         {rowOf("POPTQTYP", {{"CODE", "TQ"}, {"DESC", "First"}}),
                          rowOf("POPTQTYP", {{"CODE", "TQ"}, {"DESC", "Second"}})});
        // The file claims version 9.99. That row is neither taken nor counted as a duplicate, and
        // the project still reads 1.02 at the end.
        FreeTable::write(
            exchange + "POPPM.DBF", table("POPPM"),
            {rowOf("POPPM", {{"DESIGNATOR", "0"}, {"CODE", "-1"}, {"DESCRIP", "9.99"}}),
             rowOf("POPPM", {{"DESIGNATOR", "5"}, {"CODE", "A4"}})});
        makeTarget(102);
        QCOMPARE(importGroups({Group::GeneralDefaults, Group::Companies}),
                 QStringLiteral("Import Completed - Records with a Duplicate Key Skipped: 1 in "
                                "POPTQTYP.DBF, 2 in POPNM.DBF"));
        // The target's own row keeps its name, and OLDCO is gone because the imported companies
        // replace the old list.
        QCOMPARE(
            rows("POPNM", {"NAMEREF", "NAME"}),
            QStringList({padded(projectOwnRef, 8) + "|" + padded("Target Project", 50),
                         "ACME    |" + padded("First", 50), "acme    |" + padded("Lower", 50)}));
        QCOMPARE(rows("POPTQTYP", {"CODE", "DESC"}), QStringList({"TQ |" + padded("First", 30)}));
        const QString version = SystemParameters::getDescByRef(db(), "0", "-1").trimmed();
        QCOMPARE(version, QStringLiteral("1.02"));
    }

    // A project record file without records still leaves the project its number and title.
    void emptyProjectFileKeepsNumberAndTitle() {
        FreeTable::write(exchange + "POPPJ.DBF", table("POPPJ"), {});
        makeTarget(102);
        QCOMPARE(importGroups({Group::ProjectBase}), QStringLiteral("Import Completed"));
        const QList<Record> project = Tables::select(db(), table("POPPJ"));
        QCOMPARE(project.size(), 1);
        QCOMPARE(project.first().trimmed("PROJECTNO"), QStringLiteral("DST9"));
        QCOMPARE(project.first().trimmed("PROJTITLE"), QStringLiteral("Target Project"));
        // The target's logo was "old" before. It is empty now, so the row was rebuilt with just
        // the number and title carried over, not left untouched.
        QCOMPARE(project.first().blob("LOGO"), QByteArray());
    }

    // Import needs the project to itself: while another copy has it open nothing is replaced and
    // the user is told. Export reads shared and goes on.
    void importWaitsForTheProjectToBeFree() {
        makeSource(102);
        makeTarget(102);
        HolderProcess sourceHolder;
        // The holder is a separate process, so the project is in use by another program and not
        // merely open twice in this one.
        QVERIFY(
            sourceHolder.start(QStringLiteral("dbholder"), {QStringLiteral("presence"), source}));
        exportAll();
        QVERIFY(QFile::exists(exchange + "POPNM.DBF"));

        use(target, QStringLiteral("DST9"));
        // Taken before the holder starts, while the target is selected and free.
        const QStringList before = everything();
        HolderProcess targetHolder;
        QVERIFY(
            targetHolder.start(QStringLiteral("dbholder"), {QStringLiteral("presence"), target}));
        // Two groups are ticked but the message is expected once: the check covers the whole
        // import and is not repeated for each group.
        QCOMPARE(
            importGroups({Group::Companies, Group::Calendar},
                         {{"Cannot Import - the Project is in use by another User", "Problem"}}),
            QStringLiteral("Import Completed"));
        QCOMPARE(everything(), before);

        // Once the holder is gone, the same import in the same workplace goes through, so the
        // refusal leaves nothing behind that blocks a later attempt.
        targetHolder.kill();
        QCOMPARE(importGroups({Group::Companies, Group::Calendar}),
                 QStringLiteral("Import Completed"));
        QCOMPARE(rows("POPNM", {"NAMEREF"}), QStringList({projectOwnRef, "ACME    ", "BUILD   "}));
    }
};

// The screens are widgets and need a QApplication, which this macro creates. The include after it
// brings in the meta-object code for the class, which is needed because Q_OBJECT is used in a
// source file.
QTEST_MAIN(TestExchange)
#include "tst_exchange.moc"
