// The command line run as a user or a scheduled job runs it: tollivant-cli as a process of its
// own, in temporary program, per-user and project folders, its exit status, standard output and
// standard error read back, and what it made checked in the files.

#include "cliplace.h"
#include "holderprocess.h"
#include "pdftools.h"
#include "reports/registerselection.h"
#include "storage/database.h"
#include "storage/projectdatabase.h"
#include "storage/schema.h"
#include "storage/systemparameters.h"
#include "storage/tables.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace RegisterSelection;

namespace {

using Run = CliRun;

// One user's installation in a temporary folder: the program folder (TOLLIVANT_HOME, with the
// archiver in it), the per-user folders, the temporary folder, and room for projects.
class Place : public CliPlace {
public:
    // Backup and restore need the archiver, so the built one is linked into the program folder
    // instead of being copied there.
    Place() {
        QFile::link(testProgram(QStringLiteral("arkvo")), path(QStringLiteral("home/arkvo")));
    }

    // The folder that holds the workstation's list of projects.
    QString workstation() const {
        // Ends in a slash, so callers add a file name directly.
        return path(QStringLiteral("data/Tollivant/Tollivant/WorkStation/"));
    }

    // A demo project of a few hundred sheets in {root}/name, its register ending on a fixed day.
    QString demo(const QString &name = QStringLiteral("DEMO"), int sheets = 240,
                 const QString &seed = QStringLiteral("7")) const {
        // The project is made by the program under test itself. The fixed last day keeps the
        // register the same whatever day the test runs. The description is the name and the seed,
        // such as "DEMO 7", and is what the project is listed under.
        const Run made =
            run({QStringLiteral("demo"), QStringLiteral("--project"), path(name),
                 QStringLiteral("--sheets"), QString::number(sheets), QStringLiteral("--companies"),
                 QStringLiteral("14"), QStringLiteral("--seed"), seed, QStringLiteral("--until"),
                 QStringLiteral("2024-06-28"), QStringLiteral("--description"),
                 name + QStringLiteral(" ") + seed});
        // A failed run shows its error text in the test log and gives an empty string, so callers
        // check isEmpty() before they use the folder. A good path ends in a slash.
        if (made.status != 0)
            qWarning().noquote() << made.err;
        return made.status == 0 ? path(name) + QLatin1Char('/') : QString();
    }
};

// The lines of a text, without a last empty one.
QStringList linesOf(const QString &text) {
    // "a\nb\n" splits into "a", "b" and an empty piece, which is dropped to leave two lines. Empty
    // text gives no lines at all, so a count of one also proves that something was printed.
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Read-only, so that looking at a project cannot change what a later comparison sees.
std::unique_ptr<Database> openProject(const QString &folder) {
    return Database::open(ProjectDatabase::find(folder), Database::Mode::ReadOnly);
}

// Every row of every project table, in rowid order, as stored.
QStringList databaseRows(const QString &folder) {
    // The rowid order makes two of these lists comparable position by position. The table name
    // comes first in each row, so a test can recognise a row by how it begins, as in "POPPM|0|BK".
    QStringList rows;
    auto db = openProject(folder);
    for (const TableDef &table : Schema::projectTables()) {
        Statement st =
            db->prepare(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table.name));
        while (st.step()) {
            QStringList values;
            for (int c = 0; c < st.columnCount(); ++c)
                values << st.column(c).toString();
            rows << table.name + QLatin1Char('|') + values.join(QLatin1Char('|'));
        }
    }
    return rows;
}

qint64 rowCount(const QString &folder, const QString &table) {
    auto db = openProject(folder);
    return Tables::count(*db, Schema::table(table));
}

// "originator/number" of each sheet a list printed (TSV, heading line first).
QStringList listedKeys(const QString &tsv) {
    QStringList keys;
    const QStringList lines = linesOf(tsv);
    // Starts at 1 to pass over the heading line. value() gives an empty string for a missing cell,
    // so a short line shows up as a wrong key and does not stop the test program.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList cells = lines.at(i).split(QLatin1Char('\t'));
        keys << cells.value(1) + QLatin1Char('/') + cells.value(2);
    }
    return keys;
}

