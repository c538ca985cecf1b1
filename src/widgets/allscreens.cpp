#include "widgets/screenregistry.h"

#include "companies/addcompanyscreen.h"
#include "companies/companyscreen.h"
#include "companies/editcompanyscreen.h"
#include "companies/referencechangescreen.h"

// One line per screen: ScreenRegistry::make<ClassName>() under the screen's name.
void registerAllScreens() {
    [[maybe_unused]] ScreenRegistry &r = ScreenRegistry::instance();
    r.add("COMPANY", ScreenRegistry::make<CompanyScreen>());
    r.add("ADDCOMP", ScreenRegistry::make<AddCompanyScreen>());
    r.add("EDITCOMP", ScreenRegistry::make<EditCompanyScreen>());
    r.add("MODICOMP", ScreenRegistry::make<ReferenceChangeScreen>());
}
