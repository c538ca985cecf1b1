/*
 * Adds a company from the shared form, pre-filled from the company in `nameref`. save() leaves it
 * to Companies::add() to judge the reference: a blank or existing one is reported and the screen
 * stays open for correction.
 */
#include "ui/companies/addcompanyscreen.h"

#include "core/app/appcontext.h"
#include "core/companies/companies.h"
#include "ui/framework/buttons.h"
#include "ui/widgets/fieldedit.h"

#include <QPushButton>

AddCompanyScreen::AddCompanyScreen(AppContext &context)
    : CompanyFormScreen(context, QStringLiteral("ADDCOMP"), tr("Adding Company Details")) {
    m_self = makeButton(this, tr("Self..."), QStringLiteral("selfButton"));
    addToReferenceRow(m_self);
    connect(m_self, &QPushButton::clicked, this, [this] {
        // The reference is now filled in, so the focus moves on to the name.
        referenceBox()->setValue(projectOwnRef);
        box(QStringLiteral("NAME"))->setFocus();
    });

    Database &db = context.project();
    // If `nameref` matches no record, nothing is copied.
    if (const auto selected = Companies::find(db, sv().nameref))
        fill(*selected, Companies::copiedFields());
    m_self->setVisible(!Companies::hasProjectRecord(db));
    referenceBox()->setFocus();
}

void AddCompanyScreen::save() {
    const Record company = entry();
    switch (Companies::add(context().project(), company)) {
    case Companies::SaveResult::RefBlank:
        ui().error(tr("Company Ref. Must Be Entered"));
        return;
    case Companies::SaveResult::RefExists:
        ui().error(tr("Company Ref. Already Exists"));
        return;
    case Companies::SaveResult::RefMissing:
    case Companies::SaveResult::Changed:
        return;
    case Companies::SaveResult::Saved:
        break;
    }
    // Set before the screen closes, so the opener can find the new company by it.
    sv().nameref = company.text(QStringLiteral("NAMEREF"));
    accept();
}
