// The "Word Templates" buttons of the query type screen: shown for projects that use
// templates, marked with " *" and bold while the current type's template exists, and making
// or opening the template.

#include "core/documents/querydocumentflow.h"
#include "core/querytypes/querytypes.h"
#include "core/querytypes/typedefaults.h"
#include "rtf/rtfdocument.h"
#include "ui/querytypes/querytypesscreen.h"
#include "ui/widgets/recordgrid.h"
#include "uiworkplace.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {
// A file that cannot be opened reads as empty bytes, so a missing template shows up as a failed
// comparison in the tests.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the parent folder first, so a test can write into Templates before that folder exists. If
// mkpath fails, the open fails after it, and a short write gives false too.
bool writeAll(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The caption and whether it is bold.
QString shown(QPushButton *button) {
    // Text and weight are joined so that one comparison checks both, as in "Query Template *
    // [bold]".
    return button->text() + (button->font().bold() ? QStringLiteral(" [bold]") : QString());
}
} // namespace

class TestTemplateButtons : public QObject {
    Q_OBJECT

private:
    // Built anew by init for each test, so files, types and recorded messages do not pass from one
    // test to the next.
    std::unique_ptr<UiWorkplace> w;
    Database &db() { return w->context->project(); }
    // The folder name is appended without a separator, so datalocation has to end with one.
    QString templates() { return w->sv.datalocation + QStringLiteral("Templates/"); }

    // The screen is built here, so a test has to set usetqtemplates before it calls this. The
    // handler is registered before runScreen because the checks run while the screen is up. A
    // failing QVERIFY inside drive leaves just that function; the test method goes on after
    // runTypes, with the failure recorded.
    void runTypes(const std::function<void(QueryTypesScreen &)> &drive) {
        QueryTypesScreen screen(*w->context);
        w->ui.onScreen(QStringLiteral("TQTYPES"), [&](QDialog &d) {
            // hasFocus() is true only in an active window, so the focus check in
            // buttonsMakeAndOpenTheTemplate needs the dialog activated first.
            d.activateWindow();
            if (QTest::qWaitForWindowActive(&d))
                drive(screen);
            else
                QTest::qFail("screen not active", __FILE__, __LINE__);
            return 0;
        });
        w->ui.runScreen(&screen);
    }

    // Gives null when no button has that object name, which is how hiddenWithoutTemplates tells
    // that the buttons were not made.
    static QPushButton *button(QObject *screen, const char *name) {
        return screen->findChild<QPushButton *>(QString::fromLatin1(name));
    }

private slots:
    // The two types give the list its rows: SI is row 0 and current at the start, TQ is row 1.
    void init() {
        w = std::make_unique<UiWorkplace>();
        w->makeProjectDatabase(w->dataFolder());
        for (const char *code : {"SI", "TQ"})
            QueryTypes::add(db(), QueryTypes::newType(QString::fromLatin1(code), QString()));
    }

    void cleanup() {
        // An expected message that did not appear fails the test here. The check reads w, so it
        // comes before the reset.
        QVERIFY2(w->ui.allMessagesShown(), qPrintable(w->ui.pendingMessages().join(u'|')));
        w.reset();
    }

    void hiddenWithoutTemplates() {
        w->sv.usetqtemplates = false;
        runTypes([&](QueryTypesScreen &screen) {
            // findChild also finds hidden widgets, so these checks ask for more than invisibility:
            // the buttons and their box must not exist.
            QVERIFY(!button(&screen, "queryTemplate"));
            QVERIFY(!button(&screen, "instructionTemplate"));
            QVERIFY(!screen.findChild<QGroupBox *>(QStringLiteral("wordTemplatesBox")));
        });
    }

