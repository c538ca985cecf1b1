#include "companyfixture.h"
#include "core/backup/recovery.h"
#include "core/companies/companies.h"
#include "core/companies/companylookups.h"
#include "core/companies/referencechange.h"
#include "storage/projectdatabase.h"
#include "testfiles.h"
#include "ui/framework/screenregistry.h"
#include "uiworkplace.h"
#include "widgetsteps.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QThread>

using ReferenceChange::Outcome;

namespace {
// Every reference-carrying row of the tables the change reads, and the query type captions.
QStringList snapshot(Database &db) {
    QStringList rows;
    const auto add = [&](const QString &sql) {
        Statement st = db.prepare(sql);
        while (st.step())
            rows << st.text(0);
    };
    add("SELECT 'NM ' || NAMEREF || '|' || LREVIEWER FROM POPNM");
    add("SELECT 'TQ ' || MADEBY || '|' || TYPE || '|' || QUERYNO FROM POPTQ");
    add("SELECT 'ACT ' || TYPE || '|' || MADEBY || '|' || QUERYNO || '|' || LEVEL || '|' || "
        "NAMEREF FROM POPTQACT");
    add("SELECT 'TYP ' || CODE || '|' || MADEBY FROM POPTQTYP");
    rows.sort();
    return rows;
}

QString pad(const QString &text, int width) {
    return padded(text, width);
}

bool waitForLine(QProcess &p, const QByteArray &line, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        while (p.canReadLine())
            if (p.readLine().trimmed() == line)
                return true;
        if (p.state() == QProcess::NotRunning)
            return false;
        p.waitForReadyRead(100);
    }
    return false;
}
} // namespace

// Giving a company a new reference, carried into every table of the project at once.
class TestReferenceChange : public QObject {
    Q_OBJECT

    std::unique_ptr<UiWorkplace> w;

    Database &db() { return w->context->project(); }

    // AB is the company to change; ABC only begins with its reference; a query type caption
    // and a reviewer field carry the text AB without being references.
    void fillRegister() {
        using namespace Fixture;
        Database &d = db();
        addCompany(d, projectOwnRef, {{"NAME", "Project Title"}});
        addCompany(d, "AB", {{"NAME", "Ab Ltd"}});
        addCompany(d, "ABC", {{"NAME", "Abc Ltd"}});
        addCompany(d, "OTHER", {{"NAME", "Other Ltd"}, {"LREVIEWER", "AB"}});
        addType(d, "TQ", "AB Originator");
        addType(d, "RFI", "AB");
        addSheet(d, "AB", "TQ", 1);
        addSheet(d, "AB", "TQ", 2);
        addSheet(d, "AB", "RFI", 1);
        addSheet(d, "OTHER", "TQ", 1);
        addSheet(d, "OTHER", "TQ", 2);
        addSheet(d, "ABC", "TQ", 1);
        addRecipient(d, "AB", "TQ", 1, "A", "OTHER");
        addRecipient(d, "AB", "TQ", 1, " ", "AB");
        addRecipient(d, "AB", "TQ", 2, "A", "OTHER");
        addRecipient(d, "AB", "RFI", 1, "A", "ABC");
        addRecipient(d, "OTHER", "TQ", 1, "A", "AB");
        addRecipient(d, "OTHER", "TQ", 2, "A", "AB");
        addRecipient(d, "OTHER", "TQ", 2, "A", "ABC");
        addRecipient(d, "ABC", "TQ", 1, "A", "ABC");
    }

    // Opens MODICOMP for a company and types the new reference.
    std::unique_ptr<QDialog> openChange(const QString &oldRef, const QString &typed) {
        w->sv.nameref = pad(oldRef, 8);
        auto screen = ScreenRegistry::instance().create("MODICOMP", *w->context, {});
        screen->show();
        auto *box = child<QLineEdit>(screen.get(), "newNameref");
        box->clear();
        typeInto(box, typed);
        return screen;
    }

    // A register large enough that a change spills changed pages into the database file before
    // it commits: companies C0..C19, 4,000 sheets, 12,000 recipients.
    void fillLargeRegister() {
        Database &d = db();
        Transaction t(d);
        for (int i = 0; i < 20; ++i)
            Fixture::addCompany(d, QStringLiteral("C%1").arg(i));
        Statement sheet = d.prepare("INSERT INTO POPTQ (MADEBY, TYPE, QUERYNO, DETAILS, MCINO) "
                                    "VALUES (?, 'TQ ', ?, ?, '')");
        Statement recipient = d.prepare("INSERT INTO POPTQACT (TYPE, MADEBY, QUERYNO, LEVEL, "
                                        "NAMEREF, COMMENTS) VALUES ('TQ ', ?, ?, ?, ?, '')");
        const QString details(200, u'x');
        for (int i = 0; i < 4000; ++i) {
            const QString madeby = pad(QStringLiteral("C%1").arg(i % 20), 8);
            const QString number =
                pad(QStringLiteral("%1").arg(i / 20, 5, 10, QLatin1Char('0')), 8);
            sheet.reset();
            sheet.bindAll({madeby, number, details});
            while (sheet.step()) {
            }
            for (int k = 1; k <= 3; ++k) {
                recipient.reset();
                recipient.bindAll({madeby, number, k == 3 ? " " : "A",
                                   pad(QStringLiteral("C%1").arg((i + k * 7) % 20), 8)});
                while (recipient.step()) {
                }
            }
        }
        t.commit();
    }

