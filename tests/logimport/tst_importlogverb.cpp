// tollivant-cli import-log run as a user runs it: a process of its own on a demo project, one
// line per refused row, the register unchanged by a dry run and by bad input, the exit status.

#include "holderprocess.h"
#include "logfixtures.h"
#include "storage/database.h"
#include "storage/projectdatabase.h"
#include "storage/schema.h"
#include "storage/tables.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace LogFixtures;

namespace {

// A status of -1 stands for a process that did not start, did not finish in time or crashed, which
// keeps it apart from the exit codes 0, 1 and 2 that the tests expect.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

} // namespace

// The tests share one demo project, so sheets added by one are still there for the next. That is
// why counts are compared with a count taken just before, and why the imported logs use different
// numbers: 101, 201 and 301.
class TestImportLogVerb : public QObject {
    Q_OBJECT

private:
    // Holds the project, the input files and the process's home folders. QTemporaryDir deletes the
    // folder when the test object goes.
    QTemporaryDir m_root;
    QProcessEnvironment m_env;
    QString path(const QString &name) const { return m_root.filePath(name); }

    // Starts the program without a shell, so arguments with spaces need no quoting, and waits for
    // it to end before reading its output.
    Run run(const QStringList &args) const {
        QProcess process;
        process.setProcessEnvironment(m_env);
        process.setWorkingDirectory(m_root.path());
        process.start(testProgram(QStringLiteral("tollivant-cli")), args);
        Run r;
        // Allows 20 seconds to start and two minutes to finish. On failure the untouched Run goes
        // back with status -1 and no output.
        if (!process.waitForStarted(20000) || !process.waitForFinished(120000))
            return r;
        // Qt defines the exit code for a normal exit alone, so a crash is turned into -1.
        r.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        r.out = QString::fromUtf8(process.readAllStandardOutput());
        r.err = QString::fromUtf8(process.readAllStandardError());
        return r;
    }

