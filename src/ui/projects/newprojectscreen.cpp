/*
 * Collects what is needed to put projects on the workstation list and tells the caller through
 * sv().option which way was taken. setOption() decides which fields can be typed in and what the
 * main button says; proceed() then goes by m_option. createProject() adds one entry, scan() lets
 * the list search below a folder, and option 2 just returns so that the caller can start the
 * typing. A refused entry or a fruitless scan shows a message and leaves the screen open, with
 * sv().option still 0.
 */
#include "ui/projects/newprojectscreen.h"

#include "base/pathprocs.h"
#include "base/text.h"
#include "core/app/appcontext.h"
#include "core/projects/workstationlist.h"
#include "storage/schema.h"
#include "ui/framework/buttons.h"
#include "ui/projects/pickdatascreen.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
struct OptionText {
    const char *caption;
    const char *explanation;
    const char *button;
};

// Indexed by option number less one, so the order must match the radio button ids 1 to 3. Only the
// third explanation has a %1 for setOption() to fill.
const OptionText optionTexts[3] = {
    {"1. Specify Details Below (normally for Completely New Projects)",
     "Use this option to create new projects in new folders based on THE CURRENT BASE FOLDER AND "
     "THE PROJECT NUMBER - WHICH YOU CAN ENTER BELOW.\nIf you are TRYING TO ACCESS AN EXISTING "
     "PROJECT FROM THIS WORKSTATION SELECT OPTION 2.",
     "Ok Create Me a New Project"},
    {"2. Specify Details On Project List (normally for Existing Projects)",
     "Use this option to gain access to existing projects from this WORKSTATION - YOU WILL BE "
     "TAKEN BACK TO THE LIST OF PROJECTS AND WILL HAVE TO COMPLETE THE PATH AND DESCRIPTION "
     "MANUALLY.",
     "Take Me Back and Let Me Look for The Project"},
    {"3. Add All Projects below specified Data Path",
     "Use this option to get %1 to look for, and add, any projects THAT ARE BELOW THE DATA PATH "
     "YOU SPECIFY.\nTHIS OPTION IS USEFUL IF YOU HAVE LOST YOUR LIST OF PROJECTS OR WISH TO "
     "BRING IT\nUP TO DATE (WHEN OTHER NETWORK USERS HAVE CREATED PROJECTS).",
     "Start looking for projects"},
};

} // namespace

// Borrows the caller's list: m_ownList stays empty, and the list must outlive this screen.
NewProjectScreen::NewProjectScreen(AppContext &context, WorkstationList &list)
    : ScreenBase(context, QStringLiteral("NEWPROJ"), tr("New Project"))
    , m_list(&list) {
    build();
}

NewProjectScreen::NewProjectScreen(AppContext &context)
    : ScreenBase(context, QStringLiteral("NEWPROJ"), tr("New Project")) {
    // m_ownList keeps the opened list alive and m_list points to it. Should none be opened, m_list
    // is null and proceed() does nothing.
    m_ownList = WorkstationList::openExisting(sv().doclocation, sv().dtafile);
    m_list = m_ownList.get();
    build();
}

// Defined here because the header only forward-declares WorkstationList, and std::unique_ptr needs
// the complete type to delete it.
NewProjectScreen::~NewProjectScreen() = default;

