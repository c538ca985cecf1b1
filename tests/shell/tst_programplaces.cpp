#include "base/pathprocs.h"
#include "base/platformpaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Where an installation keeps its files: a program beside its own folders, an installed one
// (settings, DEFAULTS and Templates per user, seeded from the read-only shared copies) and
// TOLLIVANT_HOME over both. Every folder is below a temporary folder: the program file's folder
// is a made-up <prefix>/bin/, the per-user folders follow XDG_CONFIG_HOME and XDG_DATA_HOME.
class TestProgramPlaces : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void places_data();
    void places();
    void seedingCopiesOnceAndKeepsTheUsersFiles();
    void failedSeedingLeavesNothingHalfDone();

private:
    QString path(const QString &relative) const { return m_tmp->filePath(relative); }
    QString folder(const QString &relative) const { return nativeFolder(path(relative)); }
    bool write(const QString &relative, const QByteArray &content = "x") const;
    QByteArray read(const QString &relative) const;
    // <prefix>/bin/ with the archiver in <prefix>/lib/tollivant/ and DEFAULTS and Templates in
    // <prefix>/share/tollivant/, as the install rules lay them out.
    QString makeInstalledLayout() const;
    void makeReadOnly(const QString &relative) const;

    std::unique_ptr<QTemporaryDir> m_tmp;
};

void TestProgramPlaces::init() {
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    qputenv("XDG_CONFIG_HOME", path("config home").toUtf8());
    qputenv("XDG_DATA_HOME", path("data home").toUtf8());
    qunsetenv("TOLLIVANT_HOME");
}

void TestProgramPlaces::cleanup() {
    // A read-only folder would stop the temporary folder's removal.
    for (const QString &f : {path("prefix/bin"), path("portable")})
        QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("TOLLIVANT_HOME");
    m_tmp.reset();
}

