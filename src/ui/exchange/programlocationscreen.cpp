/*
 * Lays out the frame for picking a program: heading, folder and file fields, a details area, then
 * "Save". The subclass fills the details area and connects the chooser button itself, with its own
 * title, while "Save" is connected here to the virtual save(). chooseProgram() changes just the
 * two fields, which hold the choice until save() reads them.
 */
#include "ui/exchange/programlocationscreen.h"

#include "base/pathprocs.h"
#include "core/app/appcontext.h"
#include "core/app/toollocations.h"
#include "ui/framework/buttons.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QLabel *explanationLabel(QWidget *parent, const QString &name, const QString &text) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

ProgramLocationScreen::ProgramLocationScreen(AppContext &context, const QString &screenName,
                                             const QString &caption)
    : ScreenBase(context, screenName, caption) {
    addHeading(caption);

    const auto display = [this](const QString &name) {
        auto *field = new QLineEdit(this);
        field->setObjectName(name);
        // Read-only and without focus, so the user can't type a folder and file name that don't
        // belong together; showProgram() sets both at once.
        field->setReadOnly(true);
        field->setFocusPolicy(Qt::NoFocus);
        field->setMinimumWidth(field->fontMetrics().horizontalAdvance(u'M') * 28);
        return field;
    };
    m_folderField = display(QStringLiteral("folderField"));
    m_fileField = display(QStringLiteral("fileField"));
    m_choose =
        makeButton(this, QStringLiteral("..."), QStringLiteral("chooseButton"), AutoDefault::On);
    auto *form = new QFormLayout;
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folderField, 1);
    folderRow->addWidget(m_choose);
    form->addRow(tr("Location of Executable"), folderRow);
    form->addRow(tr("File Name"), m_fileField);
    body()->addLayout(form);

    // Added while still empty, between the form and the button row, so whatever a subclass adds
    // later still appears above "Save".
    m_details = new QVBoxLayout;
    body()->addLayout(m_details);

    auto *row = new QHBoxLayout;
    row->addStretch();
    m_save = makeButton(this, tr("Save"), QStringLiteral("saveButton"), AutoDefault::On);
    row->addWidget(m_save);
    body()->addLayout(row);

    // save() is pure virtual in this class; calling it from the click and not from the constructor
    // ensures that the subclass is complete.
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
}

QString ProgramLocationScreen::programFilter() {
#ifdef Q_OS_WIN
    return tr("Programs (*.exe *.bat)");
#else
    // Programs here carry no extension; scripts usually end in .sh.
    return tr("Programs (*)");
#endif
}

// Only the display changes; the shared settings aren't touched here.
void ProgramLocationScreen::showProgram(const QString &folder, const QString &file) {
    m_folderField->setText(folder);
    m_fileField->setText(file);
}

void ProgramLocationScreen::chooseProgram(const QString &title) {
    const QString shown = m_folderField->text();
    // The chooser starts in the shown folder when it is there.
    const QString start = !shown.trimmed().isEmpty() && QFileInfo(fileSystemPath(shown)).isDir()
                              ? fileSystemPath(shown)
                              : QString();
    const QString chosen = ui().chooseFile(title, start, programFilter());
    // Without a chosen file both fields keep what they showed.
    if (chosen.isEmpty())
        return;
    // Converted before it is split, so that the fields show the platform's separators: on Windows
    // C:/Tools/arc.exe becomes C:\Tools\arc.exe.
    const QString path = QDir::toNativeSeparators(chosen);
    showProgram(ToolLocations::folderPart(path), ToolLocations::filePart(path));
}