void NewProjectScreen::build() {
    sv().option = 0;
    addHeading(tr("Add New Project"));

    auto *group = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        m_options[i] = new QRadioButton(QString::fromLatin1(optionTexts[i].caption), this);
        m_options[i]->setObjectName(QStringLiteral("option%1").arg(i + 1));
        group->addButton(m_options[i], i + 1);
        body()->addWidget(m_options[i]);
    }
    // idClicked is not emitted by setChecked(), so setOption() does not call itself again.
    connect(group, &QButtonGroup::idClicked, this, &NewProjectScreen::setOption);

    m_explanation = new QLabel(this);
    m_explanation->setObjectName(QStringLiteral("explanation"));
    m_explanation->setWordWrap(true);
    m_explanation->setTextFormat(Qt::PlainText);
    m_explanation->setMinimumHeight(m_explanation->fontMetrics().lineSpacing() * 5);
    body()->addWidget(m_explanation);

    auto *fields = new QGridLayout;
    m_number = new FieldEdit(Schema::projectNoWidth, FieldEdit::LetterCase::Upper, this);
    m_number->setObjectName(QStringLiteral("numberField"));
    m_description = makeDescriptionField(this, QStringLiteral("descriptionField"));
    // numberLeft() takes this text as the sign that no description has been typed yet.
    m_description->setValue(WorkstationList::newEntryDescription);
    m_path = makeFolderField(this, QStringLiteral("pathField"));
    m_path->setValue(sv().base_path);
    m_folder = makeChooserButton(this, QStringLiteral("folderButton"));
    fields->addWidget(new QLabel(tr("Project Number or Abbreviation"), this), 0, 0);
    fields->addWidget(m_number, 0, 1);
    fields->addWidget(new QLabel(tr("Project Title or Description"), this), 1, 0);
    fields->addWidget(m_description, 1, 1);
    fields->addWidget(new QLabel(tr("Data Path"), this), 2, 0);
    // The button shares the path's row with no gap left behind while it is hidden, so the path
    // box lines up with the boxes above.
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(m_path, 1);
    pathRow->addWidget(m_folder);
    fields->addLayout(pathRow, 2, 1);
    fields->setColumnStretch(1, 1);
    body()->addLayout(fields);

    m_main = makeButton(this, QString(), QStringLiteral("mainButton"));
    body()->addWidget(m_main);
    closeButton()->setToolTip(tr("Quit"));
    closeButton()->setAccessibleName(tr("Quit"));

    connect(m_number, &QLineEdit::editingFinished, this, &NewProjectScreen::numberLeft);
    connect(m_path, &QLineEdit::editingFinished, this, [this] {
        const QString finished = finishedFolder(m_path->text());
        if (finished != m_path->text())
            m_path->setText(finished);
    });
    connect(m_folder, &QPushButton::clicked, this, [this] {
        const QString shown = fileSystemPath(withoutTrailingBlanks(m_path->text()));
        const QString start = !shown.isEmpty() && QFileInfo(shown).isDir() ? shown : QString();
        const QString chosen = ui().chooseFolder(tr("Data Path"), start);
        if (!chosen.isEmpty())
            m_path->setValue(finishedFolder(QDir::toNativeSeparators(chosen)));
        // A folder dialog can change the current directory of the process, so it is set back to
        // the project's folder. An empty datalocation and MULTIPLE give no folder to go back to
        // and are passed over.
        if (!sv().datalocation.isEmpty() && sv().datalocation != u"MULTIPLE")
            QDir::setCurrent(fileSystemPath(sv().datalocation));
    });
    connect(m_main, &QPushButton::clicked, this, &NewProjectScreen::proceed);

    // Comes after all the widgets are made, because setOption() touches the fields, both buttons
    // and the explanation.
    setOption(1);
    keepRoomFor({m_folder});
    m_number->setFocus();
}

void NewProjectScreen::setOption(int option) {
    // Values out of range are pulled in, 0 to 1 and 7 to 3, so the array index below stays within
    // 0 to 2.
    m_option = std::clamp(option, 1, 3);
    m_options[m_option - 1]->setChecked(true);
    const OptionText &text = optionTexts[m_option - 1];
    QString explanation = QString::fromLatin1(text.explanation);
    if (m_option == 3)
        explanation = explanation.arg(sv().systemname);
    m_explanation->setText(explanation);
    m_main->setText(QString::fromLatin1(text.button));
    // Option 1 takes number and description and derives the path; option 2 takes nothing here;
    // option 3 takes only the path.
    m_number->setReadOnly(m_option != 1);
    m_description->setReadOnly(m_option != 1);
    m_path->setReadOnly(m_option != 3);
    // Tab stops only where the option lets the user type.
    for (QLineEdit *box : std::initializer_list<QLineEdit *>{m_number, m_description, m_path})
        box->setFocusPolicy(box->isReadOnly() ? Qt::ClickFocus : Qt::StrongFocus);
    m_folder->setVisible(m_option == 3);
}