// The same for the sheets the register report's own selection takes.
QStringList selectedKeys(const QString &folder, Criterion criterion, const QDate &asAt,
                         const std::function<void(Criteria &)> &more = {}) {
    // Builds the selection straight from the report's own code, giving the list command something
    // independent of its options to be measured against. The type is TQ, which the list command
    // must take by itself when no type is given.
    Criteria c;
    c.type = QStringLiteral("TQ");
    c.asAt = asAt;
    const auto options = criterionOptions(criterion);
    for (int i = 0; i < dateCount; ++i)
        c.dates[i].option = options[i];
    // Runs after the standard settings, so a caller can add to them or replace them.
    if (more)
        more(c);
    auto db = openProject(folder);
    QStringList keys;
    // The fields are trimmed to match the cells the list prints, and the order of the records is
    // kept because the tests compare order too.
    for (const Record &r : selectSheets(*db, c).records)
        keys << r.trimmed(QStringLiteral("MADEBY")) + QLatin1Char('/') +
                    r.trimmed(QStringLiteral("QUERYNO"));
    return keys;
}

// No passing file of a PDF is left in a folder.
bool noPassingFiles(const QString &folder) {
    // Hidden files are included, since a passing file whose name starts with a dot would otherwise
    // go unseen.
    return QDir(folder).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden).isEmpty();
}

} // namespace

// Each test makes its own Place, and with it new folders and new projects, so a test may damage,
// lock or empty a project without touching the next one.
class TestCli : public QObject {
    Q_OBJECT

private slots:
    void demoMakesAListedProjectThatChecksOk();
    void demoIsTheSameForTheSameSeed();
    void reportWritesEachLayout_data();
    void reportWritesEachLayout();
    void listSelectsAsTheRegisterReport_data();
    void listSelectsAsTheRegisterReport();
    void datesFollowTheProjectsFormat_data();
    void datesFollowTheProjectsFormat();
    void backupAndRestoreBringTheProjectBack();
    void refusalsAndBadInputSayWhyOnOneLine_data();
    void refusalsAndBadInputSayWhyOnOneLine();
    void everyVerbHasHelp_data();
    void everyVerbHasHelp();
};

void TestCli::demoMakesAListedProjectThatChecksOk() {
    Place place;
    const QString folder = place.demo(QStringLiteral("DEMO"), 300);
    QVERIFY(!folder.isEmpty());
    QCOMPARE(rowCount(folder, QStringLiteral("POPTQ")), qint64(300));
    // The companies asked for and the project's own record.
    QCOMPARE(rowCount(folder, QStringLiteral("POPNM")), qint64(15));
    // Lower limits are enough here: at least as many action rows as sheets, and some holidays. The
    // exact figures are left to the generator.
    QVERIFY(rowCount(folder, QStringLiteral("POPTQACT")) >= 300);
    QVERIFY(rowCount(folder, QStringLiteral("POPHOL")) >= 16);
    QCOMPARE(rowCount(folder, QStringLiteral("POPTQTYP")), qint64(6));
    // Only the database is put in the folder; the working folder of the build is gone.
    QCOMPARE(QDir(folder)
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                 .filter(QStringLiteral("Tollivant-demo")),
             QStringList());
    // The run that built the project must also have given up its lock.
    QVERIFY(!QFile::exists(folder + ProjectDatabase::lockFileName));

    // Pick Database lists it.
    auto list = Database::open(place.workstation() + QStringLiteral("QryFiles.DBC"),
                               Database::Mode::ReadOnly);
    // The description goes through Tables::key so that it is compared in the form in which the
    // column stores it.
    const std::optional<Record> entry = Tables::selectOne(
        *list, Schema::dtafiles(), QStringLiteral("WHERE DESC = ?"),
        {Tables::key(Schema::dtafiles(), QStringLiteral("DESC"), QStringLiteral("DEMO 7"))});
    QVERIFY(entry);
    // Both sides are cleaned because the folder ends in a slash and the stored path may be written
    // differently.
    QCOMPARE(QDir::cleanPath(entry->trimmed(QStringLiteral("PATH"))), QDir::cleanPath(folder));

    const Run check = place.run({QStringLiteral("check"), QStringLiteral("--project"), folder});
    QCOMPARE(check.status, 0);
    // The whole output is compared, not a part of it, so a finding printed beside the "ok" would
    // fail.
    QCOMPARE(check.out, QStringLiteral("ok\n"));
    QCOMPARE(check.err, QString());

    // The list of another workstation folder, as the program's -P option names it.
    const Run elsewhere =
        place.run({QStringLiteral("demo"), QStringLiteral("--project"),
                   QStringLiteral("{root}/OTHER"), QStringLiteral("--sheets"), QStringLiteral("20"),
                   QStringLiteral("--workstation"), QStringLiteral("{root}/station")});
    QCOMPARE(elsewhere.status, 0);
    auto other = Database::open(place.path(QStringLiteral("station/QryFiles.DBC")),
                                Database::Mode::ReadOnly);
    // One entry means that the project went into the list named by the option, and that DEMO, made
    // earlier in the usual list, is not in it.
    QCOMPARE(Tables::count(*other, Schema::dtafiles()), qint64(1));
}

