/*
 * Shows the settings and logo of one project and writes changes back. The constructor reads the
 * record, builds two tab pages and fills them through showSettings, which also takes the snapshot
 * that edits are measured against. Saving hands ProjectDetails three sets of settings: those last
 * known to be stored, those the boxes started with and those they show now, so that a change by
 * another user can be noticed and put to the user. The logo takes a separate path: it is stored as
 * soon as a picture is chosen and does not wait for the save button.
 */
#include "ui/projects/projectdetailsscreen.h"

#include "core/app/appcontext.h"
#include "core/editing/editconflict.h"
#include "core/projects/projectloader.h"
#include "ui/framework/buttons.h"
#include "ui/widgets/fieldedit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

namespace {
// Indexed like the day numbers, 0 = Sunday. The texts are button captions and also part of object
// names, so index 1 gives "dayMon" and "dayTextMon"; changing a text renames those objects too.
const std::array<QString, 7> dayNames = {
    QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
    QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat")};
} // namespace

ProjectDetailsScreen::ProjectDetailsScreen(AppContext &context, const QVariantList &args)
    : ScreenBase(context, QStringLiteral("EDITPROJ"), QStringLiteral("Edit Project Details"))
    , m_projectNo(args.value(0).toString()) {
    Database &db = context.project();
    SharedValues &values = sv();
    // Set before loadSettings below, which takes this value as the source for the project's days.
    values.inhibitdays = ProjectLoader::inhibitDays(values, db, QStringLiteral("SAT,SUN"));
    const std::optional<Record> project = ProjectDetails::findProject(db, m_projectNo);
    // A project that is not found is replaced by a blank POPPJ record, so the code below needs no
    // separate case for it.
    const Record record = project ? *project : Record(Schema::table(QStringLiteral("POPPJ")));
    m_asRead = ProjectDetails::loadSettings(db, record, values.inhibitdays);

    addHeading(tr("Edit Project Details"));

    auto *form = new QFormLayout;
    // Only the display is trimmed. m_projectNo keeps the number as it was passed in, and that form
    // goes to the lookups and saves.
    m_numberBox = new QLineEdit(m_projectNo.trimmed(), this);
    m_numberBox->setObjectName(QStringLiteral("projectNo"));
    m_numberBox->setReadOnly(true);
    m_numberBox->setEnabled(false);
    form->addRow(tr("Project"), m_numberBox);
    m_title = new FieldEdit(ProjectDetails::titleWidth, FieldEdit::LetterCase::AsTyped, this);
    m_title->setObjectName(QStringLiteral("projectTitle"));
    m_title->setMinimumWidth(m_title->fontMetrics().averageCharWidth() * 60);
    form->addRow(tr("Title"), m_title);
    body()->addLayout(form);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    // Both pages must be built before showLogo and showSettings run, because those write straight
    // into the widgets created here. The doubled ampersand shows as one; a single one would mark a
    // shortcut key.
    m_pages->addTab(buildLogoPage(), tr("Logo && Working Days"));
    m_pages->addTab(buildLabelsPage(), tr("Labels && Dates"));
    body()->addWidget(m_pages);

    auto *buttons = new QHBoxLayout;
    m_save = makeButton(this, tr("Save Project Details"), QStringLiteral("saveButton"));
    buttons->addWidget(m_save);
    buttons->addStretch();
    body()->addLayout(buttons);
    connect(m_save, &QPushButton::clicked, this, &ProjectDetailsScreen::save);

    showLogo(record.blob(QStringLiteral("LOGO")));
    showSettings(m_asRead);
    // A user with view-only rights sees the details and cannot store them.
    const bool viewOnly = values.viewOnly();
    m_save->setVisible(!viewOnly);
    // The logo button needs its own lock, since a new logo is stored without the save button.
    m_changeLogo->setEnabled(!viewOnly);
}

// Used for the first display and again when another user's version replaces the edits. It does not
// touch m_asRead; callers set that themselves.
void ProjectDetailsScreen::showSettings(const ProjectDetails::Settings &settings) {
    m_title->setValue(settings.title);
    for (int day = 0; day < 7; ++day) {
        // setChecked emits toggled only when the state changes, so a day that stays unchecked
        // would get no text or colour from the signal. The direct call to showDay covers that
        // case.
        m_days[day]->setChecked(settings.working[day]);
        showDay(day);
    }
    m_backupWarning->setChecked(settings.backupWarning);
    m_turnaround->setValue(settings.turnaround);
    m_useTemplates->setChecked(settings.useTemplates);
    (settings.usFormat ? m_us : m_european)->setChecked(true);
    // Read back from the boxes instead of copied from the argument, because a box can alter what
    // it is given. A stored turnaround of 120 is cut to 99 by the spin box; with 99 as the
    // starting point, an untouched box does not look like an edit.
    m_original = settingsShown();
}

QWidget *ProjectDetailsScreen::buildLogoPage() {
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);

