#include <QTest>

class TestQuerySheets : public QObject {
    Q_OBJECT
};

QTEST_MAIN(TestQuerySheets)
#include "tst_querysheets.moc"
