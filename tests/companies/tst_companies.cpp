/*
 * Checks the company register against a real project database which is built anew for every test
 * function and data row. The lookups are driven by a table of procedure name, argument and exact
 * expected text, blanks included, because the padding is part of the result. Other tests go
 * through Companies to add, update, remove, list and search, then read the stored rows back. The
 * last two set two writers against each other, first with a second connection in this process and
 * then with two helper processes.
 */
#include "companyfixture.h"
#include "core/app/appcontext.h"
#include "core/companies/companies.h"
#include "core/companies/companylookups.h"
#include "workplace.h"

#include "storage/projectdatabase.h"
#include <QProcess>
#include <QTest>

#include <functional>
#include <set>
#include <thread>

using namespace CompanyLookups;

namespace {
// Fills an expected value up to its field width: Full Ltd has 8 characters, so blanks(42)
// completes a NAME of 50.
QString blanks(int n) {
    return QString(n, u' ');
}
} // namespace

// The register's rules and the lookups from a reference to the values of its record.
class TestCompanies : public QObject {
    Q_OBJECT

    std::unique_ptr<Workplace> w;
    // Not owned: it points into the context held by w, so it is valid only between init and
    // cleanup.
    Database *db = nullptr;

private slots:
    // Qt Test runs this before each test function and before each data row, so a test may delete
    // or change these six companies without affecting the next one.
    void init() {
        w = std::make_unique<Workplace>();
        // The database has to exist in the data folder before the context is asked for its project
        // on the next line.
        w->makeProjectDatabase(w->dataFolder());
        db = &w->context->project();
        using Fixture::addCompany;
        addCompany(
            *db, projectOwnRef,
            {{"NAME", "Project Title"}, {"ADDRESS1", "1 Site Road"}, {"POSTCODE", "AB1 2CD"}});
        // The record with a value for each part of an address; the ones below leave out parts, to
        // show how blank ones are treated.
        addCompany(*db, "FULL",
                   {{"CONTACT", "Jo Bloggs"},
                    {"NAME", "Full Ltd"},
                    {"DESC", "Steel frame"},
                    {"ADDRESS1", "L1"},
                    {"ADDRESS2", "L2"},
                    {"ADDRESS3", "L3"},
                    {"ADDRESS4", "L4"},
                    {"ADDRESS5", "L5"},
                    {"POSTCODE", "PC1"},
                    {"TFNO", "0161 555"},
                    {"FAXNO", "0161 556"},
                    {"EMAIL", "jo@full.example"},
                    {"NORETEDATE", true}});
        addCompany(*db, "THREE", {{"CONTACT", "Ann"}, {"NAME", "Three plc"}, {"POSTCODE", "ZZ9"}});
        addCompany(*db, "NOPC",
                   {{"CONTACT", "Cy"}, {"NAME", "No Postcode"}, {"ADDRESS1", "Street"}});
        addCompany(*db, "EMPTY");
        // Leading blanks are data here: the lookups must give them back, not trim them.
        addCompany(*db, "LEAD", {{"NAME", "  Indented"}, {"ADDRESS1", "  x"}});
    }
    // The pointer is cleared before the Workplace that owns the database goes away.
    void cleanup() {
        db = nullptr;
        w.reset();
    }

