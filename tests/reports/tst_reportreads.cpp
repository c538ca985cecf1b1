// A report reads the project database inside one read transaction: it sees one state of the
// register while another connection writes, and leaves a caller's own transaction alone.
#include "reports/reportjob.h"
#include "storage/database.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A layout that only runs `read` on the database it is given.
class ReadingLayout : public ReportLayout {
public:
    explicit ReadingLayout(std::function<void(Database &)> read)
        : m_read(std::move(read)) {}
    QString name() const override { return QStringLiteral("READING"); }
    ReportDocument build(const ReportContext &context) const override {
        m_read(*context.database);
        return ReportDocument(context.pageSetup);
    }

private:
    std::function<void(Database &)> m_read;
};

qint64 rows(Database &db) {
    return db.scalar(QStringLiteral("SELECT count(*) FROM SHEETS")).toLongLong();
}

void paginateWith(Database &db, std::function<void(Database &)> read) {
    ReportContext context;
    context.database = &db;
    ReportJob(std::make_shared<ReadingLayout>(std::move(read)), context).paginate();
}

} // namespace

class TestReportReads : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("reads.db"));
        QFile::remove(m_path);
        m_db = Database::open(m_path);
        m_db->exec(QStringLiteral("CREATE TABLE SHEETS (REF TEXT)"));
        m_db->execute(QStringLiteral("INSERT INTO SHEETS VALUES ('A')"));
    }
    void cleanup() { m_db.reset(); }

    // A second connection inserts and commits while the report reads: its commit waits until
    // the report is done, and both of the report's reads see the row count of before.
    void reportSeesOneStateWhileAnotherConnectionWrites() {
        std::promise<void> go, inserted, committed;
        std::exception_ptr writerFailure;
        std::thread writer([&, wait = go.get_future()] {
            try {
                auto other = Database::open(m_path, Database::Mode::ReadWrite);
                wait.wait();
                Transaction t(*other);
                other->execute(QStringLiteral("INSERT INTO SHEETS VALUES ('B')"));
                inserted.set_value();
                t.commit();
                committed.set_value();
            } catch (...) {
                writerFailure = std::current_exception();
            }
        });
        bool started = false;
        const auto finishWriter = [&] {
            if (!started)
                go.set_value();
            started = true;
            if (writer.joinable())
                writer.join();
        };
        const auto joinOnFailure = qScopeGuard(finishWriter);

        qint64 before = -1, after = -1;
        bool insertSeen = false, commitSeenDuringReport = false;
        std::future<void> insertedLater = inserted.get_future();
        std::future<void> committedLater = committed.get_future();
        paginateWith(*m_db, [&](Database &db) {
            before = rows(db);
            go.set_value();
            started = true;
            insertSeen = insertedLater.wait_for(10s) == std::future_status::ready;
            // Time enough for a commit that nothing holds back.
            commitSeenDuringReport = committedLater.wait_for(500ms) == std::future_status::ready;
            after = rows(db);
        });
        finishWriter();

        QVERIFY(!writerFailure);
        QVERIFY(insertSeen);
        QVERIFY(!commitSeenDuringReport);
        QCOMPARE(before, 1);
        QCOMPARE(after, 1);
        QCOMPARE(rows(*m_db), 2);
        QVERIFY(!m_db->inTransaction());
    }

    // Inside the caller's transaction the report reads the caller's uncommitted rows, and the
    // transaction is still open afterwards: rolling it back takes the row away again.
    void callersOwnTransactionIsLeftAlone() {
        qint64 seen = -1;
        {
            Transaction t(*m_db);
            m_db->execute(QStringLiteral("INSERT INTO SHEETS VALUES ('B')"));
            paginateWith(*m_db, [&](Database &db) { seen = rows(db); });
            QVERIFY(m_db->inTransaction());
        }
        QCOMPARE(seen, 2);
        QCOMPARE(rows(*m_db), 1);
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<Database> m_db;
};

QTEST_MAIN(TestReportReads)
#include "tst_reportreads.moc"
