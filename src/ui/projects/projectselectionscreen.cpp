/*
 * Runs one dialog in two views: an entry view, where number and title are typed and a project is
 * created, and a selection view, where both boxes are locked and the project can be edited or
 * selected. activated() picks the record to show into m_current, and the view follows from whether
 * that record has a number. A successful save moves from entry to selection. Selecting reloads the
 * project and accepts the dialog; closing rejects it, after an offer to apply the details when
 * they may have changed. m_modified remembers for that offer that a save or an edit was started.
 */
#include "ui/projects/projectselectionscreen.h"

#include "core/app/appcontext.h"
#include "core/projects/projectdetails.h"
#include "core/projects/projectloader.h"
#include "ui/framework/boxwidth.h"
#include "ui/framework/buttons.h"
#include "ui/widgets/fieldedit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

ProjectSelectionScreen::ProjectSelectionScreen(AppContext &context)
    : ScreenBase(context, QStringLiteral("MENUPROJ"), QStringLiteral("Select Project")) {
    addHeading(tr("Project Selection Menu"));

    auto *form = new QFormLayout;
    // Typed (and pasted) characters turn into upper case; text put in by the screen stays as it is.
    m_number = new FieldEdit(ProjectDetails::numberWidth, FieldEdit::LetterCase::Upper, this);
    m_number->setObjectName(QStringLiteral("projectNo"));
    m_number->setFixedWidth(boxWidth(m_number, ProjectDetails::numberWidth, u'W'));
    form->addRow(tr("Project No."), m_number);
    m_title = new FieldEdit(ProjectDetails::titleWidth, FieldEdit::LetterCase::Upper, this);
    m_title->setObjectName(QStringLiteral("projectTitle"));
    m_title->setMinimumWidth(m_title->fontMetrics().averageCharWidth() * 60);
    form->addRow(tr("Title"), m_title);
    body()->addLayout(form);

    auto *buttons = new QHBoxLayout;
    m_save = makeButton(this, tr("Save Project Details"), QStringLiteral("saveButton"));
    m_edit = makeButton(this, tr("Edit Project Details"), QStringLiteral("editButton"));
    m_select = makeButton(this, tr("Select Project"), QStringLiteral("selectButton"));
    for (QPushButton *b : {m_save, m_edit, m_select})
        buttons->addWidget(b);
    buttons->addStretch();
    body()->addLayout(buttons);
    body()->addStretch(1);

    connect(m_number, &QLineEdit::editingFinished, this, &ProjectSelectionScreen::cleanNumberBox);
    connect(m_save, &QPushButton::clicked, this, &ProjectSelectionScreen::saveProject);
    connect(m_edit, &QPushButton::clicked, this, &ProjectSelectionScreen::editProject);
    connect(m_select, &QPushButton::clicked, this, &ProjectSelectionScreen::selectProject);
}

QString ProjectSelectionScreen::currentNumber() const {
    return m_current ? m_current->trimmed(QStringLiteral("PROJECTNO")) : QString();
}

// Looks the record up again on each call, so m_current comes from the database and not from an
// earlier activation.
void ProjectSelectionScreen::activated() {
    const QList<Record> projects = ProjectDetails::projects(context().project());
    m_current.reset();
    // The session's project is preferred, and the first record stands in when its number is blank
    // or matches none. With projects 100 and 200, a session number of 200 picks the second, while
    // 300 runs through the loop and leaves 100.
    const QString wanted = sv().project.trimmed();
    if (!wanted.isEmpty()) {
        for (const Record &r : projects) {
            if (r.trimmed(QStringLiteral("PROJECTNO")) == wanted) {
                m_current = r;
                break;
            }
        }
    }
    if (!m_current && !projects.isEmpty())
        m_current = projects.first();
    m_number->setValue(currentNumber());
    m_title->setValue(m_current ? m_current->text(QStringLiteral("PROJTITLE")) : QString());
    // A record with a blank number counts as no project here: the entry view opens although
    // m_current is set.
    if (currentNumber().isEmpty())
        showEntry();
    else
        showSelection();
}

