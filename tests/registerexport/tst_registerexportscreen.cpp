/*
 * Clicks the export button of a register report screen and checks which files land in a temporary
 * folder and what they hold. Each test gets a new fixture and folder from init(), queues the
 * chooser's path and any expected message on the scripted UI, and then clicks, because the dialogs
 * come up while the click is handled. The checks follow directly after the click. cleanup()
 * finally asks the scripted UI whether the expected messages were really shown.
 */
#include "exportfixture.h"
#include "testfiles.h"
#include "uiworkplace.h"
#include "xlsxpeek.h"

#include "ui/reports/registerreportscreen.h"

#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using RegisterSelection::ReportColumns;

class TestRegisterExportScreen : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void exportWritesTheChosenFile_data();
    void exportWritesTheChosenFile();
    void cancelledChooserWritesNothing();
    void refusedTargetIsShown();
    void escapeStopsTheExport();

private:
    ScriptedUi &ui() { return m_f->w->ui; }
    // Hidden files are listed too, so a temporary file with a leading dot left by an export would
    // fail the comparisons. Subfolders are not listed.
    QStringList filesOut() const {
        return QDir(m_out->path())
            .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    std::unique_ptr<RegisterFixture> m_f;
    std::unique_ptr<QTemporaryDir> m_out;
};

void TestRegisterExportScreen::init() {
    m_f = std::make_unique<RegisterFixture>(std::make_unique<UiWorkplace>());
    ExportFixture::fill(*m_f);
    m_out = std::make_unique<QTemporaryDir>();
}

// The message check has to come before the resets, because ui() reaches through m_f. If it fails,
// QVERIFY2 returns at once and the next init() replaces both objects.
void TestRegisterExportScreen::cleanup() {
    QVERIFY2(ui().allMessagesShown(), qPrintable(ui().pendingMessages().join(u'|')));
    m_f.reset();
    m_out.reset();
}

void TestRegisterExportScreen::exportWritesTheChosenFile_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("a workbook") << "register.xlsx"
                                << "register.xlsx";
    QTest::newRow("a CSV file") << "register.CSV"
                                << "register.CSV";
    // The one row where the two columns differ: the export has to add the type itself, "register"
    // becoming "register.xlsx".
    QTest::newRow("a name without a type is a workbook") << "register"
                                                         << "register.xlsx";
}

void TestRegisterExportScreen::exportWritesTheChosenFile() {
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    RegisterReportScreen screen(*m_f->w->context, {QString(), "TQ "});
    screen.show();
    QCOMPARE(screen.exportButton()->text(), QStringLiteral("Export to Excel..."));
    // The external cost layout sends no values out.
    screen.columnsButton(ReportColumns::ExternalCost)->click();
    // Built from the written name, not the chosen one, so the message must name the file with its
    // completed type.
    const QString path = m_out->filePath(written);
    ui().chooseNext(m_out->filePath(chosen));
    ui().expect(QStringLiteral("3 sheets exported to ") + QDir::toNativeSeparators(path),
                Ui::Answer::Ok, QStringLiteral("Export to Excel"));
    QTest::mouseClick(screen.exportButton(), Qt::LeftButton);

    QCOMPARE(filesOut(), QStringList{written});
    QCOMPARE(screen.messageLine()->text(), QString());
    QStringList headers;
    if (written.endsWith(QStringLiteral(".xlsx"))) {
        const XlsxPeek book(path);
        QVERIFY(book.isOpen());
        const auto cells = book.cells(1);
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            // Keeps the first row of columns A to Z: "B1" passes, while "B11" has three characters
            // and "B2" ends in another digit.
            if (it.key().endsWith(u'1') && it.key().size() == 2)
                headers << it->value;
        }
    } else {
        const QByteArray bytes = readFile(path);
        // The CSV file must open with the three bytes of the UTF-8 byte order mark. They are cut
        // off before decoding, or they would stick to the first heading.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        headers = QString::fromUtf8(bytes.mid(3)).section(QStringLiteral("\r\n"), 0, 0).split(u',');
    }
    QVERIFY2(headers.contains(QStringLiteral("Estimated Cost")), qPrintable(headers.join(u'|')));
    QVERIFY2(!headers.contains(QStringLiteral("Estimated Value")), qPrintable(headers.join(u'|')));
}

void TestRegisterExportScreen::cancelledChooserWritesNothing() {
    RegisterReportScreen screen(*m_f->w->context, {QString(), "TQ "});
    screen.show();
    // No answer queued: the chooser is cancelled; no message follows.
    QTest::mouseClick(screen.exportButton(), Qt::LeftButton);
    QVERIFY(ui().shown.isEmpty());
    QVERIFY(filesOut().isEmpty());
    QVERIFY(screen.isVisible());
}

void TestRegisterExportScreen::refusedTargetIsShown() {
    RegisterReportScreen screen(*m_f->w->context, {QString(), "TQ "});
    screen.show();
    // The folder "gone" is not created in the new temporary folder, so the target cannot be opened
    // for writing.
    ui().chooseNext(m_out->filePath(QStringLiteral("gone/register.xlsx")));
    ui().expect(QStringLiteral("does not exist"), Ui::Answer::Ok, QStringLiteral("Error"));
    QTest::mouseClick(screen.exportButton(), Qt::LeftButton);
    QVERIFY(filesOut().isEmpty());
}

void TestRegisterExportScreen::escapeStopsTheExport() {
    const QString path = m_out->filePath(QStringLiteral("register.xlsx"));
    QVERIFY(writeFile(path, "the earlier export"));
    RegisterReportScreen screen(*m_f->w->context, {QString(), "TQ "});
    screen.show();
    screen.setKeyInterval(0);
    // The observer runs inside the export, during the click. The key is posted, not sent, so it
    // waits in the queue until the export lets events through; the queue owns and deletes the
    // event.
    screen.setWalkObserver([&](int walked) {
        if (walked == 2) {
            QCoreApplication::postEvent(
                screen.exportButton(),
                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        }
    });
    ui().chooseNext(path);
    QTest::mouseClick(screen.exportButton(), Qt::LeftButton);
    // Stopped without a message, the screen open, the earlier file as it was.
    QVERIFY(ui().shown.isEmpty());
    QVERIFY(screen.isVisible());
    // Comparing the contents shows that the stopped export neither emptied nor replaced the
    // existing file; the list after it shows that no partial file stayed beside it.
    QCOMPARE(readFile(path), QByteArray("the earlier export"));
    QCOMPARE(filesOut(), QStringList{"register.xlsx"});
    QCOMPARE(screen.messageLine()->text(), QString());
}

QTEST_MAIN(TestRegisterExportScreen)
#include "tst_registerexportscreen.moc"