    void lookups_data() {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("expected");
        // Lookups expect the reference at its full stored width of 8 characters. In the rows
        // below, arguments of 0, 4, 9 and 10 characters bring the values of the project's own
        // record instead.
        const QString full = QStringLiteral("FULL    ");
        QTest::newRow("name") << "name" << full << QString("Full Ltd") + blanks(42);
        QTest::newRow("name kept untrimmed, leading blanks too")
            << "name"
            << "LEAD    " << QString("  Indented") + blanks(40);
        QTest::newRow("name of empty argument: project's own")
            << "name"
            << "" << QString("Project Title") + blanks(37);
        QTest::newRow("name of trimmed reference: project's own")
            << "name"
            << "FULL" << QString("Project Title") + blanks(37);
        QTest::newRow("name of project number: project's own")
            << "name"
            << "P-123/0001" << QString("Project Title") + blanks(37);
        QTest::newRow("name of 9 characters: project's own")
            << "name"
            << "FULL     " << QString("Project Title") + blanks(37);
        // At 8 characters the argument counts as a company reference, so a missing one gives
        // blanks at the field's width and not the project's own name.
        QTest::newRow("name of unknown reference") << "name"
                                                   << "NOBODY  " << blanks(50);
        QTest::newRow("name compared without case folding") << "name"
                                                            << "full    " << blanks(50);
        QTest::newRow("desc") << "desc" << full << QString("Steel frame") + blanks(39);
        QTest::newRow("desc unknown") << "desc"
                                      << "NOBODY  " << blanks(50);
        QTest::newRow("telephone") << "tel" << full << QString("0161 555") + blanks(12);
        QTest::newRow("telephone unknown") << "tel"
                                           << "NOBODY  " << blanks(20);
        QTest::newRow("fax") << "fax" << full << QString("0161 556") + blanks(12);
        QTest::newRow("email") << "email" << full << QString("jo@full.example") + blanks(35);
        QTest::newRow("email unknown") << "email"
                                       << "NOBODY  " << blanks(50);
        QTest::newRow("noretedate set") << "noretedate" << full << "true";
        QTest::newRow("noretedate clear") << "noretedate"
                                          << "THREE   "
                                          << "false";
        QTest::newRow("noretedate unknown") << "noretedate"
                                            << "NOBODY  "
                                            << "false";

        const QString crlf = QStringLiteral("\r\n");
        // The widths are 30 for the contact, 50 for the name and the address lines and 8 for the
        // post code. DESC is filled in for this company but has no line in the address, and the
        // last line ends in a line break too.
        QTest::newRow("address, contact first, every line untrimmed")
            << "address" << full
            << QString("Jo Bloggs") + blanks(21) + crlf + "Full Ltd" + blanks(42) + crlf + "L1" +
                   blanks(48) + crlf + "L2" + blanks(48) + crlf + "L3" + blanks(48) + crlf + "L4" +
                   blanks(48) + crlf + "L5" + blanks(48) + crlf + "PC1" + blanks(5) + crlf;
        // The five blank address lines are dropped, not shown as empty lines.
        QTest::newRow("address of contact, name and post code: three lines")
            << "address"
            << "THREE   "
            << QString("Ann") + blanks(27) + crlf + "Three plc" + blanks(41) + crlf + "ZZ9" +
                   blanks(5) + crlf;
        QTest::newRow("address of empty argument: project's own")
            << "address"
            << ""
            << QString("Project Title") + blanks(37) + crlf + "1 Site Road" + blanks(39) + crlf +
                   "AB1 2CD " + crlf;
        QTest::newRow("address all blank") << "address"
                                           << "EMPTY   "
                                           << "";
        QTest::newRow("address unknown") << "address"
                                         << "NOBODY  "
                                         << "";

        QTest::newRow("one line, two-space joins, nothing after the post code")
            << "oneline" << full << "Jo Bloggs  Full Ltd  L1  L2  L3  L4  L5  PC1";
        QTest::newRow("one line of contact, name and post code") << "oneline"
                                                                 << "THREE   "
                                                                 << "Ann  Three plc  ZZ9";
        // Each filled part brings its own two blanks after it, and only the post code has none.
        // With no post code the blanks after Street therefore stay at the end.
        QTest::newRow("one line without post code ends in two spaces")
            << "oneline"
            << "NOPC    "
            << "Cy  No Postcode  Street  ";
        // Trailing blanks go and leading ones stay: two joining blanks and the two in front of x
        // make four between Indented and x.
        QTest::newRow("one line keeps leading blanks") << "oneline"
                                                       << "LEAD    "
                                                       << "  Indented    x  ";
        QTest::newRow("one line of project number: project's own")
            << "oneline"
            << "P-123/0001"
            << "Project Title  1 Site Road  AB1 2CD";
        QTest::newRow("one line all blank") << "oneline"
                                            << "EMPTY   "
                                            << "";
        QTest::newRow("one line unknown") << "oneline"
                                          << "NOBODY  "
                                          << "";
    }

    void lookups() {
        QFETCH(QString, procedure);
        QFETCH(QString, argument);
        QFETCH(QString, expected);
        // Maps the procedure column to the function under test. A misspelt name in a data row
        // makes at() throw instead of passing unnoticed.
        const std::map<QString, std::function<QString(Database &, const QString &)>> procedures = {
            {"name", getNameByRef},
            {"desc", getNmDescByRef},
            {"tel", getTelNoByRef},
            {"fax", getFaxNoByRef},
            {"email", getEmailByRef},
            {"noretedate",
             [](Database &d, const QString &r) {
                 // Turned into text so that the flag lookup fits the same expected column as the
                 // others.
                 return QString::fromLatin1(getNoReteDateByRef(d, r) ? "true" : "false");
             }},
            {"address", getAddressByRef},
            {"oneline", getOneLineAddressByRef},
        };
        QCOMPARE(procedures.at(procedure)(*db, argument), expected);
    }