void TestCli::demoIsTheSameForTheSameSeed() {
    Place place;
    // The same folder name below two folders: the project numbers agree too.
    QDir().mkpath(place.path(QStringLiteral("one")));
    QDir().mkpath(place.path(QStringLiteral("two")));
    QDir().mkpath(place.path(QStringLiteral("three")));
    // The descriptions differ here, "one/DEMO 42" and "two/DEMO 42", yet the rows must be equal,
    // so the description may not find its way into the project's own tables.
    const QString first = place.demo(QStringLiteral("one/DEMO"), 200, QStringLiteral("42"));
    const QString second = place.demo(QStringLiteral("two/DEMO"), 200, QStringLiteral("42"));
    const QString other = place.demo(QStringLiteral("three/DEMO"), 200, QStringLiteral("43"));
    QVERIFY(!first.isEmpty() && !second.isEmpty() && !other.isEmpty());
    const QStringList rows = databaseRows(first);
    // Guards the comparison below, since two empty or nearly empty projects would also be equal.
    QVERIFY(rows.size() > 500);
    QCOMPARE(databaseRows(second), rows);
    // Another seed has to give other rows, or the seed would have no effect.
    QVERIFY(databaseRows(other) != rows);
}

// A row holds the options for one layout and a piece of text that its pages must show.
void TestCli::reportWritesEachLayout_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("printed");
    // The last day of the demo register, given so that the pages do not depend on the day the test
    // runs.
    const QStringList asAt{"--as-at", "2024-06-28"};
    QTest::newRow("register simple")
        << QStringList{"--layout", "PRNQSHT"} + asAt << "Technical Query";
    QTest::newRow("register full")
        << QStringList{"--layout", "prnqsht-full", "--status", "returned"} + asAt
        << "Details of Query";
    QTest::newRow("internal financial")
        << QStringList{"--layout", "PRNFININT", "--type", "RFI"} + asAt
        << "Request for Information";
    QTest::newRow("external cost") << QStringList{"--layout", "PRNFINEXT"} << "Technical Query";
    QTest::newRow("external value") << QStringList{"--layout", "PRNFINVAL"} << "Technical Query";
    QTest::newRow("company summary") << QStringList{"--layout", "COMPANY"} << "MCON0001";
    QTest::newRow("company detail") << QStringList{"--layout", "COMPDETL"} << "01632 960";
    QTest::newRow("labels") << QStringList{"--layout", "LABELS", "--company", "arch0002"}
                            << "Architects";
}

void TestCli::reportWritesEachLayout() {
    QFETCH(QStringList, args);
    QFETCH(QString, printed);
    Place place;
    const QString folder = place.demo();
    QVERIFY(!folder.isEmpty());
    const QString pdf = place.path(QStringLiteral("out/report.pdf"));
    QDir().mkpath(place.path(QStringLiteral("out")));
    // This text is no PDF, so the page count below can be above zero only if the new report has
    // taken its place.
    QVERIFY(writeFile(pdf, "an earlier report"));
    const Run run = place.run(QStringList{QStringLiteral("report"), QStringLiteral("--project"),
                                          folder, QStringLiteral("--pdf"), pdf} +
                              args);
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    QVERIFY(run.out.contains(QStringLiteral("pages")));
    QVERIFY(pdfInfoPages(pdf) > 0);
    // The text is joined into one line because a phrase may be broken over two lines on the page.
    // A failure shows its first 400 characters.
    QVERIFY2(pdfTextOnOneLine(pdf).contains(printed), qPrintable(pdfTextOnOneLine(pdf).left(400)));
    QVERIFY(noPassingFiles(place.path(QStringLiteral("out"))));
}

