/*
 * Compares the version stored in the project database with the program's own and lets the user
 * bring an older database up to date. activated() runs the comparison, which ends in one of three
 * ways: the dialog closes, the session is limited to viewing, or the update button appears. That
 * button starts upgrade(), which asks for the build lock, runs the upgrade while its report lines
 * are added to the text box, and then releases the lock and offers "Done". m_state follows these
 * stages, and m_content holds the whole text shown so far.
 */
#include "ui/projects/structureupgradescreen.h"

#include "core/app/appcontext.h"
#include "storage/buildlock.h"
#include "storage/structurecheck.h"
#include "storage/structureupgrade.h"
#include "ui/framework/buttons.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

StructureUpgradeScreen::StructureUpgradeScreen(AppContext &context)
    : ScreenBase(context, QStringLiteral("STRUCTUR"), tr("Updating Database Structure")) {
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("textBox"));
    m_text->setReadOnly(true);
    // The report of the check has no caption of its own: it is read under the screen's.
    m_text->setAccessibleName(windowTitle());
    m_text->setMinimumSize(420, 160);
    body()->addWidget(m_text, 1);

    auto *buttons = new QHBoxLayout;
    m_update = makeButton(this, tr("Update Structure Now"), QStringLiteral("updateButton"));
    m_done = makeButton(this, tr("Done"), QStringLiteral("doneButton"));
    m_exit = makeButton(this, tr("Exit System"), QStringLiteral("exitButton"));
    buttons->addWidget(m_update);
    buttons->addWidget(m_done);
    buttons->addStretch(1);
    buttons->addWidget(m_exit);
    body()->addLayout(buttons);
    // Both stay hidden until an outcome calls for one of them: check() shows either the update
    // button or "Done", and upgrade() swaps the first for the second.
    m_update->hide();
    m_done->hide();

    connect(m_update, &QPushButton::clicked, this, &StructureUpgradeScreen::upgrade);
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_exit, &QPushButton::clicked, this, [this] { ui().endProgram(); });

    // Only its own buttons leave the screen.
    closeButton()->hide();
    setEscapeButton(nullptr);
}

void StructureUpgradeScreen::activated() {
    // The comparison is made once per screen. Another run on a later activation could replace the
    // text and state that the first run or an upgrade left behind.
    if (!m_checked) {
        m_checked = true;
        check();
    }
}

void StructureUpgradeScreen::setText(const QString &text) {
    m_content = text;
    m_text->setPlainText(m_content);
}

// Refills the box with the full text plus one line, so box and m_content stay equal. Nothing
// clears the text before an upgrade, so its report follows the notice written by check().
void StructureUpgradeScreen::addLine(const QString &line) {
    setText(m_content + line + QLatin1Char('\n'));
}

// Equality is tested on the text, order on the numeric value. With program version 7.1, a database
// at 7.1 closes the screen, one at 7.2 is newer and gives view-only rights, and one at 7.0 is
// offered the update. A database without a version is treated like an older one.
void StructureUpgradeScreen::check() {
    const QString program = sv().version.trimmed();
    const QString existing = StructureCheck::databaseVersion(context().project());
    setMessage(QStringLiteral("System Version: %1  Database Version:%2\n%3")
                   .arg(program, existing, sv().datalocation));
    if (!existing.isEmpty() && existing == program) {
        m_state = State::Done;
        // The versions agree: nothing to show.
        QTimer::singleShot(0, this, &QDialog::accept);
        return;
    }
    if (!existing.isEmpty() && existing.toDouble() > program.toDouble()) {
        m_state = State::ViewOnly;
        setText(QStringLiteral("This copy of the system is out-of-date.\n"
                               "Contact support to get it updated ASAP. \n"
                               "Your User Rights Have been set to View Only.\n"));
        // The limit is set in the session values and not in this screen, so it still holds after
        // "Done" closes the dialog.
        sv().setViewOnly();
        m_done->show();
        m_done->setFocus();
        return;
    }
    m_state = State::Waiting;
    setText(QStringLiteral("Database Structure Not up-to-date, Update It Now\n"));
    m_update->show();
    m_update->setFocus();
}

// Reads the database version again at the click instead of relying on what check() saw, and hands
// it to run() as the starting point.
void StructureUpgradeScreen::upgrade() {
    const QString program = sv().version.trimmed();
    Database &db = context().project();
    const QString existing = StructureCheck::databaseVersion(db);
    m_done->setEnabled(false);

    // The lock has to be taken before the structure is touched. A finished upgrade ends with
    // release(), a failed one with abandon().
    BuildLock lock;
    switch (lock.take(sv().datalocation)) {
    case BuildLock::Result::Taken:
        break;
    // No lock was obtained in these two cases, so there is none to release or abandon.
    case BuildLock::Result::LockExists:
    case BuildLock::Result::LockFailed:
        ui().message({QStringLiteral("Error"), QStringLiteral("Unable to Lock System"),
                      Ui::Buttons::Ok, Ui::Icon::None, Ui::Answer::Ok});
        ui().endProgram();
        return;
    case BuildLock::Result::InUse:
        // The lock file stays behind, as the program ends here; the next start removes it.
        lock.abandon();
        ui().message({QStringLiteral("Problem"),
                      QStringLiteral("Cannot Update - the Project is in use by another User"),
                      Ui::Buttons::Ok, Ui::Icon::Warning, Ui::Answer::Ok});
        ui().endProgram();
        return;
    case BuildLock::Result::FolderNotWritable:
        lock.abandon();
        ui().message({QStringLiteral("Error"),
                      context().refusalText(AppContext::Refusal::FolderNotWritable,
                                            QStringLiteral("Unable to Lock System")),
                      Ui::Buttons::Ok, Ui::Icon::None, Ui::Answer::Ok});
        ui().endProgram();
    }

    m_state = State::Upgrading;
    setMessage(QStringLiteral("Updating Database Structure from %1 to %2").arg(existing, program));
    // Lets the new message be painted before the long run starts. User input is held back, so a
    // second click cannot start another upgrade inside this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    try {
        StructureUpgrade::run(db, existing, [this](const QString &line) {
            addLine(line);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (...) {
        // As a copy that stops would: the next start removes the lock file.
        lock.abandon();
        // Passed on so that a failed run is not taken for a finished one: m_state stays at
        // Upgrading and "Done" stays hidden.
        throw;
    }
    // Released before "Done" is shown, so the user cannot leave the screen with the lock still
    // held.
    lock.release();

    m_state = State::Done;
    m_update->hide();
    m_done->show();
    m_done->setEnabled(true);
    m_done->setFocus();
}
