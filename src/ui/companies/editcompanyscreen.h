#pragma once

#include "ui/companies/companyformscreen.h"

// EDITCOMP: changes the company in `nameref`. Its reference is shown but cannot be changed;
// the fields no screen shows are left as they are.
class EditCompanyScreen : public CompanyFormScreen {
    Q_OBJECT
public:
    explicit EditCompanyScreen(AppContext &context);

protected:
    void save() override;
};