    void lookupsWithoutProjectRecordAreBlank() {
        Companies::remove(*db, "FULL");
        // Deleted by SQL because Companies::remove refuses the project's own record.
        db->execute("DELETE FROM POPNM WHERE NAMEREF = ?", {projectOwnRef});
        QCOMPARE(getNameByRef(*db, ""), blanks(50));
        QCOMPARE(getAddressByRef(*db, ""), QString());
        QCOMPARE(getNameByRef(*db, "FULL    "), blanks(50));
    }

    // A caller walking the register can look up other companies as it goes.
    void lookupsInsideAWalkOverTheRegister() {
        // Each step of the walk runs a second query on the same connection. Six entries with the
        // right first and last reference show that the inner lookup neither ended the walk nor
        // moved its place.
        QStringList seen;
        Tables::forEach(*db, Schema::table("POPNM"), "ORDER BY NAMEREF", {}, [&](const Record &r) {
            seen << getNameByRef(*db, "THREE   ").trimmed() + "/" + r.trimmed("NAMEREF");
            return true;
        });
        QCOMPARE(seen.size(), 6);
        QCOMPARE(seen.first(), QStringLiteral("Three plc/EMPTY"));
        // The underscore sorts after the capital letters in byte order, which puts the project's
        // own record last.
        QCOMPARE(seen.last(), QStringLiteral("Three plc/") + projectOwnRef);
    }

