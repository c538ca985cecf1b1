/*
 * Fills the one shared ScreenRegistry with a maker for each screen class listed here, keyed by a
 * short upper-case name. Nothing here runs by itself at start-up: the registry gets these entries
 * when registerAllScreens is called, so that call has to come before a screen is opened by name. A
 * new screen needs both its header among the includes and a line in the function.
 */
#include "widgets/screenregistry.h"

#include "backup/backupwarningscreen.h"
#include "calendar/calendarscreen.h"
#include "companies/addcompanyscreen.h"
#include "companies/companylabelsscreen.h"
#include "companies/companylistsscreen.h"
#include "companies/companyscreen.h"
#include "companies/editcompanyscreen.h"
#include "companies/referencechangescreen.h"
#include "database/datamakescreen.h"
#include "database/finddatascreen.h"
#include "database/maketablesscreen.h"
#include "database/newprojectscreen.h"
#include "database/pickdatascreen.h"
#include "database/structureupgradescreen.h"
#include "projects/projectdetailsscreen.h"
#include "projects/projectselectionscreen.h"
#include "queries/addrecipientscreen.h"
#include "queries/commentsscreen.h"
#include "queries/financialdetailsscreen.h"
#include "queries/findsheetscreen.h"
#include "queries/querysheetsscreen.h"
#include "queries/raisequeryscreen.h"
#include "querytypes/addquerytypescreen.h"
#include "querytypes/financiallabelsscreen.h"
#include "querytypes/narrativesscreen.h"
#include "querytypes/querytypesscreen.h"
#include "shell/mainmenuscreen.h"
#include "shell/splashscreen.h"

// One line per screen: ScreenRegistry::make<ClassName>() under the screen's name.
void registerAllScreens() {
    // The reference is to the registry's single instance, so the entries outlive this call. The
    // attribute keeps the function free of an unused-variable warning even with no add lines
    // below.
    [[maybe_unused]] ScreenRegistry &r = ScreenRegistry::instance();
    // The names are plain strings that the compiler cannot check against their users: the main
    // loop's tests, for one, expect PICKDATA, MENUMAIN, DATAMAKE, MAKETABL and STRUCTUR exactly as
    // spelt here.
    r.add("COMPANY", ScreenRegistry::make<CompanyScreen>());
    r.add("ADDCOMP", ScreenRegistry::make<AddCompanyScreen>());
    r.add("EDITCOMP", ScreenRegistry::make<EditCompanyScreen>());
    r.add("MODICOMP", ScreenRegistry::make<ReferenceChangeScreen>());
    r.add("CALENDAR", ScreenRegistry::make<CalendarScreen>());
    r.add("PRNCOMP", ScreenRegistry::make<CompanyListsScreen>());
    r.add("LABELS", ScreenRegistry::make<CompanyLabelsScreen>());
    r.add("MENUMAIN", ScreenRegistry::make<MainMenuScreen>());
    r.add("AASPLASH", ScreenRegistry::make<SplashScreen>());
    r.add("MENUPROJ", ScreenRegistry::make<ProjectSelectionScreen>());
    r.add("EDITPROJ", ScreenRegistry::make<ProjectDetailsScreen>());
    r.add("WARNBACK", ScreenRegistry::make<BackupWarningScreen>());
    r.add("TQFINDETL", ScreenRegistry::make<FinancialDetailsScreen>());
    r.add("PICKDATA", ScreenRegistry::make<PickDataScreen>());
    r.add("NEWPROJ", ScreenRegistry::make<NewProjectScreen>());
    r.add("FINDDATA", ScreenRegistry::make<FindDataScreen>());
    r.add("DATAMAKE", ScreenRegistry::make<DataMakeScreen>());
    r.add("MAKETABL", ScreenRegistry::make<MakeTablesScreen>());
    r.add("STRUCTUR", ScreenRegistry::make<StructureUpgradeScreen>());
    r.add("TQTYPES", ScreenRegistry::make<QueryTypesScreen>());
    r.add("ADDTQTYP", ScreenRegistry::make<AddQueryTypeScreen>());
    r.add("TQFINANCIAL", ScreenRegistry::make<FinancialLabelsScreen>());
    r.add("TQNARRATIVE", ScreenRegistry::make<NarrativesScreen>());
    r.add("TQSHEETS", ScreenRegistry::make<QuerySheetsScreen>());
    r.add("TQORIGIN", ScreenRegistry::make<RaiseQueryScreen>());
    // This class and the one on the next line have no include named after them;
    // addrecipientscreen.h is the include that matches no other line.
    r.add("ADDTQACT", ScreenRegistry::make<AddActioneeScreen>());
    r.add("ADDTQACB", ScreenRegistry::make<AddFurtherRecipientScreen>());
    r.add("TQCOMM", ScreenRegistry::make<CommentsScreen>());
    r.add("FINDQSHT", ScreenRegistry::make<FindSheetScreen>());
}
