// MOVEPROJ from Other Utilities: what it asks, what it tells, what it refuses, and (with
// TOLLIVANT_TEST_PG naming a server) a project moved to the server and back through it.

#include "core/projects/projectmove.h"
#include "storage/databasecopy.h"
#include "storage/projectdatabase.h"
#include "storage/tables.h"
#include "ui/exchange/utilitiesscreen.h"
#include "ui/projects/projectmovescreen.h"
#include "uiworkplace.h"
#include "widgetsteps.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {
// A project in a database file whatever the test server, with a few rows.
void makeFileProject(Workplace &w) {
    const QString folder = w.dataFolder();
    auto db = ProjectDatabase::open(folder, true);
    Transaction t(*db);
    for (const TableDef &table : Schema::projectTables())
        Tables::create(*db, table, 103);
    // Gives the references C0 to C4, with the other columns left unset.
    for (int i = 0; i < 5; ++i)
        Tables::insert(*db, Record(Schema::table(QStringLiteral("POPNM")))
                                .set(QStringLiteral("NAMEREF"), QStringLiteral("C%1").arg(i)));
    t.commit();
    w.sv.datalocation = folder;
}

// Works only on the form for a move to the server, since hostField() is null on the other one. The
// port goes through a number: "5433" becomes 5433, while an empty text becomes 0, which the spin
// box fits into its own range.
void fillServer(ProjectMoveScreen &s, const ServerConnection &server) {
    s.hostField()->setText(server.host);
    s.portField()->setValue(server.port.toInt());
    s.databaseField()->setText(server.database);
    s.schemaField()->setText(server.schema);
    // An empty mode is shown as "prefer", which is libpq's own default.
    s.securityField()->setCurrentText(server.sslmode.isEmpty() ? QStringLiteral("prefer")
                                                               : server.sslmode);
    s.userField()->setText(server.user);
}
} // namespace

class TestProjectMoveScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<UiWorkplace> w;
    // Declared after w so that it is destroyed first, as the screen is built on the context that w
    // owns.
    std::unique_ptr<UtilitiesScreen> utilities;

    // Gives null for an unknown object name, and the callers use the result unchecked, so the
    // names must match those set by the screen.
    QPushButton *utilitiesButton(const char *name) {
        return utilities->findChild<QPushButton *>(QString::fromLatin1(name));
    }