void TestCli::listSelectsAsTheRegisterReport_data() {
    QTest::addColumn<QStringList>("args");
    // The criterion travels as an int, which a test column takes without the enum having to be
    // declared to Qt.
    QTest::addColumn<int>("criterion");
    QTest::addColumn<QString>("actionee");
    QTest::addColumn<QString>("details");
    // The defaults leave actionee and details empty, so a row names just the filters it uses.
    const auto row = [](const char *name, QStringList args, Criterion c, QString actionee = {},
                        QString details = {}) {
        QTest::newRow(name) << args << int(c) << actionee << details;
    };
    row("all", {}, Criterion::AllRecords);
    row("overdue", {"--status", "overdue"}, Criterion::OverdueOnly);
    // "outstanding" and "outstanding-overdue" must select the same sheets.
    row("outstanding", {"--status", "outstanding"}, Criterion::OutstandingAndOverdue);
    row("outstanding-overdue", {"--status", "outstanding-overdue"},
        Criterion::OutstandingAndOverdue);
    row("returned", {"--status", "returned"}, Criterion::Returned);
    row("reviewed-not-returned", {"--status", "reviewed-not-returned"},
        Criterion::ReviewedNotReturned);
    // Capitals check that the status is matched whatever its case.
    row("not-returned", {"--status", "NOT-RETURNED"}, Criterion::AnyNotReturned);
    // Typed in small letters but looked for in capitals, as is the text in the next row.
    row("actionee", {"--actionee", "stru0003"}, Criterion::AllRecords, "STRU0003");
    row("details", {"--details", "fire", "--status", "returned"}, Criterion::Returned, {}, "FIRE");
}

// Three outputs are held against one expected selection: the tab-separated list, the JSON list and
// the count printed in the report.
void TestCli::listSelectsAsTheRegisterReport() {
    QFETCH(QStringList, args);
    QFETCH(int, criterion);
    QFETCH(QString, actionee);
    QFETCH(QString, details);
    Place place;
    const QString folder = place.demo();
    QVERIFY(!folder.isEmpty());
    // Must stay the same day as the text given to --as-at below, which a demo project reads day
    // first.
    const QDate asAt(2024, 3, 15);
    const QStringList common{QStringLiteral("list"), QStringLiteral("--project"), folder,
                             QStringLiteral("--as-at"), QStringLiteral("15/03/2024")};
    const Run tsv = place.run(common + args);
    QCOMPARE(tsv.status, 0);
    QVERIFY2(tsv.err.isEmpty(), qPrintable(tsv.err));
    // Fixes the heading, and with it the places of the two columns that listedKeys takes its keys
    // from.
    QVERIFY(linesOf(tsv.out).first().startsWith(QStringLiteral("type\toriginator\tnumber")));

    const QStringList expected = selectedKeys(folder, Criterion(criterion), asAt, [&](Criteria &c) {
        c.actionee = actionee;
        c.details = details;
    });
    // Two empty lists would compare equal and prove nothing, so each row has to select at least
    // one sheet.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(listedKeys(tsv.out), expected);

    const Run json =
        place.run(common + args + QStringList{QStringLiteral("--format"), QStringLiteral("json")});
    QCOMPARE(json.status, 0);
    QJsonParseError error;
    const QJsonArray sheets = QJsonDocument::fromJson(json.out.toUtf8(), &error).array();
    // Text that is not JSON would give an empty array; checking the error tells that apart from a
    // list without sheets.
    QCOMPARE(error.error, QJsonParseError::NoError);
    QStringList jsonKeys;
    for (const QJsonValue &sheet : sheets)
        jsonKeys << sheet[QStringLiteral("originator")].toString() + QLatin1Char('/') +
                        sheet[QStringLiteral("number")].toString();
    QCOMPARE(jsonKeys, expected);

    // The report over the same selection counts the same sheets.
    const QString pdf = place.path(QStringLiteral("list.pdf"));
    // mid(1) drops the word "list" and keeps the project and date, so the report runs over exactly
    // the same options.
    const Run printed = place.run(QStringList{QStringLiteral("report")} + common.mid(1) + args +
                                  QStringList{QStringLiteral("--layout"), QStringLiteral("PRNQSHT"),
                                              QStringLiteral("--pdf"), pdf});
    QCOMPARE(printed.status, 0);
    // The report prints the singular for one sheet, so the text looked for has to follow the
    // count.
    const QString count = expected.size() == 1 ? QStringLiteral("1 sheet")
                                               : QStringLiteral("%1 sheets").arg(expected.size());
    QVERIFY2(pdfTextOnOneLine(pdf).contains(count), qPrintable(count));
}

