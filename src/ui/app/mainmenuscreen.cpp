/*
 * Shows the main menu and leads from it to the other screens. The constructor builds one band per
 * task and has a project chosen before the menu appears. activated() then closes and reopens that
 * project, resets the working values and fills in the labels. The chosen project is kept in the
 * shared values, which the project list and this screen both use. The screen is left by switching
 * project or by quitting.
 */
#include "ui/app/mainmenuscreen.h"

#include "base/ignorefailures.h"
#include "base/pathprocs.h"
#include "core/app/appcontext.h"
#include "core/projects/projectloader.h"
#include "ui/framework/buttons.h"
#include "ui/queries/querysheetsscreen.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

MainMenuScreen::MainMenuScreen(AppContext &context)
    : ScreenBase(context, QStringLiteral("MENUMAIN"), QStringLiteral("Main Menu")) {
    // The quit button at the bottom takes the place of the usual close button, and is also made
    // the Escape button below.
    closeButton()->hide();

    m_product = new QLabel(this);
    m_product->setObjectName(QStringLiteral("productLabel"));
    QFont font = m_product->font();
    font.setPointSizeF(font.pointSizeF() * 2);
    font.setBold(true);
    m_product->setFont(font);
    body()->addWidget(m_product);

    auto *facts = new QGridLayout;
    facts->addWidget(new QLabel(tr("Version"), this), 0, 0);
    m_version = new QLabel(this);
    m_version->setObjectName(QStringLiteral("versionLabel"));
    facts->addWidget(m_version, 0, 1);
    facts->addWidget(new QLabel(tr("Project"), this), 1, 0);
    m_project = new QLabel(this);
    m_project->setObjectName(QStringLiteral("projectLabel"));
    facts->addWidget(m_project, 1, 1);
    // The empty third column takes all spare width, which keeps the captions and their values
    // together on the left.
    facts->setColumnStretch(2, 1);
    body()->addLayout(facts);

    // In a button caption a single & marks the shortcut letter and && shows one ampersand. The
    // explaining text goes to a label without a buddy, which shows & as it stands, so it is not
    // doubled there.
    m_switch = addBand(QStringLiteral("If you want to go back to the list of projects, click on "
                                      "the 'Switch to an Alternative Project' button."),
                       tr("&Switch to an Alternative Project"), QStringLiteral("switchButton"));
    m_querySheets = addBand(
        QStringLiteral("If you are managing Query & Response Sheets such as TQs, RFIs, CVIs etc. "
                       "You can click on the 'Query & Response Sheets' button."),
        tr("&Query && Response Sheets"), QStringLiteral("querySheetsButton"));
    // The overview's band: one button, opened by name.
    connect(addBand(QStringLiteral("If you want to see the register at a glance: who owes an "
                                   "answer, how late, and how quickly answers come back, click "
                                   "on the 'Register Overview' button."),
                    tr("Register Over&view"), QStringLiteral("overviewButton")),
            &QPushButton::clicked, this, [this] { openChild(QStringLiteral("OVERVIEW")); });
    // The reminders' band: one button, opened by name.
    connect(addBand(QStringLiteral("If you want to remind companies of the query sheets they "
                                   "owe an answer to, by e-mail, click on the 'Reminders' "
                                   "button."),
                    tr("Re&minders"), QStringLiteral("remindersButton")),
            &QPushButton::clicked, this, [this] { openChild(QStringLiteral("TQREMIND")); });
    m_companies =
        addBand(QStringLiteral("If you need a to enter a new contact, or change a "
                               "telephone number. You can click on the 'Review List "
                               "of Companies & Individuals' button."),
                tr("&Review List of Companies && Individuals"), QStringLiteral("companiesButton"));
    m_utilities = addBand(QStringLiteral("If you need to make a back-up, or change any other "
                                         "details, click on the 'Other Utilities' button."),
                          tr("&Other Utilities"), QStringLiteral("utilitiesButton"));
    // Hidden until activated() has opened a project; only then is there something to switch from.
    m_switch->hide();

    // A taller window keeps the bands together above the quit button.
    body()->addStretch(1);
    auto *quitRow = new QHBoxLayout;
    quitRow->addStretch();
    m_quit = new QToolButton(this);
    m_quit->setObjectName(QStringLiteral("quitButton"));
    m_quit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    m_quit->setIconSize(QSize(32, 32));
    m_quit->setText(tr("Quit System"));
    m_quit->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_quit->setAutoRaise(true);
    quitRow->addWidget(m_quit);
    body()->addLayout(quitRow);
    setEscapeButton(m_quit);

    connect(m_switch, &QPushButton::clicked, this, &MainMenuScreen::switchProject);
    connect(m_querySheets, &QPushButton::clicked, this, &MainMenuScreen::openQuerySheets);
    connect(m_companies, &QPushButton::clicked, this,
            [this] { openChild(QStringLiteral("COMPANY")); });
    connect(m_utilities, &QPushButton::clicked, this,
            [this] { openChild(QStringLiteral("OTHUTILS")); });
    connect(m_quit, &QToolButton::clicked, this, &MainMenuScreen::closeScreen);

    // Opening: the product's name, and the project of the database chosen first. This runs
    // before the menu shows, so that ending the program here leaves no screen half shown.
    m_product->setText(sv().systemname);
    setMainCaption(sv().systemname);
    // A project that is already set skips the list. Otherwise the second test reads what the list
    // left in the shared values, so openScreen() has to return only after the user has chosen or
    // given up.
    if (sv().project.isEmpty()) {
        ui().openScreen(QStringLiteral("MENUPROJ"));
        if (sv().project.isEmpty())
            ui().endProgram();
    }
}

