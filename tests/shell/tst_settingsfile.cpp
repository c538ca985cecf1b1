/*
 * Tests reading, writing and moving the settings file, and the values filled in at startup, on
 * real files in a temporary folder. Before each test init() makes a new folder and an empty UI
 * script, and cleanup() removes the folder, so no test sees another's files. Many tests put bytes
 * down with writeRaw() and read them through readIniFile() into values from freshValues(), or go
 * the other way with updateIniFile() and readRaw(). The raw helpers bypass the code under test, so
 * line order and line breaks can be checked byte by byte.
 */
#include "base/pathprocs.h"
#include "base/platformpaths.h"
#include "base/settingsfile.h"
#include "base/sharedvalues.h"
#include "scriptedui.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

// Handed to readIniFile() as the installed printers. A recorded name outside this list comes back
// as DEFAULT, so a test that expects a name to survive records one of these.
const QStringList printers = {"Office Laser", "Plotter A0"};

} // namespace

class TestSettingsFile : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void roundTrip();
    void shortFile();
    void oldArchiverName();
    void lineBreaks_data();
    void lineBreaks();
    void overlongLines();
    void garbage();
    void oldCodePageAndByteOrderMark();
    void missingFile();
    void unreadableFile();
    void printerChecks_data();
    void printerChecks();
    void lineBreakInValue();
    void failedWriteKeepsOldFile();
    void readOnlyFolderKeepsOldFile();
    void choosePrinter();

    void startupValues();
    void workstationFolderFromCommandLineKept();
    void oldSettingsFileMoved();

private:
    void writeRaw(const QByteArray &content);
    QByteArray readRaw() const;
    SharedValues freshValues() const;

    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_whereami; // with blanks, quotes, a dollar and non-ASCII letters
    ScriptedUi m_ui;
};

void TestSettingsFile::init() {
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    // nativeFolder() ends the path with a separator, which is why the tests append file names to
    // m_whereami directly.
    m_whereami = nativeFolder(m_tmp->filePath(QStringLiteral("Prög $dir 'q' \"z\"")));
    QVERIFY(QDir().mkpath(m_whereami));
    m_ui = ScriptedUi();
}

// A message announced with expect() but not shown fails the test here, so the tests need not check
// for it themselves.
void TestSettingsFile::cleanup() {
    QVERIFY2(m_ui.allMessagesShown(), qPrintable(m_ui.pendingMessages().join(", ")));
    m_tmp.reset();
}

SharedValues TestSettingsFile::freshValues() const {
    SharedValues values;
    values.whereami = m_whereami;
    values.inifile = m_whereami + QStringLiteral("Tollivant.INI");
    return values;
}