// The day used is the 15th because there is no 15th month: each text can be read one way at most,
// and the wrong order is refused instead of being taken for another day.
void TestCli::datesFollowTheProjectsFormat_data() {
    QTest::addColumn<bool>("us");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("UK day first") << false << "15/03/2024" << true;
    QTest::newRow("UK ISO") << false << "2024-03-15" << true;
    QTest::newRow("UK month first") << false << "03/15/2024" << false;
    QTest::newRow("US month first") << true << "03/15/2024" << true;
    QTest::newRow("US ISO") << true << "2024-03-15" << true;
    QTest::newRow("US day first") << true << "15/03/2024" << false;
    // Correct in form but not a real day; it must be refused and not moved on into March.
    QTest::newRow("ISO 31 February") << false << "2024-02-31" << false;
}

void TestCli::datesFollowTheProjectsFormat() {
    QFETCH(bool, us);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    Place place;
    const QString folder = place.demo();
    QVERIFY(!folder.isEmpty());
    // A demo project reads dates day first until this row is changed. The block closes the
    // connection before the command opens the same file in its own process.
    if (us) {
        auto db = Database::open(ProjectDatabase::find(folder), Database::Mode::ReadWrite);
        SystemParameters::setDescByRef(*db, QStringLiteral("0"), QStringLiteral("DT"),
                                       QStringLiteral("US"));
    }
    const Run run = place.run({QStringLiteral("list"), QStringLiteral("--project"), folder,
                               QStringLiteral("--status"), QStringLiteral("overdue"),
                               QStringLiteral("--as-at"), typed});
    if (!accepted) {
        QCOMPARE(run.status, 1);
        // The text typed is repeated as it was given, and nothing goes to standard output, so a
        // script does not take the failure for an empty list.
        QCOMPARE(run.err,
                 QStringLiteral("tollivant-cli: --as-at: '%1' is not a date\n").arg(typed));
        QCOMPARE(run.out, QString());
        return;
    }
    QCOMPARE(run.status, 0);
    // Which sheets are overdue depends on the day, so equal keys show that the text was read as 15
    // March 2024.
    QCOMPARE(listedKeys(run.out), selectedKeys(folder, Criterion::OverdueOnly, QDate(2024, 3, 15)));
}

void TestCli::backupAndRestoreBringTheProjectBack() {
    Place place;
    const QString folder = place.demo();
    QVERIFY(!folder.isEmpty());
    const QStringList before = databaseRows(folder);
    const QString backups = place.path(QStringLiteral("backups"));
    QDir().mkpath(backups);

    const Run backup = place.run({QStringLiteral("backup"), QStringLiteral("--project"), folder,
                                  QStringLiteral("--to"), backups});
    QCOMPARE(backup.status, 0);
    // The archive takes its name from the project's folder. Its path is the whole output, so a
    // script can use the line as it stands.
    const QString archive = backups + QStringLiteral("/DEMO(Tollivant).ZIP");
    QCOMPARE(backup.out, archive + QLatin1Char('\n'));
    // The size of a missing file is 0, so this checks that the file exists as well.
    QVERIFY(QFileInfo(archive).size() > 0);
    // The backup's working folder and script leave nothing in the data folder.
    QCOMPARE(QDir(folder)
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                 .filter(QStringLiteral(".Tollivant-")),
             QStringList());

    {
        // Emptying the sheet table gives the restore something to bring back. The block closes the
        // connection before the restore starts.
        auto db = Database::open(ProjectDatabase::find(folder), Database::Mode::ReadWrite);
        db->exec(QStringLiteral("DELETE FROM POPTQ"));
    }
    const Run restore = place.run({QStringLiteral("restore"), QStringLiteral("--project"), folder,
                                   QStringLiteral("--from"), backups});
    QCOMPARE(restore.status, 0);
    QCOMPARE(restore.out, QStringLiteral("Restore Completed\n"));
    QCOMPARE(restore.err, QString());
    // The backup recorded its date in the project's "BK" row, which the restored copy holds;
    // everything else is as it was.
    QStringList after = databaseRows(folder);
    // The sizes must agree first, because the loop below uses the positions of one list in the
    // other.
    QCOMPARE(after.size(), before.size());
    QStringList changed;
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (after.at(i) != before.at(i))
            changed << after.at(i);
    }
    // One changed row is allowed but not required. Its text is shown when there are more.
    QVERIFY2(changed.size() <= 1, qPrintable(changed.join(QLatin1Char('\n'))));
    for (const QString &row : changed)
        QVERIFY(row.startsWith(QStringLiteral("POPPM|0|BK")));
}

