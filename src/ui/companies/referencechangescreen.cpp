/*
 * Gives the company in `nameref` a new reference. change() first checks the new reference, then
 * asks for confirmation, then carries out the change and ends the program. The check and the
 * change both answer with an Outcome, which one local helper turns into a message.
 */
#include "ui/companies/referencechangescreen.h"

#include "core/app/appcontext.h"
#include "core/companies/companies.h"
#include "core/companies/referencechange.h"
#include "ui/framework/buttons.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The old reference is padded and kept when the screen is built; the check and the change both use
// this copy. The read-only box shows it trimmed.
ReferenceChangeScreen::ReferenceChangeScreen(AppContext &context)
    : ScreenBase(context, QStringLiteral("MODICOMP"), tr("Changing Company Reference"))
    , m_oldRef(padded(context.sv.nameref, Companies::referenceWidth)) {
    auto *heading = new QLabel(tr("Changing Company Reference"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    body()->addWidget(heading);

    auto *form = new QFormLayout;
    m_old = new QLineEdit(withoutTrailingBlanks(m_oldRef), this);
    m_old->setObjectName(QStringLiteral("oldNameref"));
    m_old->setReadOnly(true);
    m_old->setFocusPolicy(Qt::NoFocus);
    form->addRow(tr("Old Company Ref."), m_old);
    m_new = new FieldEdit(Companies::referenceWidth, FieldEdit::LetterCase::Upper, this);
    m_new->setObjectName(QStringLiteral("newNameref"));
    m_new->setValue(m_oldRef);
    form->addRow(tr("New Company Ref."), m_new);
    body()->addLayout(form);

    auto *buttons = new QHBoxLayout;
    m_change = makeButton(this, tr("Change Company Reference"), QStringLiteral("changeButton"));
    buttons->addWidget(m_change);
    buttons->addStretch(1);
    body()->addLayout(buttons);
    connect(m_change, &QPushButton::clicked, this, [this] { change(); });
    m_new->setFocus();
}

void ReferenceChangeScreen::change() {
    using ReferenceChange::Outcome;
    // Normalised once, so that the check, the change and `nameref` work with the same text.
    const QString newRef = Companies::reference(m_new->text());
    // Shows the message for an outcome and returns true when change() has to stop. Only Changed
    // leaves the switch and gives false, so check() must answer Changed when it has no objection.
    // A new outcome needs a case of its own that returns true, or it would count as success.
    const auto refuse = [this](Outcome outcome) {
        switch (outcome) {
        case Outcome::NewBlank:
            ui().error(tr("A New Company Ref. Must Be Entered"));
            return true;
        case Outcome::SameAsOld:
            ui().error(tr("New Company Ref. Needs to be Different to the Old One"));
            return true;
        case Outcome::NewExists:
            ui().error(tr("New Company Ref. Already Exists"));
            return true;
        case Outcome::OldMissing:
            ui().error(tr("Company Ref. Does Not Exist"));
            return true;
        case Outcome::KeyTaken:
            ui().error(tr("New Company Ref. Is Already Used on Query & Response Sheets"));
            return true;
        case Outcome::ProjectInUse:
            ui().message({tr("Problem"),
                          tr("Cannot Change Company Ref. - the Project is in use by another User"),
                          Ui::Buttons::Ok, Ui::Icon::Warning, Ui::Answer::Ok});
            return true;
        case Outcome::FolderNotWritable:
            ui().message({tr("Problem"),
                          context().refusalText(AppContext::Refusal::FolderNotWritable,
                                                tr("Cannot Change Company Ref.")),
                          Ui::Buttons::Ok, Ui::Icon::Warning, Ui::Answer::Ok});
            return true;
        case Outcome::Changed:
            break;
        }
        return false;
    };
    // Checked before the question, so that the user is not asked to confirm a reference that would
    // be refused.
    if (refuse(ReferenceChange::check(context().project(), m_oldRef, newRef)))
        return;
    if (!ui().ask(tr("Confirm"), tr("Change Company Ref.")))
        return;
    // The change can still be refused after the check, for example when another user has the
    // project in use, so its outcome goes through the same messages. A refusal leaves the screen
    // open with the typed reference in its box.
    if (refuse(ReferenceChange::change(context(), m_oldRef, newRef)))
        return;
    // Set only after the change has succeeded; on the earlier returns `nameref` keeps the old
    // reference, which the company list uses to find its row again.
    sv().nameref = newRef;
    ui().message({tr("Sorry"),
                  tr("Sorry, but you must exit %1 now and reload").arg(sv().systemname),
                  Ui::Buttons::Ok, Ui::Icon::Warning, Ui::Answer::Ok});
    // Comes last, so that the user has read why the program closes.
    ui().endProgram();
}