void NewProjectScreen::numberLeft() {
    const QString number = m_number->text();
    m_appliedNumber = number;
    if (m_description->text() == WorkstationList::newEntryDescription)
        m_description->setValue(number);
    const QString safe = dosFile(withoutTrailingBlanks(number)).trimmed();
    const QString base = sv().base_path;
    // A number with nothing usable in it gives the bare base path, which createProject() refuses.
    m_path->setValue(safe.isEmpty() ? base : withSeparator(base + safe));
}

void NewProjectScreen::proceed() {
    if (!m_list)
        return;
    switch (m_option) {
    case 1:
        createProject();
        return;
    // Nothing is added here: PickDataScreen::addProject() sees the 2, makes or reuses a blank
    // entry and starts editing it.
    case 2:
        m_option = 2;
        sv().option = 2;
        accept();
        return;
    default:
        scan();
        return;
    }
}

// Checks the path, the description and the list's paths in turn; the first failure leaves the list
// unchanged and the screen open for another try.
void NewProjectScreen::createProject() {
    // The path follows the number also when the button is reached without leaving the field.
    if (m_number->text() != m_appliedNumber)
        numberLeft();
    const QString path = m_path->text();
    if (path == sv().base_path) {
        ui().error(QStringLiteral("You Must Specify a Unique Project Abbreviation"));
        return;
    }
    const QString description = withoutTrailingBlanks(m_description->text());
    if (m_list->findDescription(description)) {
        ui().error(QStringLiteral("A Project with this Description Already Exists"));
        return;
    }
    if (m_list->pathListedBelow(path)) {
        ui().error(QStringLiteral("An Entry For This Project Already Exists"));
        return;
    }
    // The new id is kept for addedId(), with which the caller makes the new row current.
    m_added = m_list->add(description, path);
    sv().option = 1;
    accept();
}

void NewProjectScreen::scan() {
    // The callback shows each text the scan reports and lets the window repaint. User input is
    // held back, so the user cannot close the screen or start a second scan from within this one.
    const WorkstationList::ScanResult result =
        m_list->scan(m_path->text(), sv().systemname, [this](const QString &text) {
            setMessage(text);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    switch (result.outcome) {
    case WorkstationList::ScanResult::Outcome::NotValid:
        ui().message({QStringLiteral("Problem"),
                      QStringLiteral("Sorry the path you have specified is NOT valid"),
                      Ui::Buttons::Ok, Ui::Icon::Warning, Ui::Answer::Ok});
        return;
    case WorkstationList::ScanResult::Outcome::NoneFound:
        ui().message({QStringLiteral("No Data"),
                      QStringLiteral("Sorry - No Project Folders Found in specified location"),
                      Ui::Buttons::Ok, Ui::Icon::Warning, Ui::Answer::Ok});
        return;
    case WorkstationList::ScanResult::Outcome::Done:
        break;
    }
    ui().message({QStringLiteral("Done"),
                  QStringLiteral("Located :%1 'Real' Possibilities.\nADDED :%2 Project(s) to the "
                                 "list.\n%3 Project(s) were found, but already existed in the "
                                 "list.\n%4 Folder(s) without any data to add.")
                      .arg(result.real)
                      .arg(result.added)
                      .arg(result.listed)
                      .arg(result.others),
                  Ui::Buttons::Ok, Ui::Icon::Warning, Ui::Answer::Ok});
    sv().option = 3;
    accept();
}

void NewProjectScreen::closeScreen() {
    sv().option = 0;
    reject();
}