// Status 1 is for a command that was understood but refused or could not be carried out, which
// includes a bad value such as an unknown layout. Status 2 is for a command line that is itself
// wrong: an unknown option or verb, or a missing one.
void TestCli::refusalsAndBadInputSayWhyOnOneLine_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");
    // {project} is a demo project; {root} the place's folder.
    const QStringList report{"report", "--project", "{project}", "--pdf", "{root}/out.pdf"};
    QTest::newRow("missing folder")
        << "" << QStringList{"check", "--project", "{root}/NOWHERE"} << 1 << "does not exist";
    QTest::newRow("folder without database")
        << "empty" << QStringList{"list", "--project", "{project}"} << 1
        << "There is no Tollivant database in";
    // The message must name the project, so that the log of a scheduled job shows which one is
    // damaged.
    QTest::newRow("damaged database check")
        << "damaged" << QStringList{"check", "--project", "{project}"} << 1 << "{project}";
    QTest::newRow("damaged database report")
        << "damaged" << report + QStringList{"--layout", "PRNQSHT"} << 1 << "{project}";
    QTest::newRow("unknown layout")
        << "" << report + QStringList{"--layout", "PRNXYZ"} << 1 << "there is no layout 'PRNXYZ'";
    QTest::newRow("31 February") << ""
                                 << report +
                                        QStringList{"--layout", "PRNQSHT", "--as-at", "31/02/2024"}
                                 << 1 << "--as-at: '31/02/2024' is not a date";
    QTest::newRow("unknown status")
        << "" << report + QStringList{"--layout", "PRNQSHT", "--status", "late"} << 1
        << "--status: 'late' is not one of";
    QTest::newRow("unknown type") << ""
                                  << report + QStringList{"--layout", "PRNQSHT", "--type", "ZZ"}
                                  << 1 << "no query type 'ZZ'";
    QTest::newRow("unknown list format")
        << "" << QStringList{"list", "--project", "{project}", "--format", "xml"} << 1
        << "--format: 'xml' is neither tsv nor json";
    // Refused instead of printing a report without labels.
    QTest::newRow("labels of no company")
        << "" << report + QStringList{"--layout", "LABELS", "--company", "NOBODY"} << 1
        << "no company 'NOBODY'";
    QTest::newRow("locked by another copy")
        << "locked" << report + QStringList{"--layout", "PRNQSHT"} << 1
        << "System Is Locked - Try Later";
    QTest::newRow("restore of a project open elsewhere")
        << "open elsewhere"
        << QStringList{"restore", "--project", "{project}", "--from", "{root}/backups"} << 1
        << "Cannot Restore - the Project is in use by another User";
    // The backups folder exists here but holds no archive, so the message is about the file and
    // not the folder.
    QTest::newRow("restore without a backup")
        << "" << QStringList{"restore", "--project", "{project}", "--from", "{root}/backups"} << 1
        << "Can't find the Back-Up File";
    // An archive beside the data would be lost along with it, so the same folder is refused for
    // both.
    QTest::newRow("backup into the data folder")
        << "" << QStringList{"backup", "--project", "{project}", "--to", "{project}"} << 1
        << "Current and Back-Up Paths are the same!";
    QTest::newRow("demo over a database")
        << "" << QStringList{"demo", "--project", "{project}"} << 1 << "exists already";
    // One below the smallest number accepted.
    QTest::newRow("demo of too few companies")
        << "" << QStringList{"demo", "--project", "{root}/NEW", "--companies", "1"} << 1
        << "--companies: '1' is not a number from 2";
    QTest::newRow("unknown option")
        << "" << QStringList{"list", "--project", "{project}", "--colour"} << 2
        << "list: Unknown option 'colour'";
    QTest::newRow("no project") << "" << QStringList{"check"} << 2 << "--project is required";
    QTest::newRow("unknown verb") << "" << QStringList{"print"} << 2 << "unknown verb 'print'";
    QTest::newRow("no verb") << "" << QStringList{} << 2 << "no verb given";
}

