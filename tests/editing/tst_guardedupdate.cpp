#include "storage/database.h"
#include "storage/tables.h"

#include <QTemporaryDir>
#include <QTest>

using Tables::GuardResult;
using Fields = QMap<QString, QVariant>;

// The write of an edit that must not overwrite unseen work of another user: the row is checked
// and written in one transaction, only the changed fields are written, and a second connection's
// change is seen.
class TestGuardedUpdate : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    std::unique_ptr<Database> other;
    const TableDef &popnm = Schema::table(QStringLiteral("POPNM"));
    const QString where = QStringLiteral("WHERE NAMEREF = ?");
    const QVariantList binds = {QStringLiteral("ACME    ")};

    Record stored() { return *Tables::selectOne(*db, popnm, where, binds); }
    Tables::GuardedUpdate write(const Fields &before, const Fields &after) {
        return Tables::updateIfUnchanged(*db, popnm, where, binds, before, after);
    }

private slots:
    void init() {
        const QString file = dir.filePath(QStringLiteral("guarded.db"));
        QFile::remove(file);
        db = Database::open(file);
        Tables::create(*db, popnm, 102);
        Record r(popnm);
        r.set("NAMEREF", "ACME")
            .set("NAME", "Acme Ltd")
            .set("CONTACT", "Ann")
            .set("TQRETND", qint64(5));
        Tables::insert(*db, r);
        other = Database::open(file);
    }
    void cleanup() {
        other.reset();
        db.reset();
    }

    void writesOnlyTheChangedFields() {
        // A write that names NAME or TQRETND leaves a line, whether or not it changes them.
        db->exec("CREATE TABLE written (field TEXT)");
        db->exec("CREATE TRIGGER nameWritten AFTER UPDATE OF NAME ON POPNM BEGIN "
                 "INSERT INTO written VALUES ('NAME'); END");
        db->exec("CREATE TRIGGER daysWritten AFTER UPDATE OF TQRETND ON POPNM BEGIN "
                 "INSERT INTO written VALUES ('TQRETND'); END");
        // Char fields compare in their stored form: "Acme Ltd" is the padded text read.
        const Fields before{{"NAME", "Acme Ltd"}, {"CONTACT", "Ann"}, {"TQRETND", qint64(5)}};
        Tables::update(*other, popnm, {{"MOBNO", "07700"}}, where, binds);
        const Tables::GuardedUpdate done =
            write(before, {{"NAME", "Acme Ltd"}, {"CONTACT", "Bob"}, {"TQRETND", qint64(5)}});
        QCOMPARE(done.result, GuardResult::Saved);
        QCOMPARE(done.current->trimmed("CONTACT"), QStringLiteral("Bob"));
        QCOMPARE(db->scalar("SELECT count(*) FROM written").toInt(), 0);
        // A field outside `before` that another connection wrote stays.
        QCOMPARE(stored().trimmed("MOBNO"), QStringLiteral("07700"));
        QCOMPARE(stored().trimmed("CONTACT"), QStringLiteral("Bob"));
    }

    void outcomes_data() {
        QTest::addColumn<Fields>("theirs"); // written by the other connection first
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("contact"); // stored afterwards
        QTest::addColumn<QString>("name");
        QTest::newRow("nothing changed") << Fields{} << int(GuardResult::Saved) << "Bob"
                                         << "Acme Ltd";
        QTest::newRow("a field outside the edit")
            << Fields{{"EMAIL", "a@b"}} << int(GuardResult::Saved) << "Bob"
            << "Acme Ltd";
        QTest::newRow("the edited field")
            << Fields{{"CONTACT", "Cyd"}} << int(GuardResult::Changed) << "Cyd"
            << "Acme Ltd";
        QTest::newRow("a shown field not edited")
            << Fields{{"NAME", "Theirs"}} << int(GuardResult::Changed) << "Ann"
            << "Theirs";
        QTest::newRow("the same value as this edit")
            << Fields{{"CONTACT", "Bob"}} << int(GuardResult::Saved) << "Bob"
            << "Acme Ltd";
    }
    void outcomes() {
        QFETCH(Fields, theirs);
        QFETCH(int, result);
        QFETCH(QString, contact);
        QFETCH(QString, name);
        if (!theirs.isEmpty())
            Tables::update(*other, popnm, theirs, where, binds);
        const Tables::GuardedUpdate done =
            write({{"NAME", "Acme Ltd"}, {"CONTACT", "Ann"}}, {{"CONTACT", "Bob"}});
        QCOMPARE(int(done.result), result);
        QVERIFY(!db->inTransaction());
        QCOMPARE(stored().trimmed("CONTACT"), contact);
        QCOMPARE(stored().trimmed("NAME"), name);
        // Changed carries their version, which a "keep mine" then stores over.
        if (done.result == GuardResult::Changed) {
            QCOMPARE(done.current->trimmed("NAME"), name);
            const Fields again = Tables::fieldsOf(*done.current, {"NAME", "CONTACT"});
            QCOMPARE(write(again, {{"CONTACT", "Bob"}}).result, GuardResult::Saved);
            QCOMPARE(stored().trimmed("CONTACT"), QStringLiteral("Bob"));
            QCOMPARE(stored().trimmed("NAME"), name);
        }
    }

    void aDeletedRowIsNotWritten() {
        other->execute("DELETE FROM POPNM");
        const Tables::GuardedUpdate done = write({{"CONTACT", "Ann"}}, {{"CONTACT", "Bob"}});
        QCOMPARE(done.result, GuardResult::Deleted);
        QVERIFY(!done.current);
        QCOMPARE(Tables::count(*db, popnm), qint64(0));
    }

    // Inside a caller's transaction the check and the write are part of it: rolled back with it.
    void insideACallersTransaction() {
        {
            Transaction t(*db);
            QCOMPARE(write({{"CONTACT", "Ann"}}, {{"CONTACT", "Bob"}}).result, GuardResult::Saved);
            QVERIFY(db->inTransaction());
        }
        QCOMPARE(stored().trimmed("CONTACT"), QStringLiteral("Ann"));
    }

    // An older structure without a field: the field reads empty, is compared empty and is not
    // written.
    void aFieldTheStoredTableLacks() {
        other.reset();
        db->exec("ALTER TABLE POPNM DROP COLUMN EMAIL");
        db->forgetColumns();
        const Tables::GuardedUpdate done = write({{"EMAIL", QString()}, {"CONTACT", "Ann"}},
                                                 {{"EMAIL", "x@y"}, {"CONTACT", "Bob"}});
        QCOMPARE(done.result, GuardResult::Saved);
        QCOMPARE(stored().trimmed("CONTACT"), QStringLiteral("Bob"));
    }

    void changedFieldsCompareStoredForms() {
        const Fields original{{"NAME", "Acme"}, {"TQRETND", qint64(5)}, {"TQPREFIX", "AC"}};
        const Fields edited{{"NAME", "Acme    "}, {"TQRETND", qint64(6)}, {"TQPREFIX", "AC"}};
        QCOMPARE(Tables::changedFields(popnm, original, edited), Fields({{"TQRETND", qint64(6)}}));
    }
};

QTEST_GUILESS_MAIN(TestGuardedUpdate)
#include "tst_guardedupdate.moc"
