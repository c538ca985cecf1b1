#pragma once

#include "ui/companies/companyformscreen.h"

// EDITCOMP: changes the company in `nameref`. Its reference is shown but cannot be changed;
// the fields no screen shows are left as they are, and so is every field the user did not change.
class EditCompanyScreen : public CompanyFormScreen {
    Q_OBJECT
public:
    explicit EditCompanyScreen(AppContext &context);

protected:
    void save() override;

private:
    // The company as it was read when editing began (or as another user stored it since), and
    // the boxes' entry as first shown for it.
    Record m_asRead;
    Record m_original;
};