    // How many rows of each reference field hold the reference.
    QList<qint64> referenceCounts(Database &d, const QString &ref) {
        QList<qint64> counts;
        for (const auto &f : ReferenceChange::referenceFields(d))
            counts << Fixture::countWhere(d, f.table->name, f.field->name, ref);
        return counts;
    }

private slots:
    void init() {
        w = std::make_unique<UiWorkplace>();
        w->makeProjectDatabase(w->dataFolder());
    }
    void cleanup() {
        QVERIFY2(w->ui.allMessagesShown(), qPrintable(w->ui.pendingMessages().join(u'|')));
        w.reset();
    }

    void referenceFieldsComeFromTheSchema() {
        db().exec("CREATE TABLE NOTES (NAMEREF CHAR(8))"); // not a described table
        QStringList names;
        for (const auto &f : ReferenceChange::referenceFields(db()))
            names << f.table->name + "." + f.field->name;
        QCOMPARE(names, QStringList({"POPNM.NAMEREF", "POPTQ.MADEBY", "POPTQACT.MADEBY",
                                     "POPTQACT.NAMEREF", "POPTQREM.NAMEREF", "POPTQREM.MADEBY"}));
    }

    // Every table carries the new reference; the query keys follow; what only begins with the
    // old reference, the caption of the originator field and the reviewer field stay.
    void changeRewritesEveryReferenceField() {
        fillRegister();
        auto screen = openChange("AB", "new");
        QCOMPARE(screen->objectName(), QStringLiteral("MODICOMP"));
        QCOMPARE(screen->windowTitle(), QStringLiteral("Changing Company Reference"));
        QCOMPARE(child<QLineEdit>(screen.get(), "oldNameref")->text(), QStringLiteral("AB"));
        QCOMPARE(child<QLineEdit>(screen.get(), "newNameref")->text(), QStringLiteral("NEW"));
        w->ui.expect("Change Company Ref.", Ui::Answer::Yes, "Confirm");
        w->ui.expect("Sorry, but you must exit Tollivant now and reload", Ui::Answer::Ok, "Sorry");
        QVERIFY(!press(child<QPushButton>(screen.get(), "changeButton")));
        QVERIFY(w->ui.ended);
        QCOMPARE(w->ui.shown.first().defaultAnswer, Ui::Answer::Yes);
        QCOMPARE(w->ui.shown.last().icon, Ui::Icon::Warning);
        QVERIFY(!w->context->projectOpen());

        const QString ab = pad("AB", 8), nw = pad("NEW", 8), abc = pad("ABC", 8),
                      other = pad("OTHER", 8), tq = "TQ ", rfi = "RFI", n1 = "00001   ",
                      n2 = "00002   ";
        const auto act = [](const QString &t, const QString &m, const QString &n, const QString &l,
                            const QString &r) {
            return "ACT " + t + "|" + m + "|" + n + "|" + l + "|" + r;
        };
        QStringList expected = {
            "NM " + abc + "|" + pad("", 8),
            "NM " + nw + "|" + pad("", 8),
            "NM " + other + "|" + ab,
            "NM " + projectOwnRef + "|" + pad("", 8),
            "TQ " + nw + "|" + tq + "|" + n1,
            "TQ " + nw + "|" + tq + "|" + n2,
            "TQ " + nw + "|" + rfi + "|" + n1,
            "TQ " + other + "|" + tq + "|" + n1,
            "TQ " + other + "|" + tq + "|" + n2,
            "TQ " + abc + "|" + tq + "|" + n1,
            act(tq, nw, n1, "A", other),
            act(tq, nw, n1, " ", nw),
            act(tq, nw, n2, "A", other),
            act(rfi, nw, n1, "A", abc),
            act(tq, other, n1, "A", nw),
            act(tq, other, n2, "A", nw),
            act(tq, other, n2, "A", abc),
            act(tq, abc, n1, "A", abc),
            "TYP TQ |" + pad("AB Originator", 30),
            "TYP RFI|" + pad("AB", 30),
        };
        expected.sort();
        QCOMPARE(snapshot(db()), expected);
        QCOMPARE(CompanyLookups::getNameByRef(db(), nw).trimmed(), QStringLiteral("Ab Ltd"));
    }

