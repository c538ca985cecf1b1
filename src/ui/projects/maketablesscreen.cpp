/*
 * Runs TableBuilder behind a small screen and turns its outcome into a message and a next step. In
 * automatic mode activated() queues build() once; otherwise doIt() calls it from the button. While
 * the builder works it calls back into Progress, which fills the status boxes and lets the window
 * repaint. The mode is kept in the shared flag sv().doitnow, whose earlier value the constructor
 * saves and doIt() or closeScreen() puts back on leaving. m_state bars closing and a second build
 * while one is running.
 */
#include "ui/projects/maketablesscreen.h"

#include "core/app/appcontext.h"
#include "storage/tablebuilder.h"
#include "ui/framework/buttons.h"
#include "ui/framework/captions.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// Passes the builder's progress to the screen and repaints it now and then while it works.
class MakeTablesScreen::Progress : public TableBuilder::Observer {
public:
    explicit Progress(MakeTablesScreen &screen)
        : m_screen(screen) {
        // Started here because elapsed() on a timer that was never started has no defined value.
        m_sinceRepaint.start();
    }

    void message(const QString &text) override {
        m_screen.setMessage(text);
        repaint();
    }
    // A table number without a box is skipped: statusBox() uses QList::value(), which gives a null
    // pointer for an index out of range.
    void status(int table, const QString &text) override {
        if (QLineEdit *box = m_screen.statusBox(table))
            box->setText(text);
        repaint();
    }
    bool importDefaultNames() override {
        return m_screen.ui().message(
                   {QStringLiteral("Import Default Names"),
                    QStringLiteral("A default list of Name & Addresses has been found.\n\n"
                                   "DO YOU WISH TO IMPORT THEM, OR WORK FROM AN EMPTY LIST"),
                    Ui::Buttons::YesNo, Ui::Icon::Warning, Ui::Answer::Yes}) == Ui::Answer::Yes;
    }
    // Limits repainting during long work to about 25 times a second. A call 10 ms after the last
    // repaint does nothing; message() and status() repaint at once and restart the 40 ms wait.
    void working() override {
        if (m_sinceRepaint.elapsed() >= 40)
            repaint();
    }

private:
    void repaint() {
        // User input stays queued, so no click or key can re-enter the screen while the builder is
        // still on the call stack.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_sinceRepaint.restart();
    }

    MakeTablesScreen &m_screen;
    QElapsedTimer m_sinceRepaint;
};

MakeTablesScreen::MakeTablesScreen(AppContext &context, const QVariantList &args)
    : ScreenBase(context, QStringLiteral("MAKETABL"), tr("Make Tables")) {
    m_previousDoItNow = sv().doitnow;
    sv().doitnow = !args.isEmpty() && args.first().toBool();

    addHeading(tr("Make/Index Tables"));

    auto *grid = new QGridLayout;
    const QStringList &labels = TableBuilder::statusLabels();
    // The boxes are appended in label order, because the table number passed to Progress::status()
    // is used as an index into m_status.
    for (int i = 0; i < labels.size(); ++i) {
        auto *box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("status%1").arg(i));
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(u'0') * 24);
        auto *label = new QLabel(Captions::literal(labels.at(i)), this);
        label->setBuddy(box);
        grid->addWidget(label, i, 0);
        grid->addWidget(box, i, 1);
        m_status << box;
    }
    body()->addLayout(grid);

    m_doIt = makeButton(this, tr("Do It!"), QStringLiteral("doItButton"), AutoDefault::On);
    m_doIt->setDefault(true);
    body()->addWidget(m_doIt);
    connect(m_doIt, &QPushButton::clicked, this, &MakeTablesScreen::doIt);

    closeButton()->setToolTip(tr("Quit"));
    closeButton()->setAccessibleName(tr("Quit"));
    setMessage(tr("Database in: %1").arg(sv().datalocation));

    // Automatic mode offers nothing to press. stopAutomatic() brings the close button back, and a
    // finished build shows the other one as "Continue".
    if (automatic()) {
        m_doIt->hide();
        closeButton()->hide();
    }
    m_doIt->setFocus();
}

bool MakeTablesScreen::automatic() const {
    return sv().doitnow;
}

void MakeTablesScreen::activated() {
    m_doIt->setFocus();
    if (automatic() && !m_started) {
        m_started = true;
        // Once the screen is up, so that the boxes can be seen filling.
        QTimer::singleShot(0, this, [this] {
            try {
                build();
            } catch (const ProgramEnd &) {
                // The program is ending: every screen closes, this one included.
                done(QDialog::Rejected);
            }
        });
    }
}

void MakeTablesScreen::closeScreen() {
    // A close can arrive from the events Progress processes, while the builder still needs this
    // screen.
    if (m_state == State::Building)
        return;
    sv().doitnow = m_previousDoItNow;
    reject();
}

// One button does two jobs: in Waiting it starts the build, in Done it is "Continue" and accepts
// the screen. In Building it does nothing.
void MakeTablesScreen::doIt() {
    if (m_state == State::Done) {
        sv().doitnow = m_previousDoItNow;
        accept();
        return;
    }
    if (m_state == State::Waiting)
        build();
}

void MakeTablesScreen::stopAutomatic() {
    // The build will not start: the user may only leave.
    sv().doitnow = false;
    m_doIt->hide();
    closeButton()->show();
    closeButton()->setFocus();
}

