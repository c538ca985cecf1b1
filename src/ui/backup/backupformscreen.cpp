/*
 * Builds a form with a folder to choose, the project's reference and data folder for display, and
 * one action button. The caller supplies the screen name, the labels and the button's text, and
 * the button leads to runAction(). The chosen folder is held in m_folder, which setFolder()
 * changes together with the field that shows it.
 */
#include "ui/backup/backupformscreen.h"

#include "base/pathprocs.h"
#include "core/app/appcontext.h"
#include "core/backup/backup.h"
#include "ui/framework/buttons.h"
#include "ui/framework/captions.h"

#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Makes a field that only shows text: it cannot be edited and the Tab key passes over it. Its
// least width is thirty letters M, so 300 pixels when an M takes 10.
QLineEdit *displayField(QWidget *parent, const QString &name, const QString &text) {
    auto *field = new QLineEdit(text, parent);
    field->setObjectName(name);
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    field->setMinimumWidth(field->fontMetrics().horizontalAdvance(u'M') * 30);
    return field;
}
} // namespace

BackupFormScreen::BackupFormScreen(AppContext &context, const QString &screenName,
                                   const QString &caption, const QString &folderLabel,
                                   const QString &actionText, const QString &actionName)
    : ScreenBase(context, screenName, caption) {
    addHeading(caption);

    auto *form = new QFormLayout;
    m_folderField = displayField(this, QStringLiteral("folderField"), QString());
    m_choose = makeButton(this, QStringLiteral("..."), QStringLiteral("chooseFolderButton"),
                          AutoDefault::On);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folderField, 1);
    folderRow->addWidget(m_choose);
    form->addRow(folderLabel, folderRow);
    form->addRow(tr("Project Ref."),
                 displayField(this, QStringLiteral("projectField"), sv().project.trimmed()));
    form->addRow(Captions::literal(tr("Path To %1 Data").arg(sv().systemname)),
                 displayField(this, QStringLiteral("dataFolderField"),
                              QDir::toNativeSeparators(sv().datalocation)));
    body()->addLayout(form);

    auto *row = new QHBoxLayout;
    row->addStretch();
    m_action = makeButton(this, actionText, actionName, AutoDefault::On);
    row->addWidget(m_action);
    body()->addLayout(row);

    // Comes after the fields are made, because setFolder() writes to m_folderField at once.
    setFolder(sv().export_path);
    connect(m_choose, &QPushButton::clicked, this, &BackupFormScreen::chooseFolder);
    connect(m_action, &QPushButton::clicked, this, [this] { runAction(); });
}

// m_folder keeps the path as Backup::backupFolder() returns it, while the field gets the
// platform's separators. Code that needs the folder should read m_folder, not the field's text.
void BackupFormScreen::setFolder(const QString &folder) {
    m_folder = Backup::backupFolder(folder);
    m_folderField->setText(QDir::toNativeSeparators(m_folder));
}

// The chooser is given the current folder as its starting point, and its answer replaces that
// folder without a further question.
void BackupFormScreen::chooseFolder() {
    // A cancelled chooser empties the field.
    setFolder(ui().chooseFolder(tr("Path To Export"), fileSystemPath(m_folder)));
}
