/*
 * Checks the helpers that take paths apart, make names fit for files, find and copy files, open a
 * page and tolerate failed steps. The purely textual helpers are driven by tables: a function
 * ending in _data fills the rows, and its namesake fetches each row and compares. The other tests
 * work on real files in the folder that init() makes and cleanup() deletes. Paths with drive
 * letters and backslashes are expected to be understood on systems without drives too.
 */
#include "base/ignorefailures.h"
#include "base/pathprocs.h"
#include "scriptedui.h"
#include "testfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

// Qt Test pairs a slot with its _data slot by name, so the two have to be renamed together.
class TestPathProcs : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pathParts_data();
    void pathParts();
    void volumeName_data();
    void volumeName();
    void separators_data();
    void separators();
    void dosFile_data();
    void dosFile();
    void existingFiles();
    void entryFoundWithoutCase();
    void copyMakesFoldersAndReplaces();
    void failedCopyKeepsTarget();
    void browserOpensOrComplains();
    void toleratedSteps();

private:
    // Owns the folder on disk, which goes when cleanup() resets the pointer.
    std::unique_ptr<QTemporaryDir> m_tmp;
    // A folder whose name holds blanks, quotes, a dollar and non-ASCII letters.
    QString m_folder;
};

void TestPathProcs::init() {
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    m_folder = m_tmp->filePath(QStringLiteral("Dätä $x 'q' \"z\"")) + QLatin1Char('/');
    QVERIFY(QDir().mkpath(m_folder));
}

void TestPathProcs::cleanup() {
    m_tmp.reset();
}

// A closing separator marks a folder. The full path of a folder is the folder itself and the path
// above drops its last level; for a file both give the folder it lies in.
void TestPathProcs::pathParts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fullPath");
    QTest::addColumn<QString>("pathAbove");

    QTest::newRow("folder") << "C:\\A\\B\\"
                            << "C:\\A\\B\\"
                            << "C:\\A\\";
    QTest::newRow("file") << "C:\\A\\B.DOC"
                          << "C:\\A\\"
                          << "C:\\A\\";
    QTest::newRow("drive root") << "C:\\"
                                << "C:\\"
                                << "C:";
    QTest::newRow("drive and name") << "C:B.DOC"
                                    << "C:"
                                    << "C:";
    QTest::newRow("bare drive") << "C:"
                                << "C:"
                                << "";
    QTest::newRow("bare name") << "B.DOC"
                               << ""
                               << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    QTest::newRow("slash folder") << "/home/u/"
                                  << "/home/u/"
                                  << "/home/";
    QTest::newRow("slash file") << "/home/u/x.doc"
                                << "/home/u/"
                                << "/home/u/";
    QTest::newRow("slash root") << "/"
                                << "/"
                                << "";
    QTest::newRow("just below root") << "/x"
                                     << "/"
                                     << "/";
    QTest::newRow("drive with slashes") << "C:/A/B/"
                                        << "C:/A/B/"
                                        << "C:/A/";
    // Either separator splits, and the last one counts whichever kind it is. The separators that
    // remain are returned as they were, not made uniform.
    QTest::newRow("mixed separators") << "S:\\P/Q\\r.doc"
                                      << "S:\\P/Q\\"
                                      << "S:\\P/Q\\";
    // A colon ends a drive only at the start of a path. Here the split is at the last slash,
    // giving /data/a:b/ and not /data/a:b/c:.
    QTest::newRow("colon inside a name") << "/data/a:b/c:d"
                                         << "/data/a:b/"
                                         << "/data/a:b/";
    QTest::newRow("blanks and quotes") << "/x y/'q' \"z\"/"
                                       << "/x y/'q' \"z\"/"
                                       << "/x y/";
}

void TestPathProcs::pathParts() {
    QFETCH(QString, name);
    QFETCH(QString, fullPath);
    QFETCH(QString, pathAbove);
    QCOMPARE(myFullPath(name), fullPath);
    QCOMPARE(myPathAbove(name), pathAbove);
}

