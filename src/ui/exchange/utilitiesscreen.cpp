/*
 * Offers a project's occasional tasks as buttons on two tab pages, many of which open another
 * screen by name. The constructor ties each button to its action, and activated() then enables or
 * disables pages and buttons by the user's rights. Tasks that depend on an outside program first
 * have ToolLocations preset its location in the shared settings, which the location screens read.
 */
#include "ui/exchange/utilitiesscreen.h"

#include "base/settingsfile.h"
#include "core/app/appcontext.h"
#include "core/app/toollocations.h"
#include "core/exchange/projectdefaults.h"
#include "core/projects/projectloader.h"
#include "ui/framework/buttons.h"

#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

UtilitiesScreen::UtilitiesScreen(AppContext &context)
    : ScreenBase(context, QStringLiteral("OTHUTILS"), QStringLiteral("Other Utilities")) {
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    // Both page captions are shown whole: the screen is as wide as the two tabs together.
    m_pages->tabBar()->setUsesScrollButtons(false);
    m_pages->tabBar()->setElideMode(Qt::ElideNone);
    body()->addWidget(m_pages);

    // Kept as a member because activated() switches this page as a whole; on the second page it
    // switches single buttons.
    m_firstPage = new QWidget(m_pages);
    m_firstPage->setObjectName(QStringLiteral("utilitiesPage"));
    // A layout constructed with a widget installs itself there, which is how addButton() finds it
    // through page->layout().
    new QVBoxLayout(m_firstPage);
    m_pages->addTab(m_firstPage, QStringLiteral("Advanced Settings / Utilities"));
    auto *second = new QWidget(m_pages);
    second->setObjectName(QStringLiteral("exchangePage"));
    new QVBoxLayout(second);
    // The doubled ampersand shows as one; a single one would mark a shortcut letter.
    m_pages->addTab(second, QStringLiteral("Import / Export Back-Up && Restore"));

    // Makes a click handler from a screen name and its arguments. Both are captured by value,
    // since the handler runs after this constructor has returned; only the pointer of the name is
    // copied, so pass a string literal.
    const auto open = [this](const char *screen, const QVariantList &args = {}) {
        return [this, screen, args] { openChild(QString::fromLatin1(screen), args); };
    };
    addButton(m_firstPage, "selectPrinterButton", tr("Select Printer"),
              [this] { selectPrinter(); });
    addButton(m_firstPage, "changeProjectButton", tr("Change Project No."), open("CHANPROJ"));
    addButton(m_firstPage, "packButton", tr("Pack and Reindex"), open("MAKETABL", {false}));
    addButton(m_firstPage, "projectDetailsButton", tr("Change Project Details"),
              [this] { changeProjectDetails(); });
    addButton(m_firstPage, "queryTypesButton", tr("Query && Response Sheet Types"),
              open("TQTYPES"));
    addButton(m_firstPage, "calendarButton", tr("Calendar"), open("CALENDAR"));

    addButton(second, "exportButton", tr("Export Base Data"), open("EXPTDATA"));
    addButton(second, "importButton", tr("Import Base Data"), open("IMPTDATA"));
    addButton(second, "importLogButton", tr("Import a Query Log..."), open("IMPLOG"));
    addButton(second, "backupButton", tr("Back-Up Data"),
              [this] { openBackup(QStringLiteral("BACKUP")); });
    addButton(second, "restoreButton", tr("Restore Data"),
              [this] { openBackup(QStringLiteral("RESTORE")); });
    // Both move buttons open the same screen; the argument tells it which one was pressed.
    addButton(second, "moveToServerButton", tr("Move Project to a Server..."),
              open("MOVEPROJ", {QStringLiteral("server")}));
    addButton(second, "moveToFileButton", tr("Move Project to a File..."),
              open("MOVEPROJ", {QStringLiteral("file")}));
    addButton(second, "zipLocationButton", tr("Location of Zip program"),
              [this] { locateArchiver(); });
    addButton(second, "mailLocationButton", tr("Location of Mail program"),
              [this] { locateMailProgram(); });
    addButton(second, "saveDefaultsButton", tr("Save Settings as Defaults for New Projects"),
              [this] { saveDefaults(); });

    // Added after the last button, so the free space gathers below and the buttons stay at the
    // top. The cast relies on both pages having been given a QVBoxLayout above.
    for (QWidget *page : {m_firstPage, second})
        static_cast<QVBoxLayout *>(page->layout())->addStretch();
}

// The name becomes the object name by which button() finds the widget, so it must be unique on
// this screen.
void UtilitiesScreen::addButton(QWidget *page, const char *name, const QString &text,
                                const std::function<void()> &action) {
    QPushButton *button = makeButton(page, text, QString::fromLatin1(name), AutoDefault::On);
    page->layout()->addWidget(button);
    connect(button, &QPushButton::clicked, this, action);
}

// Searches both pages, as findChild() descends through all levels; null for an unknown name.
QPushButton *UtilitiesScreen::button(const QString &name) const {
    return findChild<QPushButton *>(name);
}

void UtilitiesScreen::activated() {
    // The states below are set in both directions, so a later activation with other rights also
    // turns the controls back on.
    const bool viewOnly = sv().viewOnly();
    m_firstPage->setEnabled(!viewOnly);
    m_pages->setTabEnabled(0, !viewOnly);
    // Each name must be one given to addButton() in the constructor, or button() yields null here.
    for (const char *name : {"exportButton", "importButton", "importLogButton",
                             "saveDefaultsButton", "moveToServerButton", "moveToFileButton"})
        button(QString::fromLatin1(name))->setEnabled(!viewOnly);
    // The first tab has just been disabled, so the second is brought forward; with full rights the
    // current page stays as it is.
    if (viewOnly)
        m_pages->setCurrentIndex(1);
}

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
    // Reloads the project whether or not anything was changed in EDITPROJ, as no result of that
    // screen is looked at.
    ProjectLoader::reloadProject(context(), sv().project);
}

bool UtilitiesScreen::archiverReady() {
    if (!ToolLocations::presetArchiver(sv())) {
        ui().message(
            {QStringLiteral("Can't back-up Without ARKVO"),
             sv().systemname + QStringLiteral(" Needs to know the location of the ARKVO program"),
             Ui::Buttons::Ok, Ui::Icon::Warning, Ui::Answer::Ok});
        openChild(QStringLiteral("ZIPLOC"));
    }
    // Asked afresh and not taken from the check above, so that a location set in ZIPLOC counts at
    // once. If there is still none, openBackup() doesn't open its screen.
    return !ToolLocations::archiverPath(sv()).isEmpty();
}

void UtilitiesScreen::openBackup(const QString &screen) {
    if (archiverReady())
        openChild(screen);
}

void UtilitiesScreen::locateArchiver() {
    // Comes before ZIPLOC is opened, because that screen fills its fields from the shared
    // settings. The result isn't needed, as the screen is opened either way.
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
    if (ProjectDefaults::save(context().project(), sv().whereami))
        ui().inform(QStringLiteral("Ok"), QStringLiteral("Saved Project Settings"),
                    Ui::Icon::Warning);
}