// Builds one framed row, with the text on the left and its button on the right, and appends it to
// the body, so the order of the calls is the order on the screen. The frame and label names derive
// from the button's: "switchButton" gives "switchButtonBand" and "switchButtonText". The button is
// returned for the caller to connect.
QPushButton *MainMenuScreen::addBand(const QString &text, const QString &caption,
                                     const QString &name) {
    auto *band = new QFrame(this);
    band->setObjectName(name + QStringLiteral("Band"));
    band->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QHBoxLayout(band);
    auto *label = new QLabel(text, band);
    label->setObjectName(name + QStringLiteral("Text"));
    label->setWordWrap(true);
    // A wrapped label does not make its window tall enough for its lines: it is given the
    // height of its text at its narrowest, so that no line is cut off.
    label->setMinimumWidth(label->fontMetrics().averageCharWidth() * 45);
    // The width must be set first, as the height is computed from it. With an average character of
    // 7 pixels the label is at least 315 wide, and gets the height its text needs when wrapped at
    // 315. A wider label needs fewer lines, so this height is enough there too.
    label->setMinimumHeight(label->heightForWidth(label->minimumWidth()));
    layout->addWidget(label, 1);
    QPushButton *button = makeButton(band, caption, name);
    button->setMinimumWidth(button->fontMetrics().averageCharWidth() * 40);
    layout->addWidget(button);
    body()->addWidget(band);
    return button;
}

// Searches the top-level widgets and takes the first QMainWindow. The result is null while none
// exists, so callers must test it, as setMainCaption() does.
QMainWindow *MainMenuScreen::mainWindow() {
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *w : widgets) {
        if (auto *window = qobject_cast<QMainWindow *>(w))
            return window;
    }
    return nullptr;
}

void MainMenuScreen::setMainCaption(const QString &caption) {
    if (QMainWindow *window = mainWindow())
        window->setWindowTitle(caption);
}

// Runs on each return to the menu, so changes a child screen made to the dates or to the project's
// settings are replaced or read again here. The steps keep their order: the project is closed
// first and fetched again further down, after its folder has been made current.
void MainMenuScreen::activated() {
    SharedValues &values = sv();
    setMessage(QStringLiteral("Closing Tables ..."));
    context().closeProject();
    // The three values are filled in by one arg() call, so a "%2" inside a product or project name
    // stays text. Chained calls would replace it.
    setMainCaption(QStringLiteral("%1 Project:%2 Name:%3")
                       .arg(values.systemname, values.project, values.projtitle));

    const QDate today = QDate::currentDate();
    // All four dates restart at today; one value is read beforehand so that they cannot differ
    // around midnight.
    values.date = values.issudate = values.fromdate = values.todate = today;
    values.mcino.clear();

    setMessage(QStringLiteral("Opening Tables ..."));
    const QString folder = fileSystemPath(values.datalocation);
    // A folder that cannot be entered, or a list folder that cannot be made, does not keep the
    // menu from opening.
    ignoreFailures([&] { return QDir::setCurrent(folder); });
    for (const QString &name : {QStringLiteral("IssueLists"), QStringLiteral("DistLists")}) {
        // The search ignores case, so on a case-sensitive file system an existing "issuelists" is
        // accepted and no second folder "IssueLists" appears beside it.
        if (findEntryNoCase(folder, name).isEmpty())
            ignoreFailures([&] { return QDir(folder).mkpath(name); });
    }

    setMessage(QStringLiteral("Opening Tables POPNM"));
    Database &db = context().project();
    setMessage(QStringLiteral("Opening Tables POPPM"));
    values.inhibitdays = ProjectLoader::inhibitDays(values, db, QStringLiteral("SAT,SUN"));
    // The database itself stays open, and with it the presence lock, so that another copy of the
    // program cannot take the project to itself while this one works in it.
    setMessage({});

    if (values.project.isEmpty())
        ui().endProgram();
    m_version->setText(values.version.trimmed() + QLatin1Char(' ') + values.subver);
    m_project->setText(values.project);
    // From here on the shared values name a project, so switching away makes sense.
    m_switch->show();
}

void MainMenuScreen::openQuerySheets() {
    m_workLists.reset();
    // The screen lives on the stack and is gone when this method returns, so nothing may keep a
    // pointer to it after runChild().
    QuerySheetsScreen screen(context(), m_workLists);
    runChild(screen);
}

// The project is closed before the menu ends, so the main loop does not get control back with the
// old one still open.
void MainMenuScreen::switchProject() {
    context().closeProject();
    accept();
}

// Closing the menu means quitting, hence the question. When the user declines, nothing happens and
// the menu stays.
void MainMenuScreen::closeScreen() {
    if (ui().ask(QStringLiteral("Exit Now"), QStringLiteral("Quit System")))
        ui().endProgram();
}