void TestPathProcs::volumeName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("volume");

    QTest::newRow("backslash") << "S:\\X\\Y"
                               << "S:";
    // The drive letter keeps its case, so callers that compare volumes have to ignore case
    // themselves.
    QTest::newRow("slash, lower case") << "s:/x"
                                       << "s:";
    QTest::newRow("bare drive") << "D:"
                                << "D:";
#ifdef Q_OS_WIN
    // A name without a drive belongs to the current one, which is the first two characters of the
    // current path.
    QTest::newRow("bare name") << "Y" << QDir::currentPath().left(2);
#else
    QTest::newRow("bare name: no drives here") << "Y"
                                               << "";
    QTest::newRow("root path: no drives here") << "/srv/x"
                                               << "";
#endif
}

void TestPathProcs::volumeName() {
    QFETCH(QString, name);
    QFETCH(QString, volume);
    QCOMPARE(myVolName(name), volume);
}

void TestPathProcs::separators_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("withSep");
    QTest::addColumn<QString>("native");

    // The expected values use the platform's separator, so the same rows hold on Windows and
    // elsewhere.
    const QString s = QDir::separator();
    QTest::newRow("plain") << "/a/b"
                           << "/a/b" + s << QString(s + "a" + s + "b" + s);
    QTest::newRow("ends with slash") << "/a/"
                                     << "/a/" << QString(s + "a" + s);
    QTest::newRow("ends with backslash") << "C:\\a\\"
                                         << "C:\\a\\" << QString("C:" + s + "a" + s);
    // Adding a separator to an empty folder would turn it into the root folder.
    QTest::newRow("empty stays empty") << ""
                                       << ""
                                       << "";
}

void TestPathProcs::separators() {
    QFETCH(QString, folder);
    QFETCH(QString, withSep);
    QFETCH(QString, native);
    QCOMPARE(withSeparator(folder), withSep);
    QCOMPARE(nativeFolder(folder), native);
}

void TestPathProcs::dosFile_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("result");

    QTest::newRow("blank and slash") << "AB 12/3"
                                     << "_"
                                     << "AB_12_3";
    // Trailing blanks are replaced and not trimmed: three letters and five blanks give three
    // letters and five underscores.
    QTest::newRow("reference with trailing blanks") << "ABC     "
                                                    << "_"
                                                    << "ABC_____";
    // A text of nothing but unsafe characters would come out as ___, and that result is turned
    // into blanks of the same length.
    QTest::newRow("only minus signs become blanks") << "---"
                                                    << "_"
                                                    << "   ";
    QTest::newRow("only blanks become blanks") << "   "
                                               << "_"
                                               << "   ";
    // The underscores were in the text from the start and nothing was replaced, so the rule for
    // all-unsafe texts does not apply.
    QTest::newRow("only the replacement stays") << "___"
                                                << "_"
                                                << "___";
    QTest::newRow("empty") << ""
                           << "_"
                           << "";
    QTest::newRow("every unsafe character") << "a.b,c\\d/e|f>g<h&i?j+k-l m"
                                            << "_"
                                            << "a_b_c_d_e_f_g_h_i_j_k_l_m";
    // Characters such as the asterisk, the colon and the double quote are left alone, so the
    // result is not a valid Windows file name for every input.
    QTest::newRow("others stay") << "Äß$(x)'\"*:;"
                                 << "_"
                                 << "Äß$(x)'\"*:;";
    QTest::newRow("own replacement") << "A B.C"
                                     << "#"
                                     << "A#B#C";
    QTest::newRow("own replacement only") << "##"
                                          << "#"
                                          << "##";
}

void TestPathProcs::dosFile() {
    QFETCH(QString, text);
    QFETCH(QString, replacement);
    QFETCH(QString, result);
    // The leading colons are needed: inside the class the plain name means this test method. The
    // length check holds each character to exactly one in the result.
    QCOMPARE(::dosFile(text, replacement.at(0)), result);
    QCOMPARE(::dosFile(text, replacement.at(0)).size(), text.size());
}