    // The files are matched without regard to case and follow the current row.
    void captionsFollowTheCurrentType() {
        w->sv.usetqtemplates = true;
        // Each type gets one of its two templates, one name in capitals and one in small letters,
        // so on either row one caption is marked and the other is plain.
        QVERIFY(writeAll(templates() + QStringLiteral("SI (INSTRUCTION).DOC"), "{\\rtf1 x}"));
        QVERIFY(writeAll(templates() + QStringLiteral("tq (query).doc"), "{\\rtf1 x}"));
        runTypes([&](QueryTypesScreen &screen) {
            QPushButton *query = button(&screen, "queryTemplate");
            QPushButton *instruction = button(&screen, "instructionTemplate");
            QVERIFY(query && instruction);
            QVERIFY(query->isVisible());
            QCOMPARE(screen.findChild<QGroupBox *>(QStringLiteral("wordTemplatesBox"))->title(),
                     QStringLiteral("Word Templates"));
            // The screen gives the code padded with a space to three characters, though the type
            // was added as "SI".
            QCOMPARE(screen.currentCode(), QStringLiteral("SI "));
            QCOMPARE(shown(query), QStringLiteral("Query Template"));
            QCOMPARE(shown(instruction), QStringLiteral("Instruction Template * [bold]"));
            screen.list()->setCurrentRow(1);
            QCOMPARE(shown(query), QStringLiteral("Query Template * [bold]"));
            QCOMPARE(shown(instruction), QStringLiteral("Instruction Template"));
            // Going back to row 0 shows that the mark is also taken away again, not just added.
            screen.list()->setCurrentRow(0);
            QCOMPARE(shown(query), QStringLiteral("Query Template"));
        });
    }

    void buttonsMakeAndOpenTheTemplate() {
        w->sv.usetqtemplates = true;
        runTypes([&](QueryTypesScreen &screen) {
            screen.list()->setCurrentRow(1);
            QPushButton *query = button(&screen, "queryTemplate");
            QPushButton *instruction = button(&screen, "instructionTemplate");
            QVERIFY(press(instruction));
            // The file name uses the code without its padding: "TQ " gives "TQ (INSTRUCTION).DOC".
            const QString built = templates() + QStringLiteral("TQ (INSTRUCTION).DOC");
            QVERIFY(RtfDocument(readAll(built)).isValid());
            // Making a template also opens it, so one press leaves one entry in the list.
            QCOMPARE(w->ui.openedWithDesktop, QStringList{built});
            QCOMPARE(shown(instruction), QStringLiteral("Instruction Template * [bold]"));
            QCOMPARE(shown(query), QStringLiteral("Query Template"));
            // Making the template must not move the current row, and the focus goes back from the
            // button to the list.
            QCOMPARE(screen.currentCode(), QStringLiteral("TQ "));
            QVERIFY(screen.list()->view()->hasFocus());

            // An existing template is opened as it is.
            QVERIFY(writeAll(built, "{\\rtf1 edited by the user}"));
            QVERIFY(press(instruction));
            // The bytes written above differ from a freshly built template, so a rebuild on the
            // second press would show here.
            QCOMPARE(readAll(built), QByteArray("{\\rtf1 edited by the user}"));
            QCOMPARE(w->ui.openedWithDesktop, (QStringList{built, built}));
            QCOMPARE(QDir(templates()).entryList(QDir::Files),
                     QStringList{QStringLiteral("TQ (INSTRUCTION).DOC")});
        });
    }

    void failureIsShownAndTheCaptionStays() {
        w->sv.usetqtemplates = true;
        // A plain file in the place of the Templates folder keeps that folder from being made, so
        // the template cannot be created.
        QVERIFY(writeAll(w->sv.datalocation + QStringLiteral("Templates"), "not a folder"));
        // Has to be set before the press. The code is "SI " because row 0 is current when the
        // screen opens.
        w->ui.expect(QStringLiteral("Failed to create QUERY Template for [SI ]"), Ui::Answer::Ok,
                     QStringLiteral("Problem"));
        runTypes([&](QueryTypesScreen &screen) {
            QPushButton *query = button(&screen, "queryTemplate");
            QVERIFY(press(query));
            QCOMPARE(shown(query), QStringLiteral("Query Template"));
            QVERIFY(w->ui.openedWithDesktop.isEmpty());
        });
    }

    void disabledWithoutTypes() {
        w->sv.usetqtemplates = true;
        // Removes both types that init added, leaving the list empty. The buttons are then still
        // there but disabled, unlike with the option off, when they do not exist.
        QueryTypes::remove(db(), QStringLiteral("SI"));
        QueryTypes::remove(db(), QStringLiteral("TQ"));
        runTypes([&](QueryTypesScreen &screen) {
            QVERIFY(!button(&screen, "queryTemplate")->isEnabled());
            QVERIFY(!button(&screen, "instructionTemplate")->isEnabled());
        });
    }
};

QTEST_MAIN(TestTemplateButtons)
#include "tst_templatebuttons.moc"