    auto *logoRow = new QHBoxLayout;
    m_logo = new QLabel(page);
    m_logo->setObjectName(QStringLiteral("logo"));
    m_logo->setFrameShape(QFrame::Box);
    // With scaled contents the picture is stretched to fill the label and its proportions are not
    // kept: a square logo appears about twice as wide as it is high.
    m_logo->setFixedSize(240, 120);
    m_logo->setScaledContents(true);
    logoRow->addWidget(m_logo);
    m_changeLogo = makeButton(page, tr("Change Report Logo"), QStringLiteral("changeLogoButton"));
    logoRow->addWidget(m_changeLogo, 0, Qt::AlignBottom);
    logoRow->addStretch();
    layout->addLayout(logoRow);
    connect(m_changeLogo, &QPushButton::clicked, this, &ProjectDetailsScreen::changeLogo);

    auto *countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(tr("Normal Working Days :"), page));
    m_count = new QLabel(page);
    m_count->setObjectName(QStringLiteral("workingDayCount"));
    countRow->addWidget(m_count);
    countRow->addStretch();
    layout->addLayout(countRow);

    auto *grid = new QGridLayout;
    for (int day = 0; day < 7; ++day) {
        // The loop index is the grid column, the place in m_days and m_dayTexts and the index into
        // Settings::working, so all of them must keep Sunday first.
        QPushButton *toggle =
            makeButton(page, dayNames[day], QStringLiteral("day") + dayNames[day]);
        toggle->setCheckable(true);
        m_days[day] = toggle;
        auto *text = new QLabel(page);
        text->setObjectName(QStringLiteral("dayText") + dayNames[day]);
        text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        m_dayTexts[day] = text;
        grid->addWidget(toggle, 0, day);
        grid->addWidget(text, 1, day);
        // The day is captured by value, as the loop variable is gone by the time the button is
        // toggled.
        connect(toggle, &QPushButton::toggled, this, [this, day] { showDay(day); });
    }
    layout->addLayout(grid);
    layout->addStretch();
    return page;
}

QWidget *ProjectDetailsScreen::buildLabelsPage() {
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    m_backupWarning = new QCheckBox(tr("Display warning if not backed up after 7 Days"), page);
    m_backupWarning->setObjectName(QStringLiteral("backupWarning"));
    layout->addWidget(m_backupWarning);

    auto *row = new QHBoxLayout;
    row->addWidget(
        new QLabel(tr("Default No of WORKING Days allowed for response to queries :"), page));
    m_turnaround = new QSpinBox(page);
    m_turnaround->setObjectName(QStringLiteral("turnaround"));
    // The spin box forces values into this range, including those set by showSettings.
    m_turnaround->setRange(0, 99);
    row->addWidget(m_turnaround);
    row->addStretch();
    layout->addLayout(row);

    m_useTemplates = new QCheckBox(tr("Use Word Templates for Query && Response Sheets"), page);
    m_useTemplates->setObjectName(QStringLiteral("useTemplates"));
    layout->addWidget(m_useTemplates);

    auto *format = new QGroupBox(tr("Date Format"), page);
    format->setObjectName(QStringLiteral("dateFormat"));
    auto *formatLayout = new QVBoxLayout(format);
    m_european = new QRadioButton(tr("European Format (dd/mm/yyyy)"), format);
    m_european->setObjectName(QStringLiteral("europeanFormat"));
    m_us = new QRadioButton(tr("US Format (mm/dd/yyyy)"), format);
    m_us->setObjectName(QStringLiteral("usFormat"));
    // The group is exclusive by default, so checking one format clears the other. That is why
    // settingsShown can read the US button alone.
    auto *group = new QButtonGroup(format);
    group->addButton(m_european);
    group->addButton(m_us);
    formatLayout->addWidget(m_european);
    formatLayout->addWidget(m_us);
    layout->addWidget(format);
    layout->addStretch();
    return page;
}

