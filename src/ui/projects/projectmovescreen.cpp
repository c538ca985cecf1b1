/*
 * Moves a project between its database file and a PostgreSQL schema, with one screen serving both
 * directions. The first argument fixes the direction, and only the move to a server builds entry
 * fields. Pressing the button turns those fields into a ServerConnection, locks the buttons and
 * runs ProjectMove inside the click handler. ProjectMove reports its steps through a callback that
 * repaints the progress line. The screen closes after a completed move and stays open after a
 * refusal, so the user can correct the entries and try again.
 */
#include "ui/projects/projectmovescreen.h"

#include "core/app/appcontext.h"
#include "core/projects/projectmove.h"
#include "storage/serverconnection.h"
#include "ui/framework/buttons.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

namespace {
// The port PostgreSQL listens on by default; the form starts with it.
constexpr int standardPort = 5432;

QLabel *wrappedLabel(QWidget *parent, const char *name, const QString &text) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    return label;
}
} // namespace

// Only the exact text "file" selects the move to a file; any other argument, or none, means a
// server. The test is written twice because the base class needs its title before m_toServer is
// initialised.
ProjectMoveScreen::ProjectMoveScreen(AppContext &context, const QVariantList &args)
    : ScreenBase(context, QStringLiteral("MOVEPROJ"),
                 args.value(0).toString() == u"file" ? QStringLiteral("Move Project to a File")
                                                     : QStringLiteral("Move Project to a Server"))
    , m_toServer(args.value(0).toString() != u"file") {
    addHeading(windowTitle());
    if (m_toServer) {
        body()->addWidget(wrappedLabel(
            this, "explanation",
            tr("Every table of the project is copied to a schema of a PostgreSQL server in one "
               "step and checked (the rows and a checksum of each table) before the data folder "
               "is switched to the server. The database file is kept aside until you remove "
               "it.\n\nNo password is asked here: the password file (~/.pgpass) or the "
               "service file gives it, or the program asks for it when the server needs it and "
               "keeps it for this run only.")));
        buildServerForm();
    } else {
        body()->addWidget(wrappedLabel(
            this, "explanation",
            tr("Every table of the project is copied from the database server into a database "
               "file in the data folder in one step and checked (the rows and a checksum of "
               "each table) before the data folder is switched to the file. The schema on the "
               "server is left as it was until you remove it.")));
    }

    m_progressLine = wrappedLabel(this, "progressLine", QString());
    m_progressLine->setAccessibleName(tr("Progress"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_progress->setAccessibleName(tr("Progress of the move"));
    // A range of 0 to 0 makes Qt show a busy indicator without a percentage. The callback delivers
    // step names only, so there is no share of the work to display.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    body()->addWidget(m_progressLine);
    body()->addWidget(m_progress);
    m_progressLine->hide();
    m_progress->hide();

    auto *row = new QHBoxLayout;
    row->addStretch();
    m_move = makeButton(this, tr("&Move"), QStringLiteral("moveButton"), AutoDefault::On);
    row->addWidget(m_move);
    body()->addLayout(row);
    connect(m_move, &QPushButton::clicked, this, [this] { move(); });
    keepRoomFor({m_progressLine, m_progress});
}

// Called only for a move to a server. In the other direction the field pointers stay null, so code
// that reads them must check m_toServer first.
void ProjectMoveScreen::buildServerForm() {
    auto *form = new QFormLayout;
    m_host = new QLineEdit(this);
    m_host->setObjectName(QStringLiteral("hostField"));
    m_host->setPlaceholderText(QStringLiteral("db.example.com"));
    form->addRow(tr("&Host (name or address of the server)"), m_host);
    m_port = new QSpinBox(this);
    m_port->setObjectName(QStringLiteral("portField"));
    m_port->setRange(1, 65535);
    m_port->setValue(standardPort);
    form->addRow(tr("&Port"), m_port);
    m_database = new QLineEdit(this);
    m_database->setObjectName(QStringLiteral("databaseField"));
    form->addRow(tr("&Database"), m_database);
    m_schema = new QLineEdit(this);
    m_schema->setObjectName(QStringLiteral("schemaField"));
    // PostgreSQL names hold at most 63 bytes in a standard build; the field takes no more than 63
    // characters.
    m_schema->setMaxLength(63);
    form->addRow(tr("&Schema of the project (one project each)"), m_schema);
    m_security = new QComboBox(this);
    m_security->setObjectName(QStringLiteral("securityField"));
    // These are libpq's own sslmode words and go into the connection text unchanged, so they must
    // not be translated. The first one added is the one selected at the start, so reordering the
    // list changes the default.
    for (const char *mode : {"prefer", "require", "verify-ca", "verify-full", "disable"})
        m_security->addItem(QString::fromLatin1(mode));
    form->addRow(tr("Securi&ty of the connection (sslmode)"), m_security);
    m_user = new QLineEdit(this);
    m_user->setObjectName(QStringLiteral("userField"));
    form->addRow(tr("&User name (empty: your login name)"), m_user);
    body()->addLayout(form);
}

// Writes the fields as name=value lines and lets ServerConnection::parse judge them. Host " db1 ",
// port 5432 and schema "p1", with the rest untouched, give the lines host=db1, port=5432,
// schema=p1 and sslmode=prefer. The argument is overwritten before the problem is looked at, so
// callers may use it only when the result is true.
bool ProjectMoveScreen::typedServer(ServerConnection &server) {
    // A blank field leaves out its whole line, so the parser sees it as not given instead of as an
    // empty value.
    const auto pair = [](const char *name, const QString &value) {
        return value.trimmed().isEmpty() ? QString()
                                         : QString::fromLatin1(name) + QLatin1Char('=') +
                                               value.trimmed() + QLatin1Char('\n');
    };
    // The host is checked here so that the message can be specific and the cursor can go to the
    // field; problems with the other entries are reported in the parser's words.
    if (m_host->text().trimmed().isEmpty()) {
        ui().error(tr("Enter the host of the database server"));
        m_host->setFocus();
        return false;
    }
    const QString text = pair("host", m_host->text()) +
                         pair("port", QString::number(m_port->value())) +
                         pair("database", m_database->text()) + pair("schema", m_schema->text()) +
                         pair("sslmode", m_security->currentText()) + pair("user", m_user->text());
    QString problem;
    server = ServerConnection::parse(text, &problem);
    if (!problem.isEmpty()) {
        ui().error(tr("The server is not named fully. %1").arg(problem));
        return false;
    }
    return true;
}

// Must run on the GUI thread, as it changes a widget and processes events. Timers and other events
// that are not user input can still be handled during this call, in the middle of the move.
void ProjectMoveScreen::showStep(const QString &step) {
    m_progressLine->setText(step + QStringLiteral("..."));
    // The step's text is painted before the work goes on; nothing the user does is taken.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ProjectMoveScreen::move() {
    ServerConnection server;
    if (m_toServer && !typedServer(server))
        return;
    // Events are processed while the move runs, so the buttons that could start a second move or
    // close the screen are disabled until it returns.
    const QList<QWidget *> controls = {m_move, closeButton()};
    for (QWidget *w : controls)
        w->setEnabled(false);
    m_progressLine->show();
    m_progress->show();
    const auto progress = [this](const QString &step) { showStep(step); };
    // Shown before ProjectMove is called, so the user sees a first step even if some time passes
    // before the callback runs.
    showStep(tr("Taking the project to itself"));
    const ProjectMove::Result result = m_toServer
                                           ? ProjectMove::toServer(context(), server, progress)
                                           : ProjectMove::toFile(context(), progress);
    // The screen is restored before the outcome is examined, so success and refusal leave it in
    // the same state.
    m_progress->hide();
    m_progressLine->hide();
    for (QWidget *w : controls)
        w->setEnabled(true);
    if (result.outcome != ProjectMove::Outcome::Moved) {
        ui().error(result.message);
        return;
    }
    ui().inform(QStringLiteral("Project Moved"), result.message, Ui::Icon::Information);
    accept();
}