void TestPathProcs::existingFiles() {
    QVERIFY(writeFile(m_folder + "Report.doc", "x"));
    QVERIFY(writeFile(m_folder + ".hidden.doc", "x"));
    QVERIFY(QDir().mkpath(m_folder + "Sub.doc"));

    QVERIFY(!myFile(QString()));
    QVERIFY(myFile(m_folder + "Report.doc"));
    // Differs from the file on disk in case only, and must be found on case-sensitive systems as
    // well.
    QVERIFY(myFile(m_folder + "REPORT.DOC"));
    QVERIFY(!myFile(m_folder + "Other.doc"));
    QVERIFY2(!myFile(m_folder + "Sub.doc"), "a folder is no file");
    QVERIFY2(!myFile(m_folder), "a folder is no file");
    QVERIFY2(!myFile(m_folder + ".hidden.doc"), "hidden files do not count");
    QVERIFY(myFile(m_folder + "*.DOC"));
    QVERIFY(myFile(m_folder + "Rep?rt.*"));
    QVERIFY(!myFile(m_folder + "*.xls"));

    // The new folder is empty, so all a wildcard could meet in it are the entries for the folder
    // itself and its parent.
    QDir().mkpath(m_folder + "Only");
    QVERIFY2(!myFile(m_folder + "Only/*"), "folders do not match wildcards");

    QString backslashed = m_folder + "Report.doc";
    // Off Windows a backslash is an ordinary character in a name, so the path is found only if the
    // function converts it first.
    backslashed.replace(QLatin1Char('/'), QLatin1Char('\\'));
    QVERIFY2(myFile(backslashed), qPrintable(backslashed));
}

void TestPathProcs::entryFoundWithoutCase() {
    QVERIFY(writeFile(m_folder + "locked.dct", ""));
    QCOMPARE(findEntryNoCase(m_folder, "LOCKED.DCT"), m_folder + "locked.dct");
    // The folder is given without its closing slash, yet the result has one between folder and
    // name.
    QCOMPARE(findEntryNoCase(m_folder.chopped(1), "Locked.Dct"), m_folder + "locked.dct");
    QCOMPARE(findEntryNoCase(m_folder, "LOCKED.DBC"), QString());
    QCOMPARE(findEntryNoCase(m_folder, QString()), QString());
    QCOMPARE(findEntryNoCase(m_folder + "missing/", "x"), QString());

    QDir().mkpath(m_folder + "Templates");
    QCOMPARE(findEntryNoCase(m_folder, "TEMPLATES"), m_folder + "Templates");

    // Ignoring case has to cover letters beyond ASCII too.
    QVERIFY(writeFile(m_folder + "Ärger.doc", ""));
    QCOMPARE(findEntryNoCase(m_folder, "äRGER.DOC"), m_folder + "Ärger.doc");

    // With both spellings present on a case-sensitive system, the exact one wins over the other
    // match.
    QVERIFY(writeFile(m_folder + "LOCKED.DCT", ""));
    QCOMPARE(findEntryNoCase(m_folder, "LOCKED.DCT"), m_folder + "LOCKED.DCT");
}

void TestPathProcs::copyMakesFoldersAndReplaces() {
    const QString source = m_folder + "Source.doc";
    QVERIFY(writeFile(source, "first"));
    // Neither of the two folder levels exists yet, so the copy has to make both.
    const QString target = m_folder + "Level 1/Lévél $2/Target.doc";
    QVERIFY(copyFile(source, target));
    QCOMPARE(readFile(target), QByteArray("first"));

    QVERIFY(writeFile(source, "second, longer"));
    QVERIFY(copyFile(source, target));
    QCOMPARE(readFile(target), QByteArray("second, longer"));

    // The backslash separates a folder from a name here, so the file must end up inside Back and
    // not under a name that contains a backslash.
    QString backslashed = m_folder + "Back\\Slashed.doc";
    QVERIFY(copyFile(source, backslashed));
    QCOMPARE(readFile(m_folder + "Back/Slashed.doc"), QByteArray("second, longer"));
}