// Recounts all seven days instead of adding or subtracting one, so running twice for the same
// toggle, once by signal and once from showSettings, does no harm. With Monday to Friday checked
// the count is 5.
void ProjectDetailsScreen::showDay(int day) {
    const bool working = m_days[day]->isChecked();
    m_days[day]->setStyleSheet(working ? QStringLiteral("color: rgb(0,0,0);")
                                       : QStringLiteral("color: rgb(255,0,0);"));
    m_dayTexts[day]->setText(working ? tr("Working") : tr("Not\nWorking"));
    int count = 0;
    for (QPushButton *toggle : m_days)
        count += toggle && toggle->isChecked() ? 1 : 0;
    m_count->setText(QString::number(count));
}

// Missing bytes and bytes that do not decode as a picture both empty the label, so an earlier logo
// does not stay on display.
void ProjectDetailsScreen::showLogo(const QByteArray &bytes) {
    QPixmap picture;
    if (!bytes.isEmpty() && picture.loadFromData(bytes))
        m_logo->setPixmap(picture);
    else
        m_logo->clear();
}

// Stores the picture at once, so leaving the screen without saving the details does not take the
// new logo back. The rights are checked here as well as on the button.
void ProjectDetailsScreen::changeLogo() {
    if (sv().viewOnly())
        return;
    const QString file = ui().choosePicture(sv().datalocation);
    if (file.isEmpty())
        return;
    Database &db = context().project();
    switch (ProjectDetails::storeLogo(db, m_projectNo, file)) {
    case ProjectDetails::LogoOutcome::Stored:
        // The logo is read back from the project, so the label shows what was stored and not the
        // chosen file. If the project can no longer be found, the label keeps its picture.
        if (const auto project = ProjectDetails::findProject(db, m_projectNo))
            showLogo(project->blob(QStringLiteral("LOGO")));
        break;
    case ProjectDetails::LogoOutcome::NoFile:
        break;
    case ProjectDetails::LogoOutcome::NotAPicture:
        ui().error(
            QStringLiteral("The file is not a picture that can be used as a logo:\n%1").arg(file));
        break;
    case ProjectDetails::LogoOutcome::ProjectVanished:
        ui().error(ProjectDetails::refusalText(ProjectDetails::SaveOutcome::ProjectVanished));
        break;
    }
}

ProjectDetails::Settings ProjectDetailsScreen::settingsShown() const {
    ProjectDetails::Settings s;
    s.title = m_title->text();
    for (int day = 0; day < 7; ++day)
        s.working[day] = m_days[day]->isChecked();
    s.backupWarning = m_backupWarning->isChecked();
    s.turnaround = m_turnaround->value();
    s.useTemplates = m_useTemplates->isChecked();
    s.usFormat = m_us->isChecked();
    return s;
}

// Tries until the settings are stored, refused or replaced by the other user's. The edits are
// taken once, before the loop, so each retry sends the same values. Only a successful save closes
// the screen.
void ProjectDetailsScreen::save() {
    const ProjectDetails::Settings edited = settingsShown();
    for (;;) {
        const ProjectDetails::SettingsSave outcome = ProjectDetails::saveSettings(
            context().project(), sv(), m_projectNo, m_asRead, m_original, edited);
        if (outcome.result == ProjectDetails::SaveOutcome::Changed) {
            // Either way their version is what the next save is checked against.
            m_asRead = outcome.theirs;
            // Keeping one's own edits goes round again with m_asRead now holding the other
            // version, so the same change is not reported twice; a further change made meanwhile
            // raises the question anew.
            if (EditConflict::ask(ui(), EditConflict::Subject::ProjectDetails) ==
                EditConflict::Choice::KeepMine)
                continue;
            // The user's edits are dropped here: the boxes and m_original both take the other
            // version, and the screen stays open for new changes.
            showSettings(m_asRead);
            return;
        }
        if (outcome.result != ProjectDetails::SaveOutcome::Saved) {
            ui().error(ProjectDetails::refusalText(outcome.result));
            return;
        }
        accept();
        return;
    }
}