    void refusals_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank") << ""
                               << "A New Company Ref. Must Be Entered";
        QTest::newRow("only blanks") << "   "
                                     << "A New Company Ref. Must Be Entered";
        QTest::newRow("the old one, typed in lower case")
            << "ab"
            << "New Company Ref. Needs to be Different to the Old One";
        QTest::newRow("taken") << "abc"
                               << "New Company Ref. Already Exists";
        QTest::newRow("the project's own") << "________"
                                           << "New Company Ref. Already Exists";
    }
    void refusals() {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        fillRegister();
        const QStringList before = snapshot(db());
        auto screen = openChange("AB", typed);
        w->ui.expect(message, Ui::Answer::Ok, "Error");
        QVERIFY(press(child<QPushButton>(screen.get(), "changeButton")));
        QVERIFY(screen->isVisible());
        QCOMPARE(snapshot(db()), before);
    }

    void answeringNoChangesNothing() {
        fillRegister();
        const QStringList before = snapshot(db());
        auto screen = openChange("AB", "NEW");
        w->ui.expect("Change Company Ref.", Ui::Answer::No, "Confirm");
        QVERIFY(press(child<QPushButton>(screen.get(), "changeButton")));
        QVERIFY(screen->isVisible());
        QCOMPARE(snapshot(db()), before);
        QTest::keyClick(screen.get(), Qt::Key_Escape);
        QVERIFY(!screen->isVisible());
        QCOMPARE(w->sv.nameref, pad("AB", 8));
    }

    void aCompanyCanBecomeTheProjectRecord() {
        fillRegister();
        Companies::remove(db(), "OTHER");
        db().execute("DELETE FROM POPNM WHERE NAMEREF = ?", {projectOwnRef});
        QCOMPARE(ReferenceChange::change(*w->context, "AB", projectOwnRef), Outcome::Changed);
        QCOMPARE(CompanyLookups::getNameByRef(db(), "").trimmed(), QStringLiteral("Ab Ltd"));
        QCOMPARE(Fixture::countWhere(db(), "POPTQ", "MADEBY", projectOwnRef), 3);
    }

    // Sheets of a deleted company that still carry the new reference under the same key: the
    // change is refused as a whole instead of breaking off half-way.
    void aKeyAlreadyCarryingTheNewReferenceRefusesTheWholeChange() {
        fillRegister();
        Fixture::addSheet(db(), "GONE", "RFI", 1);
        const QStringList before = snapshot(db());
        auto screen = openChange("AB", "GONE");
        w->ui.expect("Change Company Ref.", Ui::Answer::Yes, "Confirm");
        w->ui.expect("New Company Ref. Is Already Used on Query & Response Sheets", Ui::Answer::Ok,
                     "Error");
        QVERIFY(press(child<QPushButton>(screen.get(), "changeButton")));
        QVERIFY(!w->ui.ended);
        QCOMPARE(snapshot(db()), before);
    }

    void aCompanyDeletedMeanwhileIsNotChanged() {
        fillRegister();
        auto screen = openChange("AB", "NEW");
        Companies::remove(db(), "AB");
        const QStringList before = snapshot(db());
        w->ui.expect("Company Ref. Does Not Exist", Ui::Answer::Ok, "Error");
        QVERIFY(press(child<QPushButton>(screen.get(), "changeButton")));
        QCOMPARE(snapshot(db()), before);
    }

    // Another copy of the program has the project open: refused before anything is changed;
    // once it has gone, the change goes through.
    void refusedWhileAnotherCopyHasTheProjectOpen() {
        fillRegister();
        const QStringList before = snapshot(db());
        QProcess other;
        other.start(QStringLiteral(COMPANYHELPER), {"hold", w->sv.datalocation});
        QVERIFY(waitForLine(other, "open"));

        auto screen = openChange("AB", "NEW");
        w->ui.expect("Change Company Ref.", Ui::Answer::Yes, "Confirm");
        w->ui.expect("Cannot Change Company Ref. - the Project is in use by another User",
                     Ui::Answer::Ok, "Problem");
        QVERIFY(press(child<QPushButton>(screen.get(), "changeButton")));
        QCOMPARE(w->ui.shown.last().icon, Ui::Icon::Warning);
        QVERIFY(!w->ui.ended);
        QVERIFY(screen->isVisible());
        QCOMPARE(snapshot(db()), before);

        other.kill();
        QVERIFY(other.waitForFinished());
        w->ui.expect("Change Company Ref.", Ui::Answer::Yes, "Confirm");
        w->ui.expect("Sorry, but you must exit", Ui::Answer::Ok, "Sorry");
        QVERIFY(!press(child<QPushButton>(screen.get(), "changeButton")));
        QCOMPARE(Fixture::countWhere(db(), "POPTQACT", "NAMEREF", "NEW"), 3);
    }

    // The change is killed inside its transaction after some tables have been rewritten and
    // their pages written into the database file: the next opening finds every table as it was.
    void killedHalfWayLeavesEveryTableAsItWas() {
        if (Workplace::testingOnServer())
            QSKIP("checks the journal of a database file");
        fillLargeRegister();
        const QList<qint64> before = referenceCounts(db(), "C0");
        QCOMPARE(before, QList<qint64>({1, 200, 600, 600, 0, 0}));
        w->context->closeProject();
        const QString file = ProjectDatabase::find(w->sv.datalocation);
        const QByteArray hashBefore = fileHash(file);

        QProcess helper;
        helper.start(QStringLiteral(COMPANYHELPER),
                     {"change", w->sv.datalocation, "C0", "NEWREF", "pause"});
        QVERIFY(waitForLine(helper, "paused"));
        QVERIFY(QFile::exists(file + "-journal"));
        QVERIFY2(fileHash(file) != hashBefore, "changed pages should have reached the file");
        helper.kill();
        QVERIFY(helper.waitForFinished());

        QCOMPARE(db().integrityCheck(), QString());
        QCOMPARE(referenceCounts(db(), "C0"), before);
        QCOMPARE(referenceCounts(db(), "NEWREF"), QList<qint64>({0, 0, 0, 0, 0, 0}));
    }

    // Killed at any moment, the change leaves either the old reference everywhere or the new one
    // everywhere. The kills fall at the start, a moment after each rewritten field (the last one
    // while the commit is being written) and at points over the time a whole change takes.
    void killedAtAnyMomentLeavesOneReferenceEverywhere() {
        fillLargeRegister();
        const QList<qint64> counts = referenceCounts(db(), "C0");
        const QList<qint64> none = {0, 0, 0, 0, 0, 0};
        w->context->closeProject();
        struct Kill {
            QByteArray line;
            int percent; // of a whole change's time, after the line
        };
        const QList<Kill> kills = {{"started", 0},  {"field 1", 0},  {"field 3", 0},
                                   {"field 4", 0},  {"field 4", 1},  {"field 4", 3},
                                   {"started", 40}, {"started", 80}, {"started", 120}};
        QString current = "C0", other = "NEWREF";
        qint64 duration = 0;
        QString outcomes;
        for (int run = -1; run < kills.size(); ++run) {
            QProcess helper;
            helper.start(QStringLiteral(COMPANYHELPER),
                         {"change", w->sv.datalocation, current, other});
            QElapsedTimer timer;
            QVERIFY(waitForLine(helper, "started"));
            timer.start();
            if (run >= 0) {
                const Kill &kill = kills.at(run);
                if (kill.line != "started")
                    QVERIFY(waitForLine(helper, kill.line));
                QThread::usleep(ulong(duration * 10 * kill.percent));
                helper.kill();
            }
            QVERIFY(helper.waitForFinished(60000));
            if (run < 0)
                duration = timer.elapsed();
            // The next start: the folder needs no putting right, and the database opens whole.
            QCOMPARE(DataFolderRecovery::putRight(w->sv.datalocation).action,
                     DataFolderRecovery::Action::NothingToDo);
            auto d = ProjectDatabase::open(w->sv.datalocation);
            QCOMPARE(d->integrityCheck(), QString());
            const QList<qint64> atCurrent = referenceCounts(*d, current);
            const QList<qint64> atOther = referenceCounts(*d, other);
            const bool unchanged = atCurrent == counts && atOther == none;
            const bool changed = atCurrent == none && atOther == counts;
            QVERIFY2(unchanged || changed, qPrintable(QStringLiteral("run %1").arg(run)));
            if (run < 0)
                QVERIFY(changed);
            if (changed)
                std::swap(current, other);
            outcomes += changed ? u'N' : u'o';
            d.reset();
            // The journal of a change killed inside its transaction went with the rollback; one
            // whose header was never written may stay (the database never relied on it).
            QVERIFY(!readFile(ProjectDatabase::find(w->sv.datalocation) + "-journal")
                         .startsWith("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7"));
        }
        // For the record: which runs were rolled back (o) and which committed (N).
        qInfo("a change takes %lld ms; runs %s", duration, qPrintable(outcomes));
    }
};

QTEST_MAIN(TestReferenceChange)
#include "tst_referencechange.moc"
