/*
 * Edits an existing company and saves it against the state that was read. Companies::update()
 * receives the company as read, the boxes as first shown and the boxes as they are now, so the
 * user's own changes can be told apart from the rest. If someone else has stored the company
 * meanwhile, save() asks whose version counts and either tries again or reloads the form.
 */
#include "ui/companies/editcompanyscreen.h"

#include "core/app/appcontext.h"
#include "core/companies/companies.h"
#include "core/editing/editconflict.h"
#include "ui/widgets/fieldedit.h"

EditCompanyScreen::EditCompanyScreen(AppContext &context)
    : CompanyFormScreen(context, QStringLiteral("EDITCOMP"), tr("Modifying Company Details")) {
    referenceBox()->setValue(sv().nameref);
    referenceBox()->setEnabled(false);
    // A company that is not found gives an empty POPNM record, so the form opens with blank boxes.
    m_asRead = Companies::find(context.project(), sv().nameref)
                   .value_or(Record(Schema::table(QStringLiteral("POPNM"))));
    fill(m_asRead, Companies::enteredFields());
    // Taken from the boxes after filling and not from m_asRead, so that a value altered merely by
    // being shown does not look like an edit.
    m_original = entry();
    box(QStringLiteral("NAME"))->setFocus();
}

void EditCompanyScreen::save() {
    Record company = entry();
    // The key comes from `nameref`, padded to its stored width, and not from the disabled box.
    company.set(QStringLiteral("NAMEREF"), padded(sv().nameref, Companies::referenceWidth));
    for (;;) {
        const Companies::UpdateOutcome outcome =
            Companies::update(context().project(), m_asRead, m_original, company);
        switch (outcome.result) {
        case Companies::SaveResult::RefBlank:
            ui().error(tr("Company Ref. Must Be Entered"));
            return;
        case Companies::SaveResult::RefMissing:
            ui().error(tr("Company Ref. Does Not Exist"));
            return;
        case Companies::SaveResult::RefExists:
            return;
        case Companies::SaveResult::Changed:
            // Either way their version is what the next save is checked against.
            m_asRead = *outcome.theirs;
            // Keeping one's own version repeats the update with the same entry against the newer
            // m_asRead; it can meet yet another change and ask again. Otherwise the boxes are
            // refilled with the other version, the user's edits are dropped and the screen stays
            // open.
            if (EditConflict::ask(ui(), EditConflict::Subject::CompanyDetails) ==
                EditConflict::Choice::KeepMine)
                continue;
            fill(m_asRead, Companies::enteredFields());
            m_original = entry();
            return;
        case Companies::SaveResult::Saved:
            accept();
            return;
        }
    }
}
