/*
 * Changes the number of the open project throughout its database and then offers to move the data
 * folder to match. All the work happens in change(), which goes from check and confirmation to the
 * rewrite, the optional folder move and the end of the program. The project is closed around the
 * rewrite, so no Database reference may be carried from one stage to the next. Once the rewrite
 * has succeeded there is no way back to the screen: whatever becomes of the folder, the program
 * ends.
 */
#include "ui/projects/projectnumberscreen.h"

#include "base/errors.h"
#include "core/app/appcontext.h"
#include "core/projects/projectnumberchange.h"
#include "storage/record.h"
#include "ui/framework/buttons.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace ProjectNumberChange;

ProjectNumberScreen::ProjectNumberScreen(AppContext &context)
    : ScreenBase(context, QStringLiteral("CHANPROJ"), tr("Change Project Number")) {
    addHeading(tr("Change Project Number"));

    auto *form = new QFormLayout;
    m_number = new FieldEdit(numberWidth, FieldEdit::LetterCase::Upper, this);
    m_number->setObjectName(QStringLiteral("newProjectNo"));
    // Starts from the current number without its padding, so the user can alter it instead of
    // typing it anew.
    m_number->setValue(sv().project.trimmed());
    form->addRow(tr("New Project Number"), m_number);
    m_dataFolder = new QLineEdit(sv().datalocation, this);
    m_dataFolder->setObjectName(QStringLiteral("dataPath"));
    m_dataFolder->setReadOnly(true);
    // The folder is shown for information only; without focus it is also left out of the tab
    // order.
    m_dataFolder->setFocusPolicy(Qt::NoFocus);
    m_dataFolder->setMinimumWidth(m_dataFolder->fontMetrics().averageCharWidth() * 60);
    form->addRow(tr("Path To Tollivant Data"), m_dataFolder);
    body()->addLayout(form);

    auto *buttons = new QHBoxLayout;
    m_change = makeButton(this, tr("Change Project Number"), QStringLiteral("changeButton"));
    buttons->addWidget(m_change);
    buttons->addStretch(1);
    body()->addLayout(buttons);
    connect(m_change, &QPushButton::clicked, this, [this] { change(); });
    m_number->setFocus();
}

// Each return before the folder question leaves the program running with the old number in place.
// After that point every path reaches endProgram.
void ProjectNumberScreen::change() {
    const QString number = m_number->value();
    switch (check(sv(), number)) {
    case Refusal::SameNumber:
        ui().error(tr("Current and New Project Numbers are the same!"));
        return;
    case Refusal::NoDatabase:
        ui().error(tr("%1 Database Does Not Exist").arg(sv().systemname));
        return;
    case Refusal::None:
        break;
    }
    if (!ui().ask(tr("Are You Sure"), tr("Change Project Number")))
        return;

    setMessage(tr("Changing Project Number..."));
    context().closeProject();
    // Declared outside the try block so that success and failure share the closing of the project
    // below, and the message is shown only after that.
    bool rewritten = false;
    try {
        rewriteNumbers(context().project(), number, [this](const QString &table) {
            setMessage(tr("Changing Project Number:%1").arg(table));
        });
        rewritten = true;
    } catch (const TollivantError &) {
        // Rolled back: every table keeps the old number.
    }
    // Closed in both cases. After a success this comes before moveFolder, which may have to rename
    // the folder the project was opened from.
    context().closeProject();
    if (!rewritten) {
        setMessage({});
        ui().message({tr("Problem"),
                      tr("Unable to change the Project Number.\n\nThe project has been left as "
                         "it was."),
                      Ui::Buttons::Ok, Ui::Icon::Warning, Ui::Answer::Ok});
        return;
    }

    // The shared project value serves as the old number here, so it must not be set to the new one
    // before this call.
    const FolderMove move = proposeMove(sv().datalocation, sv().project, number);
    const QString question = tr("Attempt to Change Data Location:\nFrom:%1\nTo:%2");
    // Both paths are filled in by one arg call, so a percent sign followed by a digit in the old
    // path is not taken for a placeholder. If the move is not offered, or is declined, the new
    // number stays and the folder keeps its name.
    if (move.offered &&
        ui().ask(tr("Change Data Location"), question.arg(move.oldPath, move.newPath))) {
        const QString manually =
            tr("Unable to change Data Location.\n\nIf you need to do this you will have to do it "
               "manually.");
        const auto warn = [this](const QString &title, const QString &text) {
            ui().message({title, text, Ui::Buttons::Ok, Ui::Icon::Warning, Ui::Answer::Ok});
        };
        // No outcome here undoes the rewrite. Each shows its message and goes on to the end of the
        // program, so a failed move leaves the new number in the database.
        switch (moveFolder(context(), move)) {
        case MoveOutcome::Moved:
            warn(tr("Changed"), tr("Data Location Changed on this workstation for %1 only.\nYou "
                                   "must check other workstations manually.")
                                    .arg(sv().systemname));
            break;
        case MoveOutcome::NoDatabase:
        case MoveOutcome::ListUnchanged:
            warn(tr("Problem"), manually);
            break;
        case MoveOutcome::InUse:
        case MoveOutcome::RenameFailed:
            warn(tr("System Problem"), manually);
            break;
        case MoveOutcome::FolderNotWritable:
            warn(tr("Problem"), context().refusalText(AppContext::Refusal::FolderNotWritable,
                                                      tr("Unable to change Data Location")) +
                                    tr("\n\nIf you need to do this you will have to do it "
                                       "manually."));
            break;
        }
    }

    setMessage(tr("Project Number Change Completed"));
    context().closeProject();
    ui().message({tr("Quit"),
                  tr("Sorry - You Now Have To Exit and ReLoad %1 System").arg(sv().systemname),
                  Ui::Buttons::Ok, Ui::Icon::None, Ui::Answer::Ok});
    ui().endProgram();
}