    void references_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("lower case, short") << "abc"
                                           << "ABC     ";
        // The leading blank is kept, so this reference differs from one typed without it.
        QTest::newRow("blanks inside and before") << " a b"
                                                  << " A B    ";
        QTest::newRow("punctuation") << "a.b/c-d_"
                                     << "A.B/C-D_";
        QTest::newRow("non-ASCII letters")
            << QString::fromUtf8("äöüé") << QString::fromUtf8("ÄÖÜÉ    ");
        // Full upper-casing would turn the sharp s into SS, making 9 characters and pushing the
        // final 2 out of the 8-character key. The letter is left as it is instead.
        QTest::newRow("sharp s keeps the width")
            << QString::fromUtf8("straße12") << QString::fromUtf8("STRAßE12");
        QTest::newRow("too long is cut") << "abcdefghij"
                                         << "ABCDEFGH";
        QTest::newRow("blank") << ""
                               << "        ";
    }
    void references() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(Companies::reference(typed), stored);
    }

    void addRefusesBlankAndTakenReferences() {
        Record r(Schema::table("POPNM"));
        // Two typed blanks become eight, which still counts as no reference.
        r.set("NAMEREF", Companies::reference("  "));
        QCOMPARE(Companies::add(*db, r), Companies::SaveResult::RefBlank);
        // Folding to upper case comes first, so three meets the THREE added in init.
        r.set("NAMEREF", Companies::reference("three"));
        QCOMPARE(Companies::add(*db, r), Companies::SaveResult::RefExists);
        r.set("NAMEREF", Companies::reference("new")).set("NAME", "New Co").set("TFNO2", "kept?");
        QCOMPARE(Companies::add(*db, r), Companies::SaveResult::Saved);
        const Record stored = *Companies::find(*db, "NEW");
        QCOMPARE(stored.text("NAMEREF"), QStringLiteral("NEW     "));
        QCOMPARE(stored.trimmed("NAME"), QStringLiteral("New Co"));
        // Only the entered fields are taken.
        QCOMPARE(stored.trimmed("TFNO2"), QString());
    }

    void updateKeepsTheFieldsNoScreenShows() {
        // Written by SQL, since Companies does not take these fields from an entered record, as
        // the TFNO2 check below shows.
        db->execute("UPDATE POPNM SET TFNO2 = 'T2', MOBNO = 'M1', LREVIEWER = 'THREE', "
                    "REVWDAYS = 7 WHERE NAMEREF = 'FULL    '");
        const Record asRead = *Companies::find(*db, "FULL");
        Record r = asRead;
        // Two changes that must be stored and one, TFNO2, that must not: the row keeps T2.
        r.set("NAME", "Renamed Ltd").set("TFNO2", "ignored").set("TQRETND", qint64(12));
        QCOMPARE(Companies::update(*db, asRead, asRead, r).result, Companies::SaveResult::Saved);
        const Record stored = *Companies::find(*db, "FULL");
        QCOMPARE(stored.trimmed("NAME"), QStringLiteral("Renamed Ltd"));
        QCOMPARE(stored.number("TQRETND"), 12);
        QCOMPARE(stored.trimmed("TFNO2"), QStringLiteral("T2"));
        QCOMPARE(stored.trimmed("MOBNO"), QStringLiteral("M1"));
        QCOMPARE(stored.trimmed("LREVIEWER"), QStringLiteral("THREE"));
        QCOMPARE(stored.number("REVWDAYS"), 7);
        QVERIFY(stored.flag("NORETEDATE"));

        Companies::remove(*db, "FULL");
        // Updating a record deleted in the meantime reports it missing and must not bring it back,
        // which the next check confirms.
        QCOMPARE(Companies::update(*db, asRead, asRead, r).result,
                 Companies::SaveResult::RefMissing);
        QVERIFY(!Companies::exists(*db, "FULL"));
    }

    void deleteLeavesQueriesAndRefusesTheProjectRecord() {
        // THREE is used twice, as the maker of a sheet and as a recipient on another maker's
        // sheet. Neither use blocks the deletion, and both rows keep the reference although its
        // name lookup then gives blanks.
        Fixture::addSheet(*db, "THREE", "TQ", 1);
        Fixture::addRecipient(*db, "FULL", "TQ", 1, "A", "THREE");
        QCOMPARE(Companies::remove(*db, projectOwnRef), Companies::DeleteResult::ProjectRecord);
        QVERIFY(Companies::hasProjectRecord(*db));
        QCOMPARE(Companies::remove(*db, "THREE"), Companies::DeleteResult::Deleted);
        QVERIFY(!Companies::exists(*db, "THREE"));
        QCOMPARE(Fixture::countWhere(*db, "POPTQ", "MADEBY", "THREE"), 1);
        QCOMPARE(Fixture::countWhere(*db, "POPTQACT", "NAMEREF", "THREE"), 1);
        QCOMPARE(getNameByRef(*db, "THREE   "), blanks(50));
    }

    void findByPrefix_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("row");
        // EMPTY, FULL, LEAD, NOPC, THREE, ________
        QTest::newRow("first letter") << "N" << 3;
        QTest::newRow("longer prefix") << "THR" << 4;
        // Without the trimming, FU followed by two blanks would match nothing, as FULL has letters
        // in those places.
        QTest::newRow("trailing blanks removed") << "FU  " << 1;
        QTest::newRow("whole reference") << "EMPTY" << 0;
        QTest::newRow("underscores") << "__" << 5;
        QTest::newRow("nothing typed: first row") << "" << 0;
        QTest::newRow("no reference begins so") << "FX" << -1;
        QTest::newRow("longer than any reference") << "THREEX" << -1;
        // The search compares as typed, so folding to upper case is left to the caller.
        QTest::newRow("lower case is not folded here") << "f" << -1;
    }
    void findByPrefix() {
        QFETCH(QString, typed);
        QFETCH(int, row);
        QCOMPARE(Companies::findByPrefix(Companies::list(*db), typed), row);
    }

    // Capitals come before the underscore, the underscore before small letters, and the two-byte
    // UTF-8 form of Ä after all ASCII. A language-aware order would place ÄRGER near the top. The
    // fixture stores a-lower unfolded, which makes the difference visible.
    void listIsInByteOrder() {
        Fixture::addCompany(*db, "COPYSHOP");
        Fixture::addCompany(*db, "a-lower");
        Fixture::addCompany(*db, QString::fromUtf8("ÄRGER"));
        QStringList refs;
        for (const Companies::ListEntry &e : Companies::list(*db))
            refs << e.ref.trimmed();
        QCOMPARE(refs, QStringList({"COPYSHOP", "EMPTY", "FULL", "LEAD", "NOPC", "THREE",
                                    projectOwnRef, "a-lower", QString::fromUtf8("ÄRGER")}));
    }

    void compColour_data() {
        QTest::addColumn<QString>("ref");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("project's own") << projectOwnRef << QColor(128, 255, 128);
        QTest::newRow("copy shop") << "COPYSHOP" << QColor(255, 255, 128);
        QTest::newRow("other") << "FULL    " << QColor(255, 255, 255);
        QTest::newRow("lower-case copy shop is ordinary") << "copyshop" << QColor(255, 255, 255);
    }
    void compColour() {
        QFETCH(QString, ref);
        QFETCH(QColor, colour);
        QCOMPARE(Companies::compColour(w->sv, ref), colour);
    }

    // The other copy's record arrives between the test for the reference and the write: the
    // unique key refuses the second record and the screen's duplicate message follows.
    void referenceTakenBetweenTestAndWrite() {
        auto other = ProjectDatabase::open(w->sv.datalocation);
        // The transaction keeps the other connection's row uncommitted, so the test for the
        // reference in add cannot see it yet.
        auto pending = std::make_unique<Transaction>(*other);
        Fixture::addCompany(*other, "SAMEREF", {{"NAME", "Other copy"}});
        std::thread commitLater([&] {
            // Long enough for add to get past its test and wait at the write. The main thread
            // leaves the other connection alone until the join.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            pending->commit();
        });
        Record r(Schema::table("POPNM"));
        r.set("NAMEREF", Companies::reference("sameref")).set("NAME", "This copy");
        const Companies::SaveResult result = Companies::add(*db, r);
        // Joined before the first QCOMPARE, because a failing check returns from the function and
        // destroying a thread that is still joinable ends the program.
        commitLater.join();
        pending.reset();
        QCOMPARE(result, Companies::SaveResult::RefExists);
        QCOMPARE(Fixture::countWhere(*db, "POPNM", "NAMEREF", "SAMEREF"), 1);
        QCOMPARE(getNameByRef(*db, "SAMEREF ").trimmed(), QStringLiteral("Other copy"));
    }

    // Two copies of the program add the same references at the same moment: every reference
    // ends up once, added by exactly one of them, and the other is told it exists.
    void twoCopiesAddingTheSameReferences() {
        const int count = 200;
        QProcess a, b;
        for (QProcess *p : {&a, &b}) {
            // Seed 0 makes both helpers add RACE0001 to RACE0200 in the same order, so they
            // compete for the same reference nearly every time.
            p->start(QStringLiteral(COMPANYHELPER),
                     {"add", w->sv.datalocation, "RACE", QString::number(count), "0"});
            QVERIFY(p->waitForStarted());
        }
        for (QProcess *p : {&a, &b}) {
            // A helper that has already exited also ends the wait, and the comparison with ready
            // then fails at once instead of after the time limit.
            QTRY_VERIFY(p->canReadLine() || p->state() == QProcess::NotRunning);
            QCOMPARE(p->readLine().trimmed(), QByteArray("ready"));
        }
        // Started only when both have reported ready, so the time a process needs to open the
        // database does not give one of them a head start.
        for (QProcess *p : {&a, &b}) {
            p->write("go\n");
            p->waitForBytesWritten();
        }
        for (QProcess *p : {&a, &b}) {
            QVERIFY(p->waitForFinished(60000));
            QCOMPARE(p->exitCode(), 0);
        }
        // The ready line was read above, so only the result lines are left. Both helpers print
        // them in reference order, which lets line i of one be compared with line i of the other.
        const QList<QByteArray> addedA = a.readAllStandardOutput().trimmed().split('\n');
        const QList<QByteArray> addedB = b.readAllStandardOutput().trimmed().split('\n');
        QCOMPARE(addedA.size(), count);
        QCOMPARE(addedB.size(), count);
        int added = 0;
        for (int i = 0; i < count; ++i) {
            const QList<QByteArray> x = addedA.at(i).split(' ');
            const QList<QByteArray> y = addedB.at(i).split(' ');
            QCOMPARE(x.first(), y.first());
            // As a set, two equal outcomes shrink to one element, so added twice and exists twice
            // both fail the comparison.
            const QSet<QByteArray> outcomes = {x.last(), y.last()};
            QCOMPARE(outcomes, QSet<QByteArray>({"added", "exists"}));
            added += x.last() == "added";
        }
        // How the 200 are shared out depends on timing, so the figure is reported and not checked.
        qInfo("first copy added %d of %d", added, count);
        // Counts the stored rows as well as the reports; none of the companies from init begins
        // with RACE.
        QCOMPARE(Tables::count(*db, Schema::table("POPNM"), "WHERE NAMEREF LIKE 'RACE%'"), count);
    }
};

// The class is declared in this source file, so the moc output has to be included below it.
QTEST_MAIN(TestCompanies)
#include "tst_companies.moc"
