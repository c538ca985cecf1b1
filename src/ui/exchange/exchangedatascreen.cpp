/*
 * Builds the form common to export and import and leaves the transfer itself to the subclass. The
 * Texts argument supplies the wording that differs and the starting state of the check boxes; the
 * action button calls the virtual perform(). Check boxes, their object names and their captions
 * are matched to ExchangeFiles::allGroups() by position, so the order must agree in all of them.
 */
#include "ui/exchange/exchangedatascreen.h"

#include "base/pathprocs.h"
#include "core/app/appcontext.h"
#include "ui/framework/buttons.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLineEdit *displayBox(QWidget *parent, const QString &name, const QString &text) {
    auto *box = new QLineEdit(text, parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

// Button captions show an ampersand only when it is doubled.
QString caption(QString text) {
    // "Company & Recipient Details" becomes "Company && Recipient Details"; callers pass plain
    // text, as an ampersand already doubled would end up as four.
    return text.replace(QStringLiteral("&"), QStringLiteral("&&"));
}

// Parallel to m_groups and Texts::groupBoxes: the second entry names the box captioned
// groupBoxes[1].
const std::array<const char *, 4> boxNames = {"projectBaseBox", "generalDefaultsBox",
                                              "companiesBox", "calendarBox"};
} // namespace

ExchangeDataScreen::ExchangeDataScreen(AppContext &context, const Texts &texts)
    : ScreenBase(context, texts.screenName, texts.caption) {
    addHeading(texts.heading);

    auto *form = new QFormLayout;
    m_project = displayBox(this, QStringLiteral("projectRef"), sv().project);
    form->addRow(tr("Project Ref."), m_project);
    m_dataFolder = displayBox(this, QStringLiteral("dataPath"), sv().datalocation);
    m_dataFolder->setMinimumWidth(m_dataFolder->fontMetrics().averageCharWidth() * 60);
    form->addRow(tr("Path To Tollivant Data"), m_dataFolder);
    auto *folderRow = new QHBoxLayout;
    m_folder = displayBox(this, QStringLiteral("exchangePath"), sv().export_path);
    folderRow->addWidget(m_folder, 1);
    m_browse = makeButton(this, QStringLiteral("..."), QStringLiteral("browseButton"));
    folderRow->addWidget(m_browse);
    form->addRow(texts.folderLabel, folderRow);
    body()->addLayout(form);

    auto *groups = new QGroupBox(texts.groupsTitle, this);
    groups->setObjectName(QStringLiteral("groups"));
    auto *groupsLayout = new QVBoxLayout(groups);
    for (size_t i = 0; i < m_groups.size(); ++i) {
        m_groups[i] = new QCheckBox(caption(texts.groupBoxes[i]), groups);
        m_groups[i]->setObjectName(QString::fromLatin1(boxNames[i]));
        m_groups[i]->setChecked(texts.ticked);
        groupsLayout->addWidget(m_groups[i]);
    }
    body()->addWidget(groups);

    auto *buttons = new QHBoxLayout;
    m_action = makeButton(this, texts.button, texts.buttonName);
    buttons->addWidget(m_action);
    buttons->addStretch(1);
    body()->addLayout(buttons);

    connect(m_browse, &QPushButton::clicked, this, [this] { browse(); });
    // The virtual call happens on a click, after construction, so it reaches the subclass's
    // override.
    connect(m_action, &QPushButton::clicked, this, [this] { perform(); });
}

QCheckBox *ExchangeDataScreen::groupBox(ExchangeFiles::Group group) const {
    // The group's position in allGroups() is the index, so the argument must be in that list; a
    // group outside it has no box.
    return m_groups[size_t(ExchangeFiles::allGroups().indexOf(group))];
}

// The result follows the order of allGroups(), not the order of ticking, and is empty when nothing
// is ticked.
QList<ExchangeFiles::Group> ExchangeDataScreen::chosenGroups() const {
    QList<ExchangeFiles::Group> chosen;
    for (const ExchangeFiles::Group group : ExchangeFiles::allGroups())
        if (groupBox(group)->isChecked())
            chosen << group;
    return chosen;
}

void ExchangeDataScreen::browse() {
    const QString chosen = ui().chooseFolder(tr("Path To Export"), m_folder->text());
    // An empty answer from the chooser empties the box too; the former folder isn't kept.
    m_folder->setText(chosen.isEmpty() ? QString() : withSeparator(chosen));
}
