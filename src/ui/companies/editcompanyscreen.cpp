#include "ui/companies/editcompanyscreen.h"

#include "core/app/appcontext.h"
#include "core/companies/companies.h"

#include <QLineEdit>

EditCompanyScreen::EditCompanyScreen(AppContext &context)
    : CompanyFormScreen(context, QStringLiteral("EDITCOMP"), tr("Modifying Company Details")) {
    referenceBox()->setText(withoutTrailingBlanks(sv().nameref));
    referenceBox()->setEnabled(false);
    if (const auto company = Companies::find(context.project(), sv().nameref))
        fill(*company, Companies::enteredFields());
    box(QStringLiteral("NAME"))->setFocus();
}

void EditCompanyScreen::save() {
    Record company = entry();
    company.set(QStringLiteral("NAMEREF"), padded(sv().nameref, Companies::referenceWidth));
    switch (Companies::update(context().project(), company)) {
    case Companies::SaveResult::RefBlank:
        ui().error(tr("Company Ref. Must Be Entered"));
        return;
    case Companies::SaveResult::RefMissing:
        ui().error(tr("Company Ref. Does Not Exist"));
        return;
    case Companies::SaveResult::RefExists:
        return;
    case Companies::SaveResult::Saved:
        break;
    }
    accept();
}
