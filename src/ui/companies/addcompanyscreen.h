#pragma once

#include "ui/companies/companyformscreen.h"

// ADDCOMP: adds a company. The boxes start as a copy of the address, contact and query details
// of the company in `nameref` (the one selected in the list); reference, name and description
// start blank. "Self..." offers the project's own reference while the register has no such
// record. After a save `nameref` holds the new reference.
class AddCompanyScreen : public CompanyFormScreen {
    Q_OBJECT
public:
    explicit AddCompanyScreen(AppContext &context);

    QPushButton *selfButton() const { return m_self; }

protected:
    void save() override;

private:
    QPushButton *m_self;
};
