#include <QTest>

class TestRecipients : public QObject {
    Q_OBJECT
};

QTEST_MAIN(TestRecipients)
#include "tst_recipients.moc"