void TestPathProcs::failedCopyKeepsTarget() {
    const QString target = m_folder + "Target.doc";
    QVERIFY(writeFile(target, "old"));
    QVERIFY(!copyFile(m_folder + "Missing.doc", target));
    // A folder as the source is refused just like a missing file, and in both cases the target
    // keeps its old content.
    QVERIFY(!copyFile(m_folder, target));
    QCOMPARE(readFile(target), QByteArray("old"));

#ifdef Q_OS_UNIX
    // A file-size limit cuts the copy short, as a full disk would.
    QVERIFY(writeFile(m_folder + "Big.doc", QByteArray(100000, 'b')));
    rlimit saved;
    QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default. When it is ignored,
    // the write fails with an error that the copy can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so an ordinary user can raise it again. At 4096 bytes the
    // 100000-byte copy is sure to fail.
    small.rlim_cur = 4096;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    const bool copied = copyFile(m_folder + "Big.doc", target);
    // Limit and handler are restored before the result is checked, because a failed check returns
    // from the test at once and would leave the limit on the tests that follow.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    QVERIFY(!copied);
    QCOMPARE(readFile(target), QByteArray("old"));
    // The listing shows that no visible partial copy stays beside the two files.
    QCOMPARE(QDir(m_folder).entryList(QDir::Files), QStringList({"Big.doc", "Target.doc"}));
#endif
}

void TestPathProcs::browserOpensOrComplains() {
    const QString page = m_folder + "Page.htm";
    QVERIFY(writeFile(page, "<html/>"));

    ScriptedUi ui;
    QVERIFY(!browser(ui, page));
    QCOMPARE(ui.openedWithDesktop, QStringList{page});
    QVERIFY(ui.shown.isEmpty());

    const QString missing = m_folder + "Missing.htm";
    // The expected message is registered before the call that should show it.
    ui.expect("Unable to locate the web page:" + missing, Ui::Answer::Ok, "Problem");
    QVERIFY(!browser(ui, missing));
    QVERIFY(ui.allMessagesShown());
    QCOMPARE(ui.shown.last().icon, Ui::Icon::Warning);
    QCOMPARE(ui.shown.last().text, "Unable to locate the web page:" + missing);
    // Still the one page from the first call: the missing page was never handed to the desktop.
    QCOMPARE(ui.openedWithDesktop.size(), 1);
}

void TestPathProcs::toleratedSteps() {
    int after = 0;
    // A step counts as failed if it throws anything at all, even a plain int, or returns false. A
    // step that returns nothing succeeds by finishing.
    QVERIFY(ignoreFailures([] {}));
    QVERIFY(!ignoreFailures([]() -> int { throw std::runtime_error("no"); }));
    QVERIFY(!ignoreFailures([] { throw 42; }));
    QVERIFY(!ignoreFailures([] { return false; }));
    // The comparison holds only on the first run, so a step that was run twice would fail here and
    // leave the counter at 2.
    QVERIFY(ignoreFailures([&after] { return ++after == 1; }));
    QCOMPARE(after, 1);

    // ProgramEnd is the exception to the rule above: it has to pass through to the caller, and the
    // flag stays false if it is swallowed.
    bool endedThrough = false;
    try {
        ignoreFailures([] { throw ProgramEnd{}; });
    } catch (const ProgramEnd &) {
        endedThrough = true;
    }
    QVERIFY2(endedThrough, "the end of the program is never swallowed");
}

// The moc output is included below because the class with Q_OBJECT is declared in a source file
// and not in a header.
QTEST_MAIN(TestPathProcs)
#include "tst_pathprocs.moc"
