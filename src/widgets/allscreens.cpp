#include "widgets/screenregistry.h"

#include "calendar/calendarscreen.h"
#include "companies/addcompanyscreen.h"
#include "companies/companylabelsscreen.h"
#include "companies/companylistsscreen.h"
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
    r.add("CALENDAR", ScreenRegistry::make<CalendarScreen>());
    r.add("PRNCOMP", ScreenRegistry::make<CompanyListsScreen>());
    r.add("LABELS", ScreenRegistry::make<CompanyLabelsScreen>());
}
