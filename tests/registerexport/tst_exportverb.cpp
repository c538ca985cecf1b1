/*
 * Runs the command-line program as a child process and checks its exit status, its output and the
 * files it leaves. initTestCase first builds the folders, the environment and one demo project,
 * which the later tests share. The export test runs list and export with the same selection and
 * expects the same references in the same order, whichever file format is written. The other test
 * passes faulty arguments and expects a status, a message and no file.
 */
#include "holderprocess.h"
#include "testfiles.h"
#include "xlsxpeek.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// `tollivant-cli export` run as a process of its own on a made-up project, in temporary
// program, per-user and project folders.

namespace {

// A status of -1 stands for a program that did not start, ran out of time or crashed, so it
// matches no status the tests expect.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

// The records of a CSV text (RFC 4180: quoted cells may hold commas, quotes and line breaks).
QList<QStringList> csvRecords(const QString &text) {
    QList<QStringList> records;
    QStringList record;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // A doubled quote has to be tried before a closing one; otherwise the first of the
            // pair would end the cell.
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                cell += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            record << cell;
            cell.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            record << cell;
            records << record;
            record.clear();
            cell.clear();
            // Steps over the LF, which would otherwise begin the next cell.
            ++i;
        } else {
            cell += c;
        }
    }
    // Text after the last CR LF is not returned, so an export without a final line break comes out
    // one record short and fails the comparison.
    return records;
}

} // namespace

class TestExportVerb : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void exportsWhatListSelects_data();
    void exportsWhatListSelects();
    void badCommandLines_data();
    void badCommandLines();

private:
    Run run(QStringList args) const;
    QString path(const QString &name) const { return m_root.filePath(name); }

    // Deletes the folders, the demo project and the exports when the test object goes.
    QTemporaryDir m_root;
    QProcessEnvironment m_env;
    QString m_project;
};