void MakeTablesScreen::reportRepeatedKeys(const RepeatedKeys &keys) {
    const QStringList lines = keys.lines();
    if (lines.isEmpty())
        return;
    // The box stays readable; the report file beside the project has the whole list.
    constexpr qsizetype shown = 12;
    // mid() copes with fewer than 12 lines. With 30 lines the box shows 12 and then "... and 18
    // more"; with exactly 12 no tail is added.
    QString text = QStringLiteral("Some rows repeated a key that must be unique. Every row has "
                                  "been kept, and the index has been rebuilt:\n\n") +
                   lines.mid(0, shown).join(u'\n');
    if (lines.size() > shown)
        text += QStringLiteral("\n... and %1 more").arg(lines.size() - shown);
    if (!keys.reportFile().isEmpty())
        text += QStringLiteral("\n\nThe list is kept in %1").arg(keys.reportFile());
    ui().message({QStringLiteral("Pack and Reindex"), text, Ui::Buttons::Ok, Ui::Icon::Information,
                  Ui::Answer::Ok});
}

void MakeTablesScreen::build() {
    // Taken once at the start, because stopAutomatic() clears the flag before the InUse message
    // below picks its wording by the mode the build began in.
    const bool rebuilding = !automatic();
    if (rebuilding) {
        // Only the builder's own connection may be open while it compacts the file.
        context().closeProject();
    }
    // Set before the builder runs, since Progress processes events and doIt() and closeScreen()
    // look at the state.
    m_state = State::Building;
    m_doIt->setEnabled(false);
    closeButton()->setEnabled(false);

    TableBuilder builder(sv().datalocation, sv().whereami);
    Progress progress(*this);
    TableBuilder::Outcome outcome = TableBuilder::Outcome::Built;
    try {
        outcome = builder.build(progress);
    } catch (...) {
        // Leaving Building lets closeScreen() work again while the exception travels on to the
        // caller.
        m_state = State::Waiting;
        throw;
    }
    m_state = State::Waiting;
    m_doIt->setEnabled(true);
    closeButton()->setEnabled(true);
    reportRepeatedKeys(builder.repeatedKeys());

    switch (outcome) {
    case TableBuilder::Outcome::Built:
        break;
    // A failed automatic build is not tried again: only the close button is left. In manual mode
    // the state is Waiting again, so "Do It!" can be pressed once more.
    case TableBuilder::Outcome::LockExists:
        if (automatic())
            stopAutomatic();
        ui().message({QStringLiteral("Error"), QStringLiteral("Unable to Lock System"),
                      Ui::Buttons::Ok, Ui::Icon::None, Ui::Answer::Ok});
        return;
    case TableBuilder::Outcome::LockFailed:
        ui().message({QStringLiteral("Error"), QStringLiteral("Unable to Lock System"),
                      Ui::Buttons::Ok, Ui::Icon::None, Ui::Answer::Ok});
        ui().endProgram();
        return;
    case TableBuilder::Outcome::FolderNotWritable:
        // As for a lock file that cannot be made, with the folder named.
        ui().message({QStringLiteral("Error"),
                      context().refusalText(AppContext::Refusal::FolderNotWritable,
                                            QStringLiteral("Unable to Lock System")),
                      Ui::Buttons::Ok, Ui::Icon::None, Ui::Answer::Ok});
        ui().endProgram();
        return;
    case TableBuilder::Outcome::InUse:
        if (automatic())
            stopAutomatic();
        ui().message({QStringLiteral("Problem"),
                      rebuilding ? QStringLiteral("Cannot Pack and Reindex - the Project is in use "
                                                  "by another User\n\nNothing has been changed.")
                                 : QStringLiteral("Cannot Create the Database - the Project is in "
                                                  "use by another User"),
                      Ui::Buttons::Ok, Ui::Icon::Warning, Ui::Answer::Ok});
        return;
    case TableBuilder::Outcome::Damaged:
        if (automatic())
            stopAutomatic();
        ui().message({QStringLiteral("Problem"),
                      QStringLiteral("The Database in %1 is damaged and cannot be rebuilt:\n%2\n\n"
                                     "The tables not rebuilt are unchanged. Restore the project "
                                     "from a back-up.")
                          .arg(sv().datalocation, builder.problem()),
                      Ui::Buttons::Ok, Ui::Icon::Warning, Ui::Answer::Ok});
        return;
    }

    if (rebuilding) {
        ui().message({QStringLiteral("Quit"),
                      QStringLiteral("Sorry - You Now Have To Exit and ReLoad %1 System")
                          .arg(sv().systemname),
                      Ui::Buttons::Ok, Ui::Icon::None, Ui::Answer::Ok});
        ui().endProgram();
    }
    // Automatic mode ends; "Continue" closes the screen and the main loop goes on.
    sv().doitnow = false;
    m_state = State::Done;
    m_doIt->setText(tr("Continue"));
    m_doIt->show();
    m_doIt->setFocus();
    // Presses "Continue" for the user. Done must be set first, or doIt() would see Waiting and
    // build again; the button must be enabled, since click() ignores a disabled one. doIt() then
    // restores the saved flag and accepts.
    m_doIt->click();
}