void ProjectSelectionScreen::showSelection() {
    setMessage(
        QStringLiteral("Click 'Select Project' to continue, or 'Edit Project' to set Defaults "));
    m_number->setEnabled(false);
    m_title->setEnabled(false);
    m_save->hide();
    m_edit->show();
    // View-only rights block editing but not selecting, so such a user can still go on with the
    // project.
    m_edit->setEnabled(!sv().viewOnly());
    m_select->show();
    m_select->setEnabled(true);
    m_select->setDefault(true);
    m_select->setFocus();
}

void ProjectSelectionScreen::showEntry() {
    setMessage(QStringLiteral(
        "Complete Project No. & Title - Then Click on 'Save Project Details' to Save."));
    // The proposal replaces whatever activated() put into the number box. The title is treated
    // differently: a text already there is kept, and the session's title fills the box when it is
    // empty.
    m_number->setValue(ProjectDetails::proposedNumber(sv().datalocation));
    if (m_title->text().isEmpty() && !sv().projtitle.isEmpty())
        m_title->setValue(sv().projtitle);
    m_number->setEnabled(true);
    m_title->setEnabled(true);
    m_save->show();
    // A user with view-only rights cannot make the project record.
    m_save->setEnabled(!sv().viewOnly());
    m_edit->hide();
    m_select->hide();
    m_number->setFocus();
}

void ProjectSelectionScreen::cleanNumberBox() {
    // In the selection view the box is disabled and shows the number as stored, which must not be
    // rewritten.
    if (m_number->isEnabled())
        m_number->setValue(ProjectDetails::cleanNumber(m_number->text()));
}

void ProjectSelectionScreen::saveProject() {
    // Cleaned here as well, before the text is read below, so that createProject() gets the
    // cleaned number even if the box has not reported the end of editing.
    cleanNumberBox();
    Database &db = context().project();
    const QString number = m_number->text();
    const auto outcome = ProjectDetails::createProject(db, sv(), number, m_title->text());
    // After a refusal the entry view stays open with the typed values, and m_current and
    // m_modified keep their state.
    if (outcome != ProjectDetails::CreateOutcome::Created) {
        ui().error(ProjectDetails::refusalText(outcome));
        return;
    }
    // Read back from the database, so that later steps work with the record as it was stored.
    m_current = ProjectDetails::findProject(db, number);
    showSelection();
    m_modified = true;
}

void ProjectSelectionScreen::editProject() {
    // Set before the child screen opens and whatever its outcome, so closing afterwards asks its
    // question even if the edit changed nothing.
    m_modified = true;
    openChild(QStringLiteral("EDITPROJ"), {currentNumber()});
}

void ProjectSelectionScreen::selectProject() {
    if (currentNumber().isEmpty()) {
        ui().message({QStringLiteral("Select a Project"),
                      QStringLiteral("Sorry, You Must have a Project to go further"),
                      Ui::Buttons::Ok, Ui::Icon::Warning, Ui::Answer::Ok});
        return;
    }
    // The project is reloaded before the dialog is accepted, so that a caller seeing it accepted
    // finds the reload done.
    ProjectLoader::reloadProject(context(), currentNumber());
    accept();
}

void ProjectSelectionScreen::closeScreen() {
    // The question also comes when the session has no project yet, even if nothing was touched.
    // Either answer ends in reject(), and a yes without a current record applies nothing.
    if (m_modified || sv().project.isEmpty()) {
        const bool apply = ui().ask(QStringLiteral("Modified Details"),
                                    QStringLiteral("You May Have Modified The Project Details.\n"
                                                   "Do you want to apply them from Now"));
        if (apply && m_current)
            ProjectLoader::apply(context(), *m_current, ProjectLoader::Mode::Quiet);
    }
    reject();
}