// Qt Test calls this once before the test functions. They depend on m_env and m_project being set
// here.
void TestExportVerb::initTestCase() {
    for (const char *folder : {"home", "config", "data", "cache", "runtime", "tmp", "out"})
        QDir().mkpath(path(QString::fromLatin1(folder)));
    // The XDG rules ask for a runtime folder that its owner alone can use, and Qt warns about
    // other permissions.
    QFile::setPermissions(path(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Starts from the real environment, so settings such as library paths still reach the child,
    // and then points the home, per-user and temporary folders into m_root.
    m_env = QProcessEnvironment::systemEnvironment();
    // A value set in the shell that runs the tests must not reach the child.
    m_env.remove(QStringLiteral("TOLLIVANT_DEV"));
    m_env.insert(QStringLiteral("TOLLIVANT_HOME"), path(QStringLiteral("home")));
    m_env.insert(QStringLiteral("HOME"), m_root.path());
    m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
    m_env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
    m_env.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
    m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
    m_env.insert(QStringLiteral("TMPDIR"), path(QStringLiteral("tmp")));
    m_project = path(QStringLiteral("DEMO"));
    // The seed and the end date are fixed, and the end date is also the as-at date of the overdue
    // rows below, so the overdue selection does not shift with the calendar.
    const Run made = run({"demo", "--project", m_project, "--sheets", "300", "--seed", "7",
                          "--until", "2024-06-28"});
    QVERIFY2(made.status == 0, qPrintable(made.err));
}

Run TestExportVerb::run(QStringList args) const {
    QProcess process;
    process.setProcessEnvironment(m_env);
    // Relative names such as a.csv resolve here, which is where badCommandLines looks for them.
    process.setWorkingDirectory(m_root.path());
    process.start(testProgram(QStringLiteral("tollivant-cli")), args);
    Run result;
    // On a timeout the default result goes back with status -1 and empty texts, and the destructor
    // of process kills a child that still runs.
    if (!process.waitForStarted(20000) || !process.waitForFinished(120000))
        return result;
    // exitCode() means something only after a normal exit.
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

void TestExportVerb::exportsWhatListSelects_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("selection");
    const QStringList overdue{"--type", "TQ", "--status", "overdue", "--as-at", "2024-06-28"};
    QTest::newRow("xlsx, overdue") << "xlsx" << overdue;
    QTest::newRow("csv, overdue") << "csv" << overdue;
    QTest::newRow("csv, every sheet of the type") << "csv" << QStringList{"--type", "TQ"};
}

void TestExportVerb::exportsWhatListSelects() {
    QFETCH(QString, format);
    QFETCH(QStringList, selection);
    const Run listed = run(QStringList{"list", "--project", m_project} + selection);
    QCOMPARE(listed.status, 0);
    QStringList expected;
    const QStringList lines = listed.out.split(u'\n', Qt::SkipEmptyParts);
    // Starts at 1 to skip the heading line. The reference is the fourth tab-separated field.
    for (qsizetype i = 1; i < lines.size(); ++i)
        expected << lines.at(i).section(u'\t', 3, 3); // the reference
    // Without this, two empty lists would compare as equal and the test would prove nothing.
    QVERIFY(expected.size() > 2);

    const QString target = path(QStringLiteral("out/register.") + format);
    // Asking for cost figures lets the header checks below expect Cost Status and no Value Status.
    const Run exported = run(QStringList{"export", "--project", m_project} + selection +
                             QStringList{"--" + format, target, "--figures", "cost"});
    QVERIFY2(exported.status == 0, qPrintable(exported.err));
    QCOMPARE(exported.out, QStringLiteral("%1: %2 sheets\n")
                               .arg(QDir::toNativeSeparators(target))
                               .arg(expected.size()));

    QStringList references;
    QStringList headers;
    if (format == u"csv") {
        const QByteArray bytes = readFile(target);
        // The three bytes are the UTF-8 byte order mark. They are cut off before parsing, or they
        // would stick to the first caption.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QList<QStringList> records = csvRecords(QString::fromUtf8(bytes.mid(3)));
        headers = records.takeFirst();
        for (const QStringList &r : records) {
            // A comma or quote written without proper quoting would change the number of cells.
            QCOMPARE(r.size(), headers.size());
            references << r.first();
        }
    } else {
        const QMap<QString, XlsxPeek::Cell> cells = XlsxPeek(target).cells(1);
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            // Splits a cell name at its first digit: "D12" gives column "D" and row 12.
            const QString column = it.key().section(QRegularExpression("\\d"), 0, 0);
            const int row = it.key().mid(column.size()).toInt();
            if (row == 1)
                headers << it->value;
            else if (column == u"A")
                references.insert(row - 2, it->value);
        }
    }
    QCOMPARE(references, expected);
    QVERIFY2(headers.contains(QStringLiteral("Cost Status")), qPrintable(headers.join(u'|')));
    QVERIFY2(!headers.contains(QStringLiteral("Value Status")), qPrintable(headers.join(u'|')));
    // Hidden files are listed too, so a temporary file left beside the export fails the test.
    QCOMPARE(QDir(path(QStringLiteral("out")))
                 .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"register." + format});
    // Leaves the folder empty for the next data row, which checks the whole listing again.
    QFile::remove(target);
}

void TestExportVerb::badCommandLines_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // Giving no file or two files ends with status 2; an option value that cannot be used ends
    // with status 1.
    QTest::newRow("no file") << QStringList{} << 2 << "give one of --xlsx FILE and --csv FILE";
    QTest::newRow("both files") << QStringList{"--xlsx", "a.xlsx", "--csv", "a.csv"} << 2
                                << "give one of --xlsx FILE and --csv FILE";
    QTest::newRow("unknown figures") << QStringList{"--csv", "a.csv", "--figures", "some"} << 1
                                     << "--figures: 'some' is none of all, cost, value and none";
    QTest::newRow("missing folder")
        << QStringList{"--xlsx", "{root}/nowhere/a.xlsx"} << 1 << "does not exist";
    QTest::newRow("bad as-at date")
        << QStringList{"--csv", "a.csv", "--as-at", "31/02/2024"} << 1 << "--as-at";
}

void TestExportVerb::badCommandLines() {
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, message);
    // Puts the temporary folder's path into the argument that names a missing folder.
    for (QString &arg : args)
        arg.replace(QStringLiteral("{root}"), m_root.path());
    const Run refused = run(QStringList{"export", "--project", m_project} + args);
    QCOMPARE(refused.status, status);
    // Looks for a part of the error text, since the rows give just a piece of some messages.
    QVERIFY2(refused.err.contains(message), qPrintable(refused.err));
    QVERIFY(!QFile::exists(path(QStringLiteral("a.xlsx"))));
    QVERIFY(!QFile::exists(path(QStringLiteral("a.csv"))));
}

// Needs no display: this main creates a core application without a GUI.
QTEST_GUILESS_MAIN(TestExportVerb)
#include "tst_exportverb.moc"