bool TestProgramPlaces::write(const QString &relative, const QByteArray &content) const {
    QDir().mkpath(QFileInfo(path(relative)).path());
    QFile f(path(relative));
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

QByteArray TestProgramPlaces::read(const QString &relative) const {
    QFile f(path(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QString TestProgramPlaces::makeInstalledLayout() const {
    QDir().mkpath(path("prefix/bin"));
    write("prefix/lib/tollivant/arkvo");
    write("prefix/share/tollivant/DEFAULTS/POPNM.DBF", "companies");
    write("prefix/share/tollivant/DEFAULTS/POPHOL.DBF", "holidays");
    write("prefix/share/tollivant/Templates/GEN(A4).DOC", "{\\rtf1 sheet}");
    write("prefix/share/tollivant/Templates/house style/logo.png", "picture");
    QFile::setPermissions(path("prefix/share/tollivant/DEFAULTS/POPNM.DBF"),
                          QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    makeReadOnly("prefix/bin");
    return folder("prefix/bin");
}

void TestProgramPlaces::makeReadOnly(const QString &relative) const {
    QFile::setPermissions(path(relative), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                              QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

void TestProgramPlaces::places_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("programFolder"); // below the temporary folder
    QTest::addColumn<QString>("projectsFolder");
    QTest::addColumn<QString>("seedFolder");

    QTest::newRow("installed under a prefix") << "installed" << true << "config home/Tollivant"
                                              << "data home/Tollivant/QryData"
                                              << "prefix/share/tollivant";
    QTest::newRow("read-only folder of its own") << "read-only" << true << "config home/Tollivant"
                                                 << "data home/Tollivant/QryData"
                                                 << "portable";
    QTest::newRow("writable folder of its own") << "portable" << false << "portable"
                                                << "portable/QryData"
                                                << "";
    QTest::newRow("TOLLIVANT_HOME over an installed program") << "home" << false << "my home"
                                                              << "my home/QryData"
                                                              << "";
}

void TestProgramPlaces::places() {
    QFETCH(QString, layout);
    QFETCH(bool, installed);
    QFETCH(QString, programFolder);
    QFETCH(QString, projectsFolder);
    QFETCH(QString, seedFolder);

    QString executable = folder("portable");
    QDir().mkpath(path("portable"));
    if (layout == u"installed" || layout == u"home")
        executable = makeInstalledLayout();
    if (layout == u"read-only") {
        makeReadOnly("portable");
        if (QFileInfo(path("portable")).isWritable())
            QSKIP("this user may write into any folder");
    }
    if (layout == u"home")
        qputenv("TOLLIVANT_HOME", path("my home").toUtf8());

    const ProgramPlaces places = programPlacesFor(executable);
    QCOMPARE(places.installed, installed);
    QCOMPARE(places.programFolder, folder(programFolder));
    QCOMPARE(places.projectsFolder, folder(projectsFolder));
    QCOMPARE(places.seedFolder, seedFolder.isEmpty() ? QString() : folder(seedFolder));

    // The archiver shipped with the program is found from the program file wherever the program
    // folder is.
    const QStringList shipped = shippedProgramFoldersFor(executable);
    QCOMPARE(shipped.contains(executable), installed);
    if (layout == u"installed" || layout == u"home")
        QVERIFY(shipped.contains(folder("prefix/lib/tollivant")));

    // Only an installed program seeds, and only its per-user folder.
    QVERIFY(seedProgramFolder(places));
    QCOMPARE(QFileInfo::exists(path("config home/Tollivant")), installed);
    QVERIFY(!QFileInfo::exists(path("portable/DEFAULTS")));
    QVERIFY(!QFileInfo::exists(path("my home/DEFAULTS")));
}

void TestProgramPlaces::seedingCopiesOnceAndKeepsTheUsersFiles() {
    const ProgramPlaces places = programPlacesFor(makeInstalledLayout());
    QVERIFY(seedProgramFolder(places));
    QCOMPARE(read("config home/Tollivant/DEFAULTS/POPNM.DBF"), QByteArray("companies"));
    QCOMPARE(read("config home/Tollivant/DEFAULTS/POPHOL.DBF"), QByteArray("holidays"));
    QCOMPARE(read("config home/Tollivant/Templates/GEN(A4).DOC"), QByteArray("{\\rtf1 sheet}"));
    QCOMPARE(read("config home/Tollivant/Templates/house style/logo.png"), QByteArray("picture"));
    QVERIFY2(QFile::permissions(path("config home/Tollivant/DEFAULTS/POPNM.DBF")) &
                 QFile::WriteOwner,
             "the user's copy of a read-only file can be saved over");
    QCOMPARE(QDir(path("config home/Tollivant"))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"DEFAULTS", "Templates"}));

    // The user's own changes survive the next start; a shared file added later is not forced on
    // a user who has the folder already.
    QVERIFY(write("config home/Tollivant/DEFAULTS/POPNM.DBF", "my companies"));
    QVERIFY(QFile::remove(path("config home/Tollivant/DEFAULTS/POPHOL.DBF")));
    QVERIFY(write("prefix/share/tollivant/DEFAULTS/POPPJ.DBF", "project"));
    QVERIFY(seedProgramFolder(places));
    QCOMPARE(read("config home/Tollivant/DEFAULTS/POPNM.DBF"), QByteArray("my companies"));
    QVERIFY(!QFileInfo::exists(path("config home/Tollivant/DEFAULTS/POPHOL.DBF")));
    QVERIFY(!QFileInfo::exists(path("config home/Tollivant/DEFAULTS/POPPJ.DBF")));

    // A folder of another letter case is the user's too.
    QVERIFY(QDir(path("config home/Tollivant/Templates")).removeRecursively());
    QVERIFY(QDir().mkpath(path("config home/Tollivant/TEMPLATES")));
    QVERIFY(seedProgramFolder(places));
    QVERIFY(QDir(path("config home/Tollivant/TEMPLATES")).isEmpty());
    QVERIFY(!QFileInfo::exists(path("config home/Tollivant/Templates")));
}

void TestProgramPlaces::failedSeedingLeavesNothingHalfDone() {
    const ProgramPlaces places = programPlacesFor(makeInstalledLayout());
    // A shared file whose path is as long as the system allows: its copy below the per-user
    // folder, whose path is longer, fails after the other templates were copied, and does so
    // for a user who may write anywhere too.
    const QString source = path("prefix/share/tollivant/Templates");
    const QString copy = path("config home/Tollivant/.Templates.seeding");
    QVERIFY(copy.size() > source.size());
    constexpr int longestPath = 4095;
    QString deep = source;
    while (longestPath - deep.size() - 1 > 255)
        deep += QLatin1Char('/') + QString(200, QLatin1Char('d'));
    const QString longFile =
        deep + QLatin1Char('/') + QString(longestPath - deep.size() - 1, QLatin1Char('t'));
    QVERIFY(QDir().mkpath(deep));
    QVERIFY(write(QDir(m_tmp->path()).relativeFilePath(longFile)));

    QVERIFY(!seedProgramFolder(places));
    QCOMPARE(read("config home/Tollivant/DEFAULTS/POPNM.DBF"), QByteArray("companies"));
    QCOMPARE(QDir(path("config home/Tollivant"))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"DEFAULTS"}));

    QVERIFY(QDir(source + QLatin1Char('/') + QString(200, QLatin1Char('d'))).removeRecursively());
    QVERIFY(seedProgramFolder(places));
    QCOMPARE(read("config home/Tollivant/Templates/GEN(A4).DOC"), QByteArray("{\\rtf1 sheet}"));
}

QTEST_MAIN(TestProgramPlaces)
#include "tst_programplaces.moc"
