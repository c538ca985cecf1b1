// The register's list of sheets: every key in the key index's order, found again by key, with
// the dealt-with ticks read in blocks.
#include "core/queries/sheetlistmodel.h"
#include "registerfixture.h"
#include "storage/database.h"

#include <QTest>

namespace {

using SheetKey = QuerySheets::SheetKey;

// The keys as the key index orders them, read straight from the table.
QList<SheetKey> keysInIndexOrder(Database &db) {
    QList<SheetKey> keys;
    Statement st = db.prepare(
        QStringLiteral("SELECT MADEBY, TYPE, QUERYNO FROM POPTQ ORDER BY MADEBY, TYPE, QUERYNO"));
    while (st.step())
        keys.append({st.text(0), st.text(1), st.text(2)});
    return keys;
}

void insertRaw(Database &db, const QString &madeby, const QString &type, const QString &queryno,
               bool dealt = false) {
    db.execute(QStringLiteral("INSERT INTO POPTQ (MADEBY, TYPE, QUERYNO, DEALTWITH) "
                              "VALUES (?, ?, ?, ?)"),
               {madeby, type, queryno, dealt ? 1 : 0});
}

} // namespace

class TestSheetListModel : public QObject {
    Q_OBJECT

private slots:
    void keysFollowTheKeyIndex();
    void ticksAreReadForTheirOwnRows();
};

// Groups of one originator and type of many sizes, written out of order, originators beyond
// ASCII (their UTF-8 bytes order them), and numbers of odd lengths and characters.
void TestSheetListModel::keysFollowTheKeyIndex() {
    RegisterFixture f;
    Database &db = f.db();
    f.addCompany(QStringLiteral("ARCH"), QStringLiteral("AR"));
    const QStringList originators{"ZEBRA   ", "ARCH    ", "ÄRCH    ", "ARCHX   ", "Ω       "};
    const QStringList types{"TQ ", "RFI", "SI "};
    Transaction writing(db);
    int n = 0;
    for (const QString &madeby : originators) {
        for (int t = 0; t < types.size(); ++t) {
            const int count = (n++ * 37) % 90; // 0 to 89 sheets: some groups are empty
            for (int i = count; i > 0; --i)
                insertRaw(db, madeby, types[t],
                          QStringLiteral("%1").arg(i * 13, 5, 10, QChar('0')));
        }
    }
    insertRaw(db, QStringLiteral("ARCH    "), QStringLiteral("TQ "), QStringLiteral("00\n01"));
    insertRaw(db, QStringLiteral("ARCH    "), QStringLiteral("TQ "), QStringLiteral("00\n"));
    insertRaw(db, QStringLiteral("ARCH    "), QStringLiteral("TQ "), QStringLiteral("0099Ü"));
    writing.commit();

    SheetListModel model([&]() -> Database & { return db; });
    model.reload();
    const QList<SheetKey> expected = keysInIndexOrder(db);
    QCOMPARE(model.sheetCount(), int(expected.size()));
    QCOMPARE(model.rowCount(), int(expected.size()));
    for (int row = 0; row < expected.size(); ++row) {
        QCOMPARE(model.keyAt(row), expected[row]);
        QCOMPARE(model.rowOf(expected[row]), row);
        QCOMPARE(model.data(model.index(row, SheetListModel::OriginatorColumn), Qt::DisplayRole),
                 QVariant(expected[row].madeby));
        QCOMPARE(model.data(model.index(row, SheetListModel::TypeColumn), Qt::DisplayRole),
                 QVariant(expected[row].type));
    }
    const int first = model.rowOf({"ARCH    ", "TQ ", "00013"});
    QVERIFY(first >= 0);
    QCOMPARE(model.reference(first), QStringLiteral("AR 00013   "));

    // Keys that are not there: between two numbers, before the first, after the last, in a
    // group without sheets, and an originator that is not there at all.
    for (const SheetKey &missing : QList<SheetKey>{{"ARCH    ", "TQ ", "00014"},
                                                   {"ARCH    ", "RFI", "00000"},
                                                   {"ZEBRA   ", "TQ ", "99999"},
                                                   {"ARCH    ", "AI ", "00013"},
                                                   {"ARC     ", "TQ ", "00013"},
                                                   {"Ω       ", "ZZZ", "00013"}})
        QCOMPARE(model.rowOf(missing), -1);
    QCOMPARE(model.keyAt(-1), SheetKey());
    QCOMPARE(model.keyAt(model.sheetCount()), SheetKey());

    // A sheet another connection adds is listed after refresh().
    QVERIFY(!model.refresh());
    auto other = Database::open(db.path());
    insertRaw(*other, QStringLiteral("BETA    "), QStringLiteral("TQ "), QStringLiteral("00001"));
    QVERIFY(model.refresh());
    QCOMPARE(model.sheetCount(), int(expected.size()) + 1);
    QCOMPARE(model.keyAt(model.rowOf({"BETA    ", "TQ ", "00001"})),
             SheetKey({"BETA    ", "TQ ", "00001"}));
}

// More rows than one block of ticks, over several groups; a sheet deleted by another
// workstation after the list was loaded reads as not dealt with and moves no other tick.
void TestSheetListModel::ticksAreReadForTheirOwnRows() {
    RegisterFixture f;
    Database &db = f.db();
    Transaction writing(db);
    for (const QString &madeby : {QStringLiteral("ARCH    "), QStringLiteral("BETA    ")})
        for (int i = 1; i <= 100; ++i)
            insertRaw(db, madeby, QStringLiteral("TQ "),
                      QStringLiteral("%1").arg(i, 5, 10, QChar('0')), i % 3 == 0);
    writing.commit();

    SheetListModel model([&]() -> Database & { return db; });
    model.reload();
    QCOMPARE(model.sheetCount(), 200);
    auto other = Database::open(db.path());
    other->execute(QStringLiteral("DELETE FROM POPTQ WHERE MADEBY = 'BETA    ' AND QUERYNO = "
                                  "'00009'"));
    for (int row = model.sheetCount() - 1; row >= 0; --row) {
        const SheetKey key = model.keyAt(row);
        const bool gone = key == SheetKey{"BETA    ", "TQ ", "00009"};
        QCOMPARE(model.dealtWith(row), !gone && key.queryno.toInt() % 3 == 0);
    }

    QVERIFY(model.toggleTick(model.rowOf({"ARCH    ", "TQ ", "00001"})));
    QCOMPARE(db.scalar(QStringLiteral("SELECT DEALTWITH FROM POPTQ WHERE MADEBY = 'ARCH    ' "
                                      "AND QUERYNO = '00001'"))
                 .toInt(),
             1);
}

QTEST_GUILESS_MAIN(TestSheetListModel)
#include "tst_sheetlistmodel.moc"
