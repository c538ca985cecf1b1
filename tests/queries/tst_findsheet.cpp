#include <QTest>

class TestFindSheet : public QObject {
    Q_OBJECT
};

QTEST_MAIN(TestFindSheet)
#include "tst_findsheet.moc"