// Replaces the whole file. The QFile is flushed and closed when it goes out of scope, so the bytes
// are in place before the caller reads them.
void TestSettingsFile::writeRaw(const QByteArray &content) {
    QFile f(m_whereami + QStringLiteral("Tollivant.INI"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QByteArray TestSettingsFile::readRaw() const {
    QFile f(m_whereami + QStringLiteral("Tollivant.INI"));
    // The marker tells a missing file from an empty one when a comparison fails.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Gives each setting a different value, so that two lines swapped in writing or reading show up.
void TestSettingsFile::roundTrip() {
    SharedValues out = freshValues();
    out.multidata = false;
    out.datalocation = QStringLiteral("/srv/Pröjects/A 1/");
    out.export_path = QStringLiteral("/media/usb/");
    out.import_path = QStringLiteral("/home/u/in/");
    out.printername = QStringLiteral("Plotter A0");
    out.graph_path = QStringLiteral("/home/u/");
    out.base_path = QStringLiteral("/srv/Pröjects/");
    out.zippath = QStringLiteral("/opt/tollivant/");
    out.zipexe = QStringLiteral("arkvo");
    // The trailing blanks must come back as well, so lines may not be trimmed.
    out.lastproject = QStringLiteral("Hospital Wing 'B' \"East\"      ");
    out.smtpprog = QStringLiteral("/usr/bin/mail $1");
    out.smtpserver = QStringLiteral("mail.example.com");
    out.smtpname = QStringLiteral("Zoë");
    out.smtpport = QStringLiteral("587");
    out.smtpsecurity = QStringLiteral("starttls");
    out.smtpuser = QStringLiteral("site office");
    QVERIFY(updateIniFile(out));

    const QByteArray raw = readRaw();
    // Sixteen lines need 15 breaks between them.
    QCOMPARE(raw.count("\r\n"), 15);
    QVERIFY2(!raw.endsWith('\n'), "no break after the last line");
    QVERIFY(raw.startsWith("/srv/Pröjects/A 1/\r\n/media/usb/\r\n"));

    SharedValues in = freshValues();
    QVERIFY(readIniFile(in, m_ui, printers));
    QCOMPARE(in.datalocation, out.datalocation);
    QCOMPARE(in.export_path, out.export_path);
    QCOMPARE(in.import_path, out.import_path);
    QCOMPARE(in.printername, out.printername);
    QCOMPARE(in.graph_path, out.graph_path);
    QCOMPARE(in.lastlocation, out.datalocation);
    QCOMPARE(in.base_path, out.base_path);
    QCOMPARE(in.zippath, out.zippath);
    QCOMPARE(in.zipexe, out.zipexe);
    QCOMPARE(in.lastproject, out.lastproject);
    QCOMPARE(in.smtpprog, out.smtpprog);
    QCOMPARE(in.smtpserver, out.smtpserver);
    QCOMPARE(in.smtpname, out.smtpname);
    QCOMPARE(in.smtpport, out.smtpport);
    QCOMPARE(in.smtpsecurity, out.smtpsecurity);
    QCOMPARE(in.smtpuser, out.smtpuser);

    // With multidata set, the first line becomes MULTIPLE and the real folder survives in the
    // sixth line, which is read back as lastlocation.
    out.multidata = true;
    QVERIFY(updateIniFile(out));
    QVERIFY(readIniFile(in, m_ui, printers));
    QCOMPARE(in.datalocation, QStringLiteral("MULTIPLE"));
    QCOMPARE(in.lastlocation, out.datalocation);
}

void TestSettingsFile::shortFile() {
    writeRaw("MULTIPLE\r\n/e/\r\n/i/\r\nPlotter A0\r\n/g/\r\n/last/");
    SharedValues values = freshValues();
    // The file stops after line six. Old text in these fields shows that a missing line empties
    // its field instead of leaving it alone; base_path is different and falls back to QryData
    // under the program folder.
    values.zipexe = values.lastproject = values.smtpname = QStringLiteral("stale");
    QVERIFY(readIniFile(values, m_ui, printers));
    QCOMPARE(values.lastlocation, QStringLiteral("/last/"));
    QCOMPARE(values.base_path, m_whereami + QStringLiteral("QryData") + QDir::separator());
    QCOMPARE(values.zippath, QString());
    QCOMPARE(values.zipexe, QString());
    QCOMPARE(values.lastproject, QString());
    QCOMPARE(values.smtpprog, QString());
    QCOMPARE(values.smtpserver, QString());
    QCOMPARE(values.smtpname, QString());
}

void TestSettingsFile::oldArchiverName() {
    // The folder is on line eight and PKZIP25.EXE on line nine. Reading replaces the old name, and
    // the next write carries the new one into the file.
    writeRaw("MULTIPLE\r\n\r\n\r\n\r\n\r\n\r\n\r\nC:\\PK\\\r\nPKZIP25.EXE\r\n\r\n\r\n\r\n");
    SharedValues values = freshValues();
    QVERIFY(readIniFile(values, m_ui, printers));
    QCOMPARE(values.zipexe, QStringLiteral("ARKVO.EXE"));
    QVERIFY(updateIniFile(values));
    // Splitting at CR leaves each LF at the head of the next piece, so index 8 is line nine with
    // its LF in front.
    QCOMPARE(readRaw().split('\r').at(8), QByteArray("\nARKVO.EXE"));
}

// The rows hold the same eight lines, the fourth of them empty. In "mixed", CR CR LF follows /i/:
// the lone CR ends /i/ and the CR LF ends the empty line, so /g/ is still line five.
void TestSettingsFile::lineBreaks_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("CR LF") << QByteArray("MULTIPLE\r\n/e/\r\n/i/\r\n\r\n/g/\r\n/l/\r\n/b/\r\n/z/");
    QTest::newRow("LF") << QByteArray("MULTIPLE\n/e/\n/i/\n\n/g/\n/l/\n/b/\n/z/\n");
    QTest::newRow("CR") << QByteArray("MULTIPLE\r/e/\r/i/\r\r/g/\r/l/\r/b/\r/z/");
    QTest::newRow("mixed") << QByteArray("MULTIPLE\r\n/e/\n/i/\r\r\n/g/\n/l/\r/b/\r\n/z/\r\n");
}

void TestSettingsFile::lineBreaks() {
    QFETCH(QByteArray, content);
    writeRaw(content);
    SharedValues values = freshValues();
    QVERIFY(readIniFile(values, m_ui, printers));
    QCOMPARE(values.export_path, QStringLiteral("/e/"));
    QCOMPARE(values.import_path, QStringLiteral("/i/"));
    QCOMPARE(values.printername, QStringLiteral("DEFAULT"));
    QCOMPARE(values.graph_path, QStringLiteral("/g/"));
    QCOMPARE(values.lastlocation, QStringLiteral("/l/"));
    QCOMPARE(values.base_path, QStringLiteral("/b/"));
    QCOMPARE(values.zippath, QStringLiteral("/z/"));
    QCOMPARE(values.zipexe, QString());
}

void TestSettingsFile::overlongLines() {
    // The limit counts characters, not bytes: 300 letters of two bytes each make 600 bytes, yet
    // 255 whole letters come back. The rest of a long line is dropped up to its break, otherwise
    // Office Laser would not be found on line four.
    const QByteArray longLine(300, 'x');
    const QByteArray longUtf8 = QString(300, QChar(0x00E9)).toUtf8();
    writeRaw("MULTIPLE\r\n" + longLine + "\r\n" + longUtf8 + "\r\nOffice Laser");
    SharedValues values = freshValues();
    QVERIFY(readIniFile(values, m_ui, printers));
    QCOMPARE(values.export_path, QString(255, QLatin1Char('x')));
    QCOMPARE(values.import_path, QString(255, QChar(0x00E9)));
    QCOMPARE(values.printername, QStringLiteral("Office Laser"));
}

void TestSettingsFile::garbage() {
    QByteArray bytes(200000, '\0');
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator rng(1234);
    for (char &b : bytes)
        b = char(rng.bounded(256));
    writeRaw(bytes);
    SharedValues values = freshValues();
    QVERIFY(readIniFile(values, m_ui, printers));
    for (const QString &v : {values.datalocation, values.export_path, values.lastproject,
                             values.smtpname, values.base_path})
        QVERIFY(v.size() <= 255);

    // Ten million bytes without a break are one line, cut to 255 characters like the others.
    QBuffer noBreaks;
    noBreaks.setData(QByteArray(10'000'000, 'a'));
    QVERIFY(noBreaks.open(QIODevice::ReadOnly));
    const QStringList lines = readSettingsLines(noBreaks);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().size(), 255);
}

void TestSettingsFile::oldCodePageAndByteOrderMark() {
    // The three leading bytes are the UTF-8 byte order mark and must not end up in the first
    // value. FC alone is not valid UTF-8 but is ü in Latin-1, so the reader has to decode that
    // line differently in spite of the mark.
    writeRaw("\xEF\xBB\xBFMULTIPLE\r\n/m\xFCnchen/\r\n");
    SharedValues values = freshValues();
    QVERIFY(readIniFile(values, m_ui, printers));
    QCOMPARE(values.datalocation, QStringLiteral("MULTIPLE"));
    QCOMPARE(values.export_path, QStringLiteral("/münchen/"));
}

void TestSettingsFile::missingFile() {
    SharedValues values = freshValues();
    // Set beforehand to show that a missing file resets the location to MULTIPLE. The result is
    // false, but no message appears, unlike for a file that exists and cannot be opened.
    values.datalocation = QStringLiteral("/somewhere/");
    values.printername = QStringLiteral("DEFAULT");
    QVERIFY(!readIniFile(values, m_ui, printers));
    QCOMPARE(values.datalocation, QStringLiteral("MULTIPLE"));
    QCOMPARE(values.printername, QStringLiteral("DEFAULT"));
    QVERIFY(m_ui.shown.isEmpty());
}

void TestSettingsFile::unreadableFile() {
    // A folder with the file's name exists but cannot be opened as a file, even by root, so this
    // does not depend on permissions.
    QVERIFY(QDir().mkpath(m_whereami + QStringLiteral("Tollivant.INI")));
    SharedValues values = freshValues();
    m_ui.expect("Unable to create or read CONFIG file", Ui::Answer::Ok, "Error");
    QVERIFY(!readIniFile(values, m_ui, printers));
    QCOMPARE(m_ui.shown.last().icon, Ui::Icon::None);
    QCOMPARE(m_ui.shown.last().buttons, Ui::Buttons::Ok);
    QCOMPARE(values.datalocation, QStringLiteral("MULTIPLE"));
}

// With printers installed, a listed name is kept and anything else becomes DEFAULT. With none
// installed the result is empty, even for a recorded DEFAULT.
void TestSettingsFile::printerChecks_data() {
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<QString>("printername");

    QTest::newRow("installed") << printers << "Plotter A0"
                               << "Plotter A0";
    QTest::newRow("no longer installed") << printers << "Old Inkjet"
                                         << "DEFAULT";
    QTest::newRow("DEFAULT") << printers << "DEFAULT"
                             << "DEFAULT";
    QTest::newRow("empty with printers") << printers << ""
                                         << "DEFAULT";
    QTest::newRow("no printers at all") << QStringList() << "Plotter A0"
                                        << "";
    QTest::newRow("DEFAULT without printers") << QStringList() << "DEFAULT"
                                              << "";
}

void TestSettingsFile::printerChecks() {
    QFETCH(QStringList, installed);
    QFETCH(QString, recorded);
    QFETCH(QString, printername);
    writeRaw("MULTIPLE\r\n\r\n\r\n" + recorded.toUtf8() + "\r\n");
    SharedValues values = freshValues();
    QVERIFY(readIniFile(values, m_ui, installed));
    QCOMPARE(values.printername, printername);
}

void TestSettingsFile::lineBreakInValue() {
    SharedValues values = freshValues();
    // A break inside a value would push the later settings down. CR and LF each become a blank,
    // hence two blanks in the result, and smtpname, three lines further on, proves that the order
    // held.
    values.lastproject = QStringLiteral("Two\r\nlines");
    values.smtpname = QStringLiteral("last");
    QVERIFY(updateIniFile(values));
    QCOMPARE(readRaw().count("\r\n"), 15);
    SharedValues in = freshValues();
    QVERIFY(readIniFile(in, m_ui, printers));
    QCOMPARE(in.lastproject, QStringLiteral("Two  lines"));
    QCOMPARE(in.smtpname, QStringLiteral("last"));
}

void TestSettingsFile::failedWriteKeepsOldFile() {
#ifdef Q_OS_UNIX
    // A file-size limit makes every longer write fail, as a full disk would.
    const QByteArray old = "MULTIPLE\r\n/old/";
    writeRaw(old);
    SharedValues values = freshValues();
    // Makes the new content longer than the 64 bytes allowed below; the old content has 15.
    values.lastproject = QString(200, QLatin1Char('p'));

    rlimit saved;
    QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Once it is ignored
    // the write just fails, so this has to come before the limit is lowered.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit drops, because a process may raise that again up to its hard limit.
    small.rlim_cur = 64;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    const bool written = updateIniFile(values);
    // Restored before the checks: a failed QVERIFY leaves the function at once, and the limit
    // would stay on the whole process.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(!written);
    QCOMPARE(readRaw(), old);
    // A failed write may not leave a second, partly written file behind either.
    QCOMPARE(QDir(m_whereami).entryList(QDir::Files), QStringList{"Tollivant.INI"});
#else
    QSKIP("needs a file-size limit");
#endif
}

void TestSettingsFile::readOnlyFolderKeepsOldFile() {
    const QByteArray old = "MULTIPLE\r\n/old/";
    writeRaw(old);
    // The settings file itself stays writable; only creating or replacing files in the folder is
    // barred. updateIniFile() must then report failure and not write over the old content in
    // place.
    QFile::setPermissions(m_whereami, QFile::ReadOwner | QFile::ExeOwner);
    // Root is not bound by permission bits, so a probe file shows whether the bar works before the
    // test relies on it.
    const bool canStillWrite = QFile(m_whereami + "probe").open(QIODevice::WriteOnly);
    if (canStillWrite) {
        QFile::remove(m_whereami + "probe");
        QFile::setPermissions(m_whereami, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QSKIP("permissions do not bind this user (root)");
    }
    SharedValues values = freshValues();
    const bool written = updateIniFile(values);
    // Given back before the checks, so that cleanup() can delete the folder even when one of them
    // fails.
    QFile::setPermissions(m_whereami, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!written);
    QCOMPARE(readRaw(), old);
}

void TestSettingsFile::choosePrinter() {
    SharedValues values = freshValues();
    // No choice is scripted, which counts as cancelling. setPrinter() still returns true.
    QVERIFY(setPrinter(values, m_ui));
    QCOMPARE(values.printername, QStringLiteral("DEFAULT"));
    QVERIFY2(!QFile::exists(values.inifile), "a cancelled choice writes nothing");

    m_ui.chooseNext(QStringLiteral("Plotter A0"));
    QVERIFY(setPrinter(values, m_ui));
    QCOMPARE(values.printername, QStringLiteral("Plotter A0"));
    QCOMPARE(readRaw().split('\r').at(3), QByteArray("\nPlotter A0"));
}

void TestSettingsFile::startupValues() {
    const QString home = m_tmp->filePath(QStringLiteral("hömé $u"));
    const QString data = m_tmp->filePath(QStringLiteral("xdg data"));
    const QString runtime = m_tmp->filePath(QStringLiteral("run time"));
    QVERIFY(QDir().mkpath(home) && QDir().mkpath(data) && QDir().mkpath(runtime));
    // Qt expects the runtime folder to be open to its owner alone.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("TOLLIVANT_HOME", m_whereami.toUtf8());
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_DATA_HOME", data.toUtf8());
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    qunsetenv("WINDIR");

    SharedValues values;
    fillStartupValues(values);
    const QString s = QDir::separator();
    QCOMPARE(values.whereami, m_whereami);
    QCOMPARE(values.inifile, m_whereami + "Tollivant.INI");
    QCOMPARE(values.windir, QString());
    QCOMPARE(values.datalocation, m_whereami + "QryData" + s);
    QCOMPARE(values.base_path, values.datalocation);
    QCOMPARE(values.export_path, nativeFolder(home));
    QCOMPARE(values.import_path, nativeFolder(home));
    QCOMPARE(values.graph_path, nativeFolder(home));
    QVERIFY2(values.doclocation.startsWith(nativeFolder(data)), qPrintable(values.doclocation));
    QVERIFY(values.doclocation.endsWith(s + "WorkStation" + s));
    QVERIFY(values.tempdir.startsWith(nativeFolder(QDir::tempPath()) + "Tollivant-"));
    QVERIFY(values.tempdir.endsWith(s));
    QCOMPARE(instanceFilePath(values.tempdir), nativeFolder(runtime) + "Tollivant.HDL");

    // The parent folder does not exist yet, so prepareTempFolder() has to create the whole path.
    const QString temp = m_tmp->filePath(QStringLiteral("tëmp/Tollivant-u"));
    QVERIFY(prepareTempFolder(temp));
    QVERIFY(QFileInfo(temp).isDir());
#ifdef Q_OS_UNIX
    QCOMPARE(QFile::permissions(temp) & (QFile::ReadOther | QFile::ReadGroup),
             QFile::Permissions());
    const QString planted = m_tmp->filePath(QStringLiteral("planted"));
    // The link leads to a real folder of the same user, so testing for a folder is not enough: the
    // link itself must be turned down.
    QVERIFY(QFile::link(m_tmp->path(), planted));
    QVERIFY2(!prepareTempFolder(planted), "a link planted in its place is refused");
#endif

    qputenv("WINDIR", "/win dir");
    QCOMPARE(windowsFolder(), nativeFolder("/win dir"));
    qunsetenv("WINDIR");
    // Without the variable, programFolder() falls back to the folder of the running executable.
    qunsetenv("TOLLIVANT_HOME");
    QCOMPARE(programFolder(), nativeFolder(QCoreApplication::applicationDirPath()));
}

void TestSettingsFile::workstationFolderFromCommandLineKept() {
    SharedValues values;
    values.doclocation = QStringLiteral("/given/by/option/");
    // With docdefault false, fillStartupValues() leaves doclocation as it finds it.
    values.docdefault = false;
    fillStartupValues(values);
    QCOMPARE(values.doclocation, QStringLiteral("/given/by/option/"));
}

void TestSettingsFile::oldSettingsFileMoved() {
    const QString windir = nativeFolder(m_tmp->filePath(QStringLiteral("Wïn dir")));
    QVERIFY(QDir().mkpath(windir));
    SharedValues values = freshValues();
    values.windir = windir;
    QVERIFY2(!moveOldSettingsFile(values), "nothing to move");

    // The program folder already has a settings file; the one from the Windows folder replaces it
    // and is removed from its old place.
    writeRaw("NEWER");
    {
        QFile old(windir + "TOLLIVANT.ini");
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("MULTIPLE\r\n/from/windows/");
    }
    QVERIFY(moveOldSettingsFile(values));
    QCOMPARE(readRaw(), QByteArray("MULTIPLE\r\n/from/windows/"));
    QVERIFY(!QFile::exists(windir + "TOLLIVANT.ini"));

    // An empty windir gives false, just like a folder without the old file.
    values.windir.clear();
    QVERIFY(!moveOldSettingsFile(values));
}

// Creates the application object, which applicationDirPath() in startupValues() needs, and runs
// the slots. The .moc include follows because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
