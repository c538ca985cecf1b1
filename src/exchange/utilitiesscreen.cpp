/*
 * Builds a screen of two tabbed pages whose buttons mostly open other screens by their key, while
 * a few act directly on the shared values or the project. The constructor makes the pages and
 * connects the buttons, and activated() then adjusts what the current user may press, finding
 * single buttons by the object names given in the constructor. Back-up and restore share a path
 * through openBackup(), which opens their screen only once archiverReady() has found a location
 * for the archiver.
 */
#include "exchange/utilitiesscreen.h"

#include "exchange/projectdefaults.h"
#include "exchange/toollocations.h"
#include "projects/projectloader.h"
#include "shell/appcontext.h"
#include "shell/settingsfile.h"

#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

UtilitiesScreen::UtilitiesScreen(AppContext &context)
    : ScreenBase(context, QStringLiteral("OTHUTILS"), QStringLiteral("Other Utilities")) {
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    body()->addWidget(m_pages);

    m_firstPage = new QWidget(m_pages);
    m_firstPage->setObjectName(QStringLiteral("utilitiesPage"));
    // The layout installs itself on the page and must exist before the first addButton(), which
    // adds to page->layout() without checking it.
    new QVBoxLayout(m_firstPage);
    m_pages->addTab(m_firstPage, QStringLiteral("Advanced Settings / Utilities"));
    auto *second = new QWidget(m_pages);
    second->setObjectName(QStringLiteral("exchangePage"));
    new QVBoxLayout(second);
    m_pages->addTab(second, QStringLiteral("Import / Export Back-Up & Restore"));

    connect(addButton(m_firstPage, QStringLiteral("selectPrinterButton"), tr("Select Printer")),
            &QPushButton::clicked, this, &UtilitiesScreen::selectPrinter);
    connect(addButton(m_firstPage, QStringLiteral("changeProjectButton"), tr("Change Project No.")),
            &QPushButton::clicked, this, [this] { openChild(QStringLiteral("CHANPROJ")); });
    connect(addButton(m_firstPage, QStringLiteral("packButton"), tr("Pack and Reindex")),
            &QPushButton::clicked, this,
            [this] { openChild(QStringLiteral("MAKETABL"), {false}); });
    connect(addButton(m_firstPage, QStringLiteral("projectDetailsButton"),
                      tr("Change Project Details")),
            &QPushButton::clicked, this, &UtilitiesScreen::changeProjectDetails);
    // Qt reads a single ampersand in a button's text as a shortcut mark, so it is doubled to show
    // one.
    connect(addButton(m_firstPage, QStringLiteral("queryTypesButton"),
                      tr("Query && Response Sheet Types")),
            &QPushButton::clicked, this, [this] { openChild(QStringLiteral("TQTYPES")); });
    connect(addButton(m_firstPage, QStringLiteral("calendarButton"), tr("Calendar")),
            &QPushButton::clicked, this, [this] { openChild(QStringLiteral("CALENDAR")); });

    connect(addButton(second, QStringLiteral("exportButton"), tr("Export Base Data")),
            &QPushButton::clicked, this, [this] { openChild(QStringLiteral("EXPTDATA")); });
    connect(addButton(second, QStringLiteral("importButton"), tr("Import Base Data")),
            &QPushButton::clicked, this, [this] { openChild(QStringLiteral("IMPTDATA")); });
    connect(addButton(second, QStringLiteral("backupButton"), tr("Back-Up Data")),
            &QPushButton::clicked, this, [this] { openBackup(QStringLiteral("BACKUP")); });
    connect(addButton(second, QStringLiteral("restoreButton"), tr("Restore Data")),
            &QPushButton::clicked, this, [this] { openBackup(QStringLiteral("RESTORE")); });
    connect(addButton(second, QStringLiteral("zipLocationButton"), tr("Location of Zip program")),
            &QPushButton::clicked, this, &UtilitiesScreen::locateArchiver);
    connect(addButton(second, QStringLiteral("mailLocationButton"), tr("Location of Mail program")),
            &QPushButton::clicked, this, &UtilitiesScreen::locateMailProgram);
    connect(addButton(second, QStringLiteral("saveDefaultsButton"),
                      tr("Save Settings as Defaults for New Projects")),
            &QPushButton::clicked, this, &UtilitiesScreen::saveDefaults);

    // The stretch goes in after the last button, so that it takes the spare height below and the
    // buttons stay together at the top.
    for (QWidget *page : {m_firstPage, second})
        static_cast<QVBoxLayout *>(page->layout())->addStretch();
}