private slots:
    // Runs before each test function, so each starts with a fresh workplace. The project has to be
    // in place before the screen is built on its context.
    void init() {
        w = std::make_unique<UiWorkplace>();
        makeFileProject(*w);
        utilities = std::make_unique<UtilitiesScreen>(*w->context);
        QVERIFY(activate(*utilities));
    }
    void cleanup() {
        utilities.reset();
        w.reset();
    }

    // The server form asks where and never for a password; what it lacks, what the server does
    // not answer and a move to where the project already is are refused and change nothing.
    void refusalsLeaveTheProjectWhereItWas() {
        const QString folder = w->sv.datalocation;
        // Lists the folder anew at each call. The question mark stands for exactly one character,
        // so Tollivant.DBX would match and Tollivant.DB would not. The second pattern catches
        // copies set aside by a move, which a refused move must not leave.
        const auto projectFiles = [&] {
            return QDir(folder).entryList(
                {QStringLiteral("Tollivant.DB?"), QStringLiteral("*.moved-*")}, QDir::Files);
        };
        const QStringList before = projectFiles();
        // Counted because the checks below sit in a handler: if the screen never opened they would
        // be skipped without a failure.
        int rounds = 0;
        w->ui.onScreen("MOVEPROJ", [&](QDialog &d) {
            auto &s = static_cast<ProjectMoveScreen &>(d);
            ++rounds;
            // QVERIFY and QCOMPARE leave the enclosing function with a plain return, which a
            // handler that returns an int does not allow. The inner lambda returns nothing, so a
            // failed check ends only the inner part and the handler still gives its result.
            [&] {
                QVERIFY(s.toServer());
                QCOMPARE(s.windowTitle(), QStringLiteral("Move Project to a Server"));
                // The search goes through all levels of children, so the line edits inside spin
                // boxes are covered as well. A field with hidden input would fail here.
                for (QLineEdit *field : s.findChildren<QLineEdit *>())
                    QCOMPARE(field->echoMode(), QLineEdit::Normal);
                // Messages are queued before the click, because they are shown while click() is
                // still running.
                w->ui.expect("Enter the host of the database server");
                s.moveButton()->click();
                s.hostField()->setText(QStringLiteral("127.0.0.1"));
                s.databaseField()->setText(QStringLiteral("registers"));
                // Host and database are now filled in, so the missing schema is the next thing
                // told.
                w->ui.expect("The server is not named fully. It names no schema.");
                s.moveButton()->click();
                // Nothing listens on port 1.
                s.portField()->setValue(1);
                s.schemaField()->setText(QStringLiteral("project_1"));
                // With the form complete, the next click gets past the checks of the fields and
                // fails on the connection itself.
                s.securityField()->setCurrentText(QStringLiteral("disable"));
                w->ui.expect("Cannot Move the Project - Unable to connect to the database "
                             "server",
                             Ui::Answer::Ok, QStringLiteral("Error"));
                s.moveButton()->click();
                // After a failure the form must be ready for another try: no progress left
                // showing, and the button usable again.
                QVERIFY(s.progressLine()->isHidden());
                QVERIFY(s.moveButton()->isEnabled());
            }();
            return 0;
        });
        // Handlers are taken in order: the second is for the move to a file.
        w->ui.onScreen("MOVEPROJ", [&](QDialog &d) {
            auto &s = static_cast<ProjectMoveScreen &>(d);
            [&] {
                QVERIFY(!s.toServer());
                // The form for a move to a file has no server fields at all, and the accessor
                // gives null.
                QVERIFY(!s.hostField());
                w->ui.expect("Cannot Move the Project - it is in a database file already");
                s.moveButton()->click();
            }();
            return 0;
        });
        // The dialog runs to its end within this click, so the checks below see the finished
        // result.
        utilitiesButton("moveToServerButton")->click();
        QCOMPARE(rounds, 1);
        QVERIFY2(w->ui.allMessagesShown(), qPrintable(w->ui.pendingMessages().join(u'|')));
        QVERIFY(!ProjectDatabase::onServer(folder));
        QVERIFY2(projectFiles() == before, qPrintable(projectFiles().join(u',')));

        utilitiesButton("moveToFileButton")->click();
        QVERIFY2(w->ui.allMessagesShown(), qPrintable(w->ui.pendingMessages().join(u'|')));
        QVERIFY2(projectFiles() == before, qPrintable(projectFiles().join(u',')));
    }

    // With view-only rights neither move is offered.
    void viewOnlyOffersNoMove() {
        // The screen from init() was built for another user, so it is replaced by one built after
        // the user is changed.
        utilities.reset();
        w->sv.userid = QStringLiteral("U");
        utilities = std::make_unique<UtilitiesScreen>(*w->context);
        QVERIFY(activate(*utilities));
        QVERIFY(!utilitiesButton("moveToServerButton")->isEnabled());
        QVERIFY(!utilitiesButton("moveToFileButton")->isEnabled());
    }

    // There and back through the screen: each step shown, the result and where the old copy is
    // kept told, every row on the other side.
    void movesToTheServerAndBack() {
        // Kept in a variable because the handler needs the server later to fill the form.
        const std::optional<ServerConnection> server = Workplace::testServer();
        if (!server)
            QSKIP("TOLLIVANT_TEST_PG names no server (scripts/test-postgres.sh sets it)");
        const QString folder = w->sv.datalocation;
        std::vector<DatabaseCopy::TableSum> original;
        {
            auto db = ProjectDatabase::open(folder);
            original = DatabaseCopy::sums(*db);
        }
        QStringList steps;
        // Written for both directions: only the form towards the server has fields to fill, and
        // touching them on the other form would dereference null.
        w->ui.onScreen("MOVEPROJ", [&](QDialog &d) {
            auto &s = static_cast<ProjectMoveScreen &>(d);
            if (s.toServer())
                fillServer(s, *server);
            s.moveButton()->click();
            // The last step stays written under the bar, which is hidden again once done.
            steps << s.progressLine()->text();
            [&] { QVERIFY(s.progressLine()->isHidden()); }();
            // Hands back the result the dialog set itself, so the caller sees the outcome of the
            // move and not a fixed number.
            return s.result();
        });
        w->ui.expect("The Project has been moved to the database server", Ui::Answer::Ok,
                     QStringLiteral("Project Moved"));
        utilitiesButton("moveToServerButton")->click();
        QVERIFY2(w->ui.allMessagesShown(), qPrintable(w->ui.pendingMessages().join(u'|')));
        QVERIFY(ProjectDatabase::onServer(folder));
        // The message must name the old copy set aside, recognised by the mark in its file name.
        QVERIFY(w->ui.shown.last().text.contains(u".moved-"));
        QCOMPARE(DatabaseCopy::difference(original, DatabaseCopy::sums(w->context->project())),
                 QString());
        // Checked between the two moves, while the screen has been opened once and steps holds a
        // single entry.
        QCOMPARE(w->ui.screensOpened.count(QStringLiteral("MOVEPROJ")), 1);
        QCOMPARE(steps, QStringList{QStringLiteral("Switching the data folder...")});

        w->ui.expect("The Project has been moved to the database file", Ui::Answer::Ok,
                     QStringLiteral("Project Moved"));
        utilitiesButton("moveToFileButton")->click();
        QVERIFY2(w->ui.allMessagesShown(), qPrintable(w->ui.pendingMessages().join(u'|')));
        QVERIFY(!ProjectDatabase::onServer(folder));
        // On the way back it is the connection file that is set aside, so the text differs from
        // the first move.
        QVERIFY(w->ui.shown.last().text.contains(u"old connection file is kept as"));
        QCOMPARE(DatabaseCopy::difference(original, DatabaseCopy::sums(w->context->project())),
                 QString());
    }
};

// Real widgets are created, so this needs a full application and not the guiless main.
QTEST_MAIN(TestProjectMoveScreen)
#include "tst_projectmovescreen.moc"
