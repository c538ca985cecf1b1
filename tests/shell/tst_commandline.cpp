/*
 * Checks how command-line words become the document folder and the days off in SharedValues, and
 * when such a list of days leaves no working day. options() joins the words of a row into one
 * text, applies it to new values with a fixed start folder and compares both results.
 * programNameIsSkipped() enters one step earlier, with a complete argument list. The _data
 * functions supply the rows for the tests they are named after.
 */
#include "base/sharedvalues.h"
#include "core/app/commandline.h"

#include <QDir>
#include <QTest>

namespace {

// Expected folders are written with `/`; the program keeps them in the platform's form.
QString native(const QString &path) {
    // Works on a copy. Where the separator is already a slash the text comes back unchanged.
    QString p = path;
    p.replace(QLatin1Char('/'), QDir::separator());
    return p;
}

// Base for relative folders: "-Pwork" must become /start/here/work/.
const QString startFolder = QStringLiteral("/start/here");

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void options_data();
    void options();
    void programNameIsSkipped();
    void noWorkingDay_data();
    void noWorkingDay();
    void noWorkingDayMessageNamesTheProgram();
};

void TestCommandLine::options_data() {
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("doclocation"); // empty: unchanged
    QTest::addColumn<QString>("fixdays");

    // Means "unchanged" in the folder column, but in the fixdays column it is the expected value
    // itself: no days.
    const QString none;
    // The shell has split the folder at its blank; joining the words puts one blank back.
    QTest::newRow("blank restored, separator appended")
        << QStringList{"-PS:\\Project", "Data\\Registers"} << "S:/Project Data/Registers/" << none;
    QTest::newRow("apostrophes removed") << QStringList{"-P'S:\\APPS\\'"} << "S:/APPS/" << none;
    // Only the first and the last apostrophe go, so '/srv/it's'' keeps the two inside it.
    QTest::newRow("only the outer apostrophes")
        << QStringList{"-P'/srv/it's''"} << "/srv/it's'/" << none;
    QTest::newRow("lower-case option, folder with blanks")
        << QStringList{"-p/home/u/Work", "Station/"} << "/home/u/Work Station/" << none;
    QTest::newRow("blank after the option")
        << QStringList{"-P", "/srv/work"} << "/srv/work/" << none;
    QTest::newRow("quotes, dollar, non-ASCII")
        << QStringList{"-P/tmp/Dätä $HOME \"q\""} << "/tmp/Dätä $HOME \"q\"/" << none;
    QTest::newRow("relative folder from the start-up folder")
        << QStringList{"-Pwork"} << "/start/here/work/" << none;
    QTest::newRow("empty folder changes nothing") << QStringList{"-P''"} << none << none;
    QTest::newRow("bare option changes nothing") << QStringList{"-P"} << none << none;
    // A second option is not recognised: it becomes part of the folder name, and the days stay
    // empty.
    QTest::newRow("whole text is one option")
        << QStringList{"-P/x", "-IUKSTD"} << "/x -IUKSTD/" << none;
    // Eleven words go in; "-P/a" and the eight after it count, so j and k are dropped.
    QTest::newRow("nine words at most")
        << QStringList{"-P/a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"}
        << "/a b c d e f g h i/" << none;

    // The keyword stands for the weekend, filled up with blanks to 8 + 16 = 24 characters.
    const QString ukstd = QStringLiteral("SAT,SUN,") + QString(16, QLatin1Char(' '));
    QTest::newRow("UKSTD") << QStringList{"-IUKSTD"} << none << ukstd;
    QTest::newRow("begins with UKSTD") << QStringList{"-iUKSTDX"} << none << ukstd;
    QTest::newRow("UKSTD after a blank") << QStringList{"-I", "UKSTD"} << none << ukstd;
    QTest::newRow("day list") << QStringList{"-ISAT,SUN,FRI"} << none << "SAT,SUN,FRI";
    QTest::newRow("lower-case days kept as given") << QStringList{"-isat,sun"} << none << "sat,sun";
    // The option letter may be in either case, but the keyword must be in capitals; otherwise the
    // text is taken as a list of days.
    QTest::newRow("lower-case ukstd is no keyword") << QStringList{"-Iukstd"} << none << "ukstd";

    QTest::newRow("no option") << QStringList{"/home/u/work"} << none << none;
    QTest::newRow("unknown option") << QStringList{"-X/home"} << none << none;
    QTest::newRow("option letter without dash") << QStringList{"P/home"} << none << none;
    QTest::newRow("empty") << QStringList{} << none << none;
}

void TestCommandLine::options() {
    QFETCH(QStringList, words);
    QFETCH(QString, doclocation);
    QFETCH(QString, fixdays);

    SharedValues values;
    // A recognisable default shows whether the folder was touched; docdefault must tell the same
    // story.
    values.doclocation = QStringLiteral("default/");
    applyCommandLine(joinCommandLine(words), values, native(startFolder));
    if (doclocation.isEmpty()) {
        QCOMPARE(values.doclocation, QStringLiteral("default/"));
        QVERIFY(values.docdefault);
    } else {
        QCOMPARE(values.doclocation, native(doclocation));
        QVERIFY(!values.docdefault);
    }
    QCOMPARE(values.fixdays, fixdays);
}

void TestCommandLine::programNameIsSkipped() {
    SharedValues values;
    // The program path contains "-P" to show that it is not read as an option. The days must still
    // be found in the word after it.
    applyArguments({"/usr/bin/-Pnot-this", "-ISAT,SUN,"}, values);
    QCOMPARE(values.fixdays, QStringLiteral("SAT,SUN,"));
    QVERIFY(values.docdefault);
}

void TestCommandLine::noWorkingDay_data() {
    QTest::addColumn<QString>("fixdays");
    QTest::addColumn<bool>("noWorkingDay");

    QTest::newRow("whole week") << "SUN,MON,TUE,WED,THU,FRI,SAT," << true;
    // The names are looked for anywhere in the text, so neither order nor commas matter.
    QTest::newRow("any order, no commas") << "SATFRITHUWEDTUEMONSUN" << true;
    QTest::newRow("weekend") << "SAT,SUN,                " << false;
    QTest::newRow("six days") << "SUN,MON,TUE,WED,THU,FRI," << false;
    // Days in small letters do not count as days off, so the whole week remains for work.
    QTest::newRow("lower case names no day") << "sun,mon,tue,wed,thu,fri,sat," << false;
    QTest::newRow("NONE") << "NONE" << false;
    QTest::newRow("empty") << "" << false;
}

void TestCommandLine::noWorkingDay() {
    QFETCH(QString, fixdays);
    QFETCH(bool, noWorkingDay);
    QCOMPARE(leavesNoWorkingDay(fixdays), noWorkingDay);
}

void TestCommandLine::noWorkingDayMessageNamesTheProgram() {
    SharedValues values;
    QVERIFY(noWorkingDayMessage(values).contains(QStringLiteral("Start Tollivant with")));
}

// Needs no display, as only a QCoreApplication is created.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