    // Opens the project file anew for each count, read-only, and so sees what the finished process
    // left on disk.
    qint64 sheets(const QString &where = {}, const QVariantList &binds = {}) const {
        auto db = Database::open(ProjectDatabase::find(path("P") + u'/'), Database::Mode::ReadOnly);
        return Tables::count(*db, Schema::table("POPTQ"), where, binds);
    }

private slots:
    // Qt Test calls this once before the first test. If the demo project cannot be made, the tests
    // that need it are not run.
    void initTestCase() {
        for (const char *folder : {"home", "config", "data", "cache", "runtime", "tmp"})
            QDir().mkpath(path(QString::fromLatin1(folder)));
        // The XDG base directory specification requires the runtime folder to be accessible to its
        // owner alone.
        QFile::setPermissions(path("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Starting from the system environment keeps what the program needs to load. The entries
        // replaced below keep it away from the settings and data of whoever runs the tests.
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.remove("TOLLIVANT_DEV");
        m_env.insert("TOLLIVANT_HOME", path("home"));
        m_env.insert("HOME", m_root.path());
        m_env.insert("XDG_CONFIG_HOME", path("config"));
        m_env.insert("XDG_DATA_HOME", path("data"));
        m_env.insert("XDG_CACHE_HOME", path("cache"));
        m_env.insert("XDG_RUNTIME_DIR", path("runtime"));
        m_env.insert("TMPDIR", path("tmp"));
        // The fixed seed and end date are there to make the project repeatable. The tests rely on
        // it for the companies MCON0001 and ARCH0002 and the types TQ and RFI, which none of them
        // creates.
        const Run demo = run({"demo", "--project", path("P"), "--sheets", "6", "--companies", "3",
                              "--seed", "3", "--until", "2024-06-28"});
        QVERIFY2(demo.status == 0, qPrintable(demo.err));
    }

    void dryRunThenImport() {
        // Tab-separated, with the headings as row 1. The From cells are empty, so the originator
        // has to come from the MC prefix. Row 2 is importable, row 3 has an impossible date, row 4
        // has no number and row 5 has seven digits where five fit.
        QVERIFY(writeBytes(path("log.csv"), "TQ Ref\tFrom\tRaised\tSubject\r\n"
                                            "MC-101\t\t01/03/2023\tBy the prefix\r\n"
                                            "MC-102\t\t30/02/2023\tBad date\r\n"
                                            "\t\t\tNo number\r\n"
                                            "MC-1234567\t\t\tToo long\r\n"));
        const qint64 before = sheets();
        const QStringList common{"import-log",    "--project", path("P"), "--file",
                                 path("log.csv"), "--type",    "TQ"};
        const Run dry = run(common + QStringList{"--dry-run"});
        // Refused rows do not make the command fail: the status stays 0 and the output names them.
        QCOMPARE(dry.status, 0);
        QCOMPARE(dry.out,
                 QString("row 3: the date \"30/02/2023\" in \"Raised\" is not a date\n"
                         "row 4: no number\n"
                         "row 5: the number \"MC-1234567\" is too long: a query number has at "
                         "most 5 digits\n"
                         "would add 1 sheets, 3 rows refused\n"));
        QCOMPARE(sheets(), before);

        const Run done = run(common);
        QCOMPARE(done.status, 0);
        // The final line alone is checked here, since the wording for the refused rows was
        // compared in full in the dry run.
        QVERIFY2(done.out.endsWith("added 1 sheets, 3 rows refused\n"), qPrintable(done.out));
        QCOMPARE(sheets(), before + 1);
        // Keys are stored padded with spaces, the type to 3 characters and the number to 8. The
        // bound values need the same padding to match, so 101 is looked up as 00101 and three
        // spaces.
        QCOMPARE(sheets("WHERE MADEBY = ? AND TYPE = ? AND QUERYNO = ?",
                        {"MCON0001", "TQ ", "00101   "}),
                 1);
    }

    void mappingAndSheet() {
        // The queries are on the second sheet, behind a cover, so the import works only if --sheet
        // is obeyed. libxlsxwriter counts rows and columns from 0, which makes (1, 0) cell A2.
        QVERIFY(writeWorkbook(path("log.xlsx"), [](lxw_workbook *book, lxw_worksheet *cover) {
            worksheet_write_string(cover, 0, 0, "Cover sheet", nullptr);
            lxw_worksheet *s = workbook_add_worksheet(book, "Queries");
            worksheet_write_string(s, 0, 0, "Col1", nullptr);
            worksheet_write_string(s, 0, 1, "Col2", nullptr);
            worksheet_write_number(s, 1, 0, 201, nullptr);
            worksheet_write_string(s, 1, 1, "Mapped by hand", nullptr);
        }));
        // Names one column by its heading and the other by its letter. Col1 and Col2 say nothing
        // about their content, so the mapping has to come from this file.
        QVERIFY(writeBytes(path("mapping.txt"), "Col1=number\nB=details\n"));
        // The number 201 has no prefix and the sheet no originator column, so --originator
        // supplies that part of the key.
        const Run done = run({"import-log", "--project", path("P"), "--file", path("log.xlsx"),
                              "--sheet", "Queries", "--type", "RFI", "--originator", "ARCH0002",
                              "--mapping", path("mapping.txt")});
        QCOMPARE(done.status, 0);
        QCOMPARE(done.out, QString("added 1 sheets, 0 rows refused\n"));
        QCOMPARE(sheets("WHERE MADEBY = ? AND TYPE = ? AND QUERYNO = ?",
                        {"ARCH0002", "RFI", "00201   "}),
                 1);
    }

    void companiesAddedWhenAsked() {
        QVERIFY(writeBytes(path("firms.csv"), "TQ Ref,From,Subject\n301,New Partners LLP,x\n"));
        const QStringList common{"import-log",      "--project", path("P"), "--file",
                                 path("firms.csv"), "--type",    "TQ"};
        const Run dry = run(common + QStringList{"--dry-run"});
        QCOMPARE(dry.status, 0);
        // The reference is the name in capitals without spaces, cut to 8 characters: New Partners
        // LLP gives NEWPARTN. An unknown company is reported but does not refuse the row.
        QCOMPARE(dry.out, QString("1 companies are not in the register (--add-companies adds "
                                  "them): NEWPARTN (New Partners LLP)\n"
                                  "would add 1 sheets, 0 rows refused\n"));
        const Run done = run(common + QStringList{"--add-companies"});
        QCOMPARE(done.status, 0);
        QCOMPARE(done.out, QString("added 1 companies: NEWPARTN (New Partners LLP)\n"
                                   "added 1 sheets, 0 rows refused\n"));
        auto db = Database::open(ProjectDatabase::find(path("P") + u'/'), Database::Mode::ReadOnly);
        QCOMPARE(Tables::count(*db, Schema::table("POPNM"), "WHERE NAMEREF = ?", {"NEWPARTN"}), 1);
    }

    // Status 2 goes with an option value the command cannot use, status 1 with a file or a type it
    // cannot import.
    void refusals_data() {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // The length is given because the content starts with a zero byte, where a plain C string
        // would end.
        QTest::newRow("not a spreadsheet")
            << QStringList() << QByteArray("\x00\x01\x02", 3) << 1 << "not a spreadsheet";
        QTest::newRow("headings only")
            << QStringList() << QByteArray("TQ Ref,Subject\n") << 1 << "headings but no rows";
        QTest::newRow("bad date format") << QStringList{"--date-format", "yy.mm.dd"}
                                         << QByteArray("TQ Ref\n1\n") << 2 << "--date-format";
        // The mapping is written straight into the option here, whereas mappingAndSheet passes the
        // name of a file.
        QTest::newRow("bad mapping") << QStringList{"--mapping", "Nothing=number"}
                                     << QByteArray("TQ Ref\n1\n") << 2 << "column \"Nothing\"";
        QTest::newRow("unknown type") << QStringList{"--type", "ZZ"} << QByteArray("TQ Ref\n1\n")
                                      << 1 << "no query type 'ZZ'";
    }
    void refusals() {
        QFETCH(QStringList, extra);
        QFETCH(QByteArray, content);
        QFETCH(int, status);
        QFETCH(QString, message);
        QVERIFY(writeBytes(path("bad.csv"), content));
        const qint64 before = sheets();
        const Run r = run(QStringList{"import-log", "--project", path("P"), "--file",
                                      path("bad.csv"), "--originator", "ARCH0002"} +
                          extra);
        QCOMPARE(r.status, status);
        // Errors are looked for on standard error, while the row reports of the other tests come
        // on standard output.
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(sheets(), before);
    }
};

QTEST_GUILESS_MAIN(TestImportLogVerb)
#include "tst_importlogverb.moc"