// The page owns the button. The object name is what button() searches for, so it must be unique on
// this screen and match the names used in activated().
QPushButton *UtilitiesScreen::addButton(QWidget *page, const QString &name, const QString &text) {
    auto *button = new QPushButton(text, page);
    button->setObjectName(name);
    page->layout()->addWidget(button);
    return button;
}

// Searches through all levels below the screen and gives null when no button has the name;
// activated() uses the result unchecked, so renaming a button means changing its list too.
QPushButton *UtilitiesScreen::button(const QString &name) const {
    return findChild<QPushButton *>(name);
}

void UtilitiesScreen::activated() {
    // User "U" may only view. Each state is set from the flag in both directions, so a later
    // activation by another user enables everything again.
    const bool viewOnly = sv().userid == u"U";
    m_firstPage->setEnabled(!viewOnly);
    m_pages->setTabEnabled(0, !viewOnly);
    // The second page stays open to a view-only user, so these buttons are switched one by one
    // instead of through their page.
    for (const char *name : {"exportButton", "importButton", "saveDefaultsButton"})
        button(QString::fromLatin1(name))->setEnabled(!viewOnly);
    // The first tab is disabled by now, so the second one, index 1, is brought to the front.
    if (viewOnly)
        m_pages->setCurrentIndex(1);
}

// Yes stores the word DEFAULT as the printer name and writes the settings file at once; any other
// answer leaves the choice to setPrinter().
void UtilitiesScreen::selectPrinter() {
    if (ui().ask(QStringLiteral("Select Default"),
                 QStringLiteral("Do you want to select the 'Windows DEFAULT' Printer"))) {
        sv().printername = QStringLiteral("DEFAULT");
        updateIniFile(sv());
    } else {
        setPrinter(sv(), ui());
    }
}

void UtilitiesScreen::changeProjectDetails() {
    openChild(QStringLiteral("EDITPROJ"), {sv().project});
    // The reload must follow openChild(), as it is there to bring changed details into the running
    // program. It happens whether or not anything was changed.
    ProjectLoader::reloadProject(context(), sv().project);
}

// When no location can be preset, the user is told and sent to the ZIPLOC screen. The path is then
// read afresh, so a location entered there lets the back-up or restore go on at once, while an
// empty path ends it.
bool UtilitiesScreen::archiverReady() {
    if (!ToolLocations::presetArchiver(sv())) {
        ui().message(
            {QStringLiteral("Can't back-up Without ARKVO"),
             sv().systemname + QStringLiteral(" Needs to know the location of the ARKVO program"),
             Ui::Buttons::Ok, Ui::Icon::Warning, Ui::Answer::Ok});
        openChild(QStringLiteral("ZIPLOC"));
    }
    return !ToolLocations::archiverPath(sv()).isEmpty();
}

void UtilitiesScreen::openBackup(const QString &screen) {
    if (archiverReady())
        openChild(screen);
}

void UtilitiesScreen::locateArchiver() {
    // The result does not matter here, as the location screen opens in either case.
    ToolLocations::presetArchiver(sv());
    openChild(QStringLiteral("ZIPLOC"));
}

void UtilitiesScreen::locateMailProgram() {
    ToolLocations::presetMailProgram(sv());
    openChild(QStringLiteral("MAILLOC"));
}

void UtilitiesScreen::saveDefaults() {
    if (!ui().ask(QStringLiteral("Are You Sure"),
                  QStringLiteral("Save current project settings as defaults for new projects")))
        return;
    // The confirmation appears only when save() returns true.
    if (ProjectDefaults::save(context().project(), sv().whereami))
        ui().inform(QStringLiteral("Ok"), QStringLiteral("Saved Project Settings"),
                    Ui::Icon::Warning);
}