void TestCli::refusalsAndBadInputSayWhyOnOneLine() {
    QFETCH(QString, setup);
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, said);
    Place place;
    // Used as it stands for the "empty" setup, which makes the folder and puts no database in it.
    // The other setups replace it with a demo project.
    QString folder = place.path(QStringLiteral("EMPTY/"));
    if (setup == u"empty")
        QDir().mkpath(folder);
    else
        folder = place.demo();
    QVERIFY(!folder.isEmpty());
    QDir().mkpath(place.path(QStringLiteral("backups")));
    if (setup == u"damaged") {
        // The middle of the file overwritten, as a failing disc would leave it.
        QFile file(ProjectDatabase::find(folder));
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Writing starts at half the file and covers a quarter of it: in a file of 400,000 bytes,
        // 200,000 to 299,999. The beginning stays whole, so the file still looks like a database
        // and the damage is met further in.
        QVERIFY(file.seek(file.size() / 2));
        file.write(QByteArray(int(file.size() / 4), '\x5a'));
        file.close();
    }
    // Declared outside the conditions so that the other process keeps its hold until the test
    // ends, and so while the command runs.
    HolderProcess holder;
    if (setup == u"locked")
        QVERIFY(holder.start(QStringLiteral("dbholder"), {QStringLiteral("lock"), folder}));
    if (setup == u"open elsewhere") {
        // An archive has to be there, or the restore could stop for want of one. Its content is
        // plain text because the refusal must come before it is unpacked.
        QVERIFY(writeFile(place.path(QStringLiteral("backups/DEMO(Tollivant).ZIP")), "archive"));
        QVERIFY(holder.start(QStringLiteral("dbholder"), {QStringLiteral("presence"), folder}));
    }
    // The arguments get the folder without its last slash, and the expected message gets it with
    // the platform's own separators, as the program prints it.
    const QString dropped = QDir::cleanPath(folder);
    for (QString &arg : args)
        arg.replace(QStringLiteral("{project}"), dropped);
    said.replace(QStringLiteral("{project}"), QDir::toNativeSeparators(dropped));
    // Taken after the setup, so that what the setup and the holder put in the folder is not blamed
    // on the command.
    const QStringList filesBefore = filesBelow(folder);
    const QString earlier = place.path(QStringLiteral("out.pdf"));
    // This is where the report rows write, so a refused report that had already opened its target
    // would show up as a changed file.
    QVERIFY(writeFile(earlier, "an earlier report"));

    const Run run = place.run(args);
    QCOMPARE(run.status, status);
    // One line exactly: silence fails as well as a long explanation.
    QCOMPARE(linesOf(run.err).size(), 1);
    QVERIFY2(run.err.startsWith(QStringLiteral("tollivant-cli: ")), qPrintable(run.err));
    QVERIFY2(run.err.contains(said), qPrintable(run.err));
    // Checking a damaged project is the one case with something on standard output, because its
    // findings are the result asked for.
    if (args.value(0) == u"check" && setup == u"damaged")
        QVERIFY(!run.out.isEmpty() && run.out != u"ok\n");
    else
        QCOMPARE(run.out, QString());
    // Nothing was written: the earlier report stays, and the project folder is as it was.
    QCOMPARE(readFile(earlier), QByteArray("an earlier report"));
    // The place's own folder is where out.pdf goes, so an unfinished report would be left there.
    QVERIFY(noPassingFiles(place.path(QString())));
    if (setup != u"damaged")
        QCOMPARE(filesBelow(folder), filesBefore);
}

void TestCli::everyVerbHasHelp_data() {
    QTest::addColumn<QString>("verb");
    // A new verb has to be added to this list by hand to be tested.
    for (const char *verb : {"demo", "check", "report", "list", "backup", "restore"})
        QTest::newRow(verb) << QString::fromLatin1(verb);
}

void TestCli::everyVerbHasHelp() {
    QFETCH(QString, verb);
    Place place;
    // Help must work without --project, which the verb otherwise asks for, and it counts as
    // success: status 0, with the text on standard output.
    const Run run = place.run({verb, QStringLiteral("--help")});
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.startsWith(QStringLiteral("Usage: tollivant-cli ") + verb));
    QCOMPARE(run.err, QString());
}

// Runs without a graphical application object, so the tests need no display; the programs they
// start are processes of their own.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
