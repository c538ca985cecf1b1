/*
 * Shows the workstation's projects in a grid, changes that list, and on selection puts the chosen
 * folder and title into sv(). m_list is the store, m_entries a copy of it that refresh() renews
 * along with the grid, and the two fields show the current row through showCurrent(). A change is
 * written to m_list first; then the grid is refreshed, a row made current and its fields shown, in
 * that order. m_editing divides browsing from editing and decides which buttons and fields are
 * live. The field helpers at the top also serve the New Project screen.
 */
#include "ui/projects/pickdatascreen.h"

#include "base/pathprocs.h"
#include "base/text.h"
#include "core/app/appcontext.h"
#include "ui/framework/buttons.h"
#include "ui/projects/finddatascreen.h"
#include "ui/projects/newprojectscreen.h"
#include "ui/widgets/recordgrid.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QSysInfo>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

FieldEdit *makeDescriptionField(QWidget *parent, const QString &name) {
    auto *edit = new FieldEdit(fieldWidthOf(QStringLiteral("DTAFILES"), QStringLiteral("DESC")),
                               FieldEdit::LetterCase::Upper, parent);
    edit->setObjectName(name);
    return edit;
}

// Upper case is forced only where paths ignore case; elsewhere it could name a different folder.
FieldEdit *makeFolderField(QWidget *parent, const QString &name) {
    auto *edit = new FieldEdit(fieldWidthOf(QStringLiteral("DTAFILES"), QStringLiteral("PATH")),
                               WorkstationList::pathsIgnoreCase() ? FieldEdit::LetterCase::Upper
                                                                  : FieldEdit::LetterCase::AsTyped,
                               parent);
    edit->setObjectName(name);
    return edit;
}

QString finishedFolder(const QString &typed) {
    const QString folder = withoutTrailingBlanks(typed);
    if (folder.endsWith(u':'))
        return folder;
    return withSeparator(folder);
}

PickDataScreen::PickDataScreen(AppContext &context)
    : ScreenBase(context, QStringLiteral("PICKDATA"), tr("Pick Database")) {
    addHeading(tr("Query Databases Available from This Workstation"));

    auto *middle = new QHBoxLayout;
    m_grid = new RecordGrid(this);
    m_grid->setObjectName(QStringLiteral("projectList"));
    m_grid->setColumns({tr("Description")});
    m_grid->setMinimumWidth(360);
    middle->addWidget(m_grid, 3);

    auto *side = new QVBoxLayout;
    auto *product = new QLabel(sv().systemname, this);
    product->setObjectName(QStringLiteral("productName"));
    QFont big = product->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 2);
    product->setFont(big);
    product->setAlignment(Qt::AlignCenter);
    side->addWidget(product);
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("picture"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(64, 64));
    picture->setAccessibleDescription(tr("A network drive"));
    picture->setAlignment(Qt::AlignCenter);
    side->addWidget(picture);
    auto *versionCaption = new QLabel(tr("Version"), this);
    versionCaption->setAlignment(Qt::AlignCenter);
    side->addWidget(versionCaption);
    m_version = new QLabel(this);
    m_version->setObjectName(QStringLiteral("versionLabel"));
    m_version->setAlignment(Qt::AlignCenter);
    m_version->setTextFormat(Qt::PlainText);
    side->addWidget(m_version);
    side->addStretch(1);
    middle->addLayout(side, 1);
    body()->addLayout(middle, 1);

    auto *details = new QGridLayout;
    m_description = makeDescriptionField(this, QStringLiteral("descriptionField"));
    m_path = makeFolderField(this, QStringLiteral("pathField"));
    m_folder = makeChooserButton(this, QStringLiteral("folderButton"));
    details->addWidget(new QLabel(tr("Description"), this), 0, 0);
    details->addWidget(m_description, 0, 1);
    details->addWidget(new QLabel(tr("Data Path"), this), 1, 0);
    // The button shares the path's row with no gap left behind while it is hidden, so the path
    // box lines up with the description.
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(m_path, 1);
    pathRow->addWidget(m_folder);
    details->addLayout(pathRow, 1, 1);
    details->setColumnStretch(1, 1);
    body()->addLayout(details);

    auto *buttons = new QHBoxLayout;
    m_add = makeButton(this, tr("Add"), QStringLiteral("addButton"));
    m_edit = makeButton(this, tr("Edit"), QStringLiteral("editButton"));
    m_save = makeButton(this, tr("Save"), QStringLiteral("saveButton"));
    m_abandon = makeButton(this, tr("Abandon Changes"), QStringLiteral("abandonButton"));
    m_delete = makeButton(this, tr("Delete"), QStringLiteral("deleteButton"));
    m_find = makeButton(this, tr("Find"), QStringLiteral("findButton"));
    m_select = makeButton(this, tr("Select Project"), QStringLiteral("selectButton"));
    for (QPushButton *b : {m_add, m_edit, m_save, m_abandon, m_delete, m_find})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(m_select);
    body()->addLayout(buttons);
    closeButton()->setToolTip(tr("Quit"));
    closeButton()->setAccessibleName(tr("Quit"));

    connect(m_add, &QPushButton::clicked, this, &PickDataScreen::addProject);
    connect(m_edit, &QPushButton::clicked, this, &PickDataScreen::edit);
    connect(m_save, &QPushButton::clicked, this, &PickDataScreen::save);
    connect(m_abandon, &QPushButton::clicked, this, &PickDataScreen::abandon);
    connect(m_folder, &QPushButton::clicked, this, &PickDataScreen::chooseFolder);
    connect(m_delete, &QPushButton::clicked, this, &PickDataScreen::remove);
    connect(m_select, &QPushButton::clicked, this, &PickDataScreen::select);
    connect(m_find, &QPushButton::clicked, this, &PickDataScreen::find);
    connect(m_path, &QLineEdit::editingFinished, this, &PickDataScreen::finishPath);
    // While editing, a change of row must not overwrite what has been typed in the fields.
    connect(m_grid, &RecordGrid::currentRowChanged, this, [this] {
        if (!m_editing)
            showCurrent();
    });
    // Activating a row does the same as Select Project, under the same conditions, so a row
    // without a path is not opened.
    connect(m_grid, &RecordGrid::activated, this, [this] {
        if (!m_editing && m_select->isEnabled())
            select();
    });

    // The order matters: openList() may hide the grid, so the widgets exist first; refresh() reads
    // m_list, so the list is opened before it.
    openList();
    setEditing(false);
    keepRoomFor({m_save, m_abandon, m_folder});
    refresh();
    // select() stores the description in lastproject. If it is no longer listed, the grid's own
    // current row stays.
    if (const auto last = m_list->findDescription(sv().lastproject))
        setCurrentId(last->id);
    showCurrent();
}

PickDataScreen::~PickDataScreen() = default;

// Fills m_list, or explains why it cannot and ends the program. docdefault picks the advice: a
// default location that is missing, or one given on the command line.
void PickDataScreen::openList() {
    const QString folder = sv().doclocation;
    switch (WorkstationList::open(folder, sv().dtafile, m_list)) {
    case WorkstationList::Opening::Opened:
        return;
    case WorkstationList::Opening::FolderMissing:
        m_grid->hide();
        ui().message(
            {QStringLiteral("Folder : %1 Does not exist.").arg(folder),
             sv().docdefault
                 ? QStringLiteral("Unable to use the default location for creating list of Query "
                                  "Registers.\nTry specifying one on the command line e.g. "
                                  "-PS:\\APPS\\TOLLIVANT\\")
                 : QStringLiteral("Unable to use the location specified as a parameter on the "
                                  "command line\nfor creating list of Query Registers."),
             Ui::Buttons::Ok, Ui::Icon::Warning, Ui::Answer::Ok});
        ui().endProgram();
        return;
    case WorkstationList::Opening::NotAvailable:
        m_grid->hide();
        // The two-argument arg() fills both markers in one pass, so a percent sign in the folder
        // name is not taken for a marker. Folder and file name are joined directly, so the folder
        // has to end in a separator.
        ui().message({QStringLiteral("File: %1%2.dbc is Not Available.").arg(folder, sv().dtafile),
                      QStringLiteral("Unable to Access the list of Query Registers.\n"
                                     "It seems to be locked!"),
                      Ui::Buttons::Ok, Ui::Icon::Warning, Ui::Answer::Ok});
        ui().endProgram();
    }
}

void PickDataScreen::activated() {
    m_version->setText(sv().version.trimmed() + QLatin1Char(' ') + sv().subver + QLatin1Char('\n') +
                       QSysInfo::prettyProductName());
    refresh();
    if (!m_editing)
        m_grid->view()->setFocus();
}

qint64 PickDataScreen::currentId() const {
    const QVariant key = m_grid->currentKey();
    return key.isValid() ? key.toLongLong() : 0;
}

void PickDataScreen::setCurrentId(qint64 id) {
    const int row = m_grid->findRowByKey(id);
    if (row >= 0)
        m_grid->setCurrentRow(row);
}

void PickDataScreen::refresh() {
    // Renewed before setRows(), because a change of row in the grid runs showCurrent(), which
    // looks the row up in m_entries.
    m_entries = m_list->entries();
    QList<RecordGrid::Row> rows;
    rows.reserve(m_entries.size());
    for (const WorkstationList::Entry &e : m_entries) {
        RecordGrid::Row row;
        row.cells = QStringList{e.description};
        row.key = e.id;
        rows.append(row);
    }
    m_grid->setRows(std::move(rows));
    if (!m_editing)
        showCurrent();
}

void PickDataScreen::showCurrent() {
    const qint64 id = currentId();
    // Looked up by id, not by row number, so it does not depend on the grid's order. With no match
    // the fields are emptied.
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [id](const WorkstationList::Entry &e) { return e.id == id; });
    if (it == m_entries.end()) {
        m_description->clear();
        m_path->clear();
    } else {
        m_description->setValue(it->description);
        m_path->setValue(it->path);
    }
    updateButtons();
}

void PickDataScreen::updateButtons() {
    const qint64 id = currentId();
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [id](const WorkstationList::Entry &e) { return e.id == id; });
    const bool hasRow = it != m_entries.end();
    m_add->setEnabled(!m_editing);
    m_find->setEnabled(!m_editing);
    m_edit->setEnabled(!m_editing && hasRow);
    m_delete->setEnabled(!m_editing && hasRow);
    // hasRow is tested before the iterator is used, since it may be the end of the list. An entry
    // with an empty path can be edited or deleted but not selected.
    m_select->setEnabled(!m_editing && hasRow && !it->path.isEmpty());
}

// The flag is set first because updateButtons() reads it. The grid is locked during an edit
// because save() writes to whichever row is current.
void PickDataScreen::setEditing(bool editing) {
    m_editing = editing;
    m_grid->setEnabled(!editing);
    m_description->setReadOnly(!editing);
    m_path->setReadOnly(!editing);
    m_description->setFocusPolicy(editing ? Qt::StrongFocus : Qt::NoFocus);
    m_path->setFocusPolicy(editing ? Qt::StrongFocus : Qt::NoFocus);
    m_save->setVisible(editing);
    m_abandon->setVisible(editing);
    m_folder->setVisible(editing);
    updateButtons();
    if (editing)
        m_description->setFocus();
}

void PickDataScreen::finishPath() {
    const QString finished = finishedFolder(m_path->text());
    // setText() moves the cursor and drops the undo history, so a path already finished is left
    // alone.
    if (finished != m_path->text())
        m_path->setText(finished);
}

void PickDataScreen::addProject() {
    // The child works on this screen's own list object, so refresh() sees what it added. Its
    // result comes back in sv().option.
    NewProjectScreen child(context(), *m_list);
    runChild(child);
    if (sv().option == 2) {
        const QString blank;
        // Reuses a blank new entry if one is left over, instead of adding another.
        auto row = m_list->find(WorkstationList::newEntryDescription, blank);
        const qint64 id = row ? row->id : m_list->add(WorkstationList::newEntryDescription, blank);
        refresh();
        // The row is made current and shown before editing starts, because save() updates the
        // current row and the grid is locked from then on.
        setCurrentId(id);
        showCurrent();
        setEditing(true);
    } else if (sv().option == 1) {
        refresh();
        setCurrentId(child.addedId());
        showCurrent();
        m_grid->view()->setFocus();
    }
}

void PickDataScreen::edit() {
    if (currentId() == 0)
        return;
    setEditing(true);
}

void PickDataScreen::save() {
    finishPath();
    const QString description = withoutTrailingBlanks(m_description->text());
    const QString path = m_path->text();
    if (description.startsWith(WorkstationList::newEntryDescription)) {
        ui().error(QStringLiteral("You must change the description to something more meaningful!"));
        m_description->setFocus();
        return;
    }
    // Only the first two characters after leading blanks count: b:\jobs gives B: and is refused.
    const QString drive = path.trimmed().left(2).toUpper();
    if (drive == u"A:" || drive == u"B:") {
        ui().message(
            {QStringLiteral("Problem"),
             QStringLiteral("%1 will not allow a project to be created on either an A: or B: "
                            "drive\n\nThis is because it will be too slow, and very limited in "
                            "size\n\nSelect another location and retry")
                 .arg(sv().systemname),
             Ui::Buttons::Ok, Ui::Icon::Warning, Ui::Answer::Ok});
        return;
    }
    const qint64 id = currentId();
    const auto current = m_list->entry(id);
    if (!current) {
        setEditing(false);
        refresh();
        return;
    }
    // The check for a description in use is made only when it has changed; otherwise just the path
    // is written.
    if (description != current->description) {
        if (m_list->descriptionTaken(description, id)) {
            ui().error(QStringLiteral("Sorry a project with this description Already Exists"));
            m_description->setFocus();
            return;
        }
        m_list->update(id, description, path);
    } else {
        m_list->setPath(id, path);
    }
    // Editing ends before refresh(), which would otherwise leave the fields alone.
    setEditing(false);
    refresh();
    setCurrentId(id);
    showCurrent();
    m_grid->view()->setFocus();
}

void PickDataScreen::abandon() {
    if (m_description->text().startsWith(WorkstationList::newEntryDescription)) {
        ui().error(QStringLiteral(
            "You must change the project description to something more meaningful."));
        return;
    }
    // The fields keep what was typed until another row becomes current.
    setEditing(false);
}

void PickDataScreen::chooseFolder() {
    const QString shown = fileSystemPath(withoutTrailingBlanks(m_path->text()));
    // The dialog opens at the typed path if that is an existing folder, else without a start
    // folder. An empty answer leaves the path as it is.
    const QString start = !shown.isEmpty() && QFileInfo(shown).isDir() ? shown : QString();
    const QString chosen = ui().chooseFolder(tr("Data Path"), start);
    if (!chosen.isEmpty())
        m_path->setValue(finishedFolder(QDir::toNativeSeparators(chosen)));
    if (!sv().datalocation.isEmpty() && sv().datalocation != u"MULTIPLE")
        QDir::setCurrent(fileSystemPath(sv().datalocation));
}

void PickDataScreen::remove() {
    const qint64 id = currentId();
    if (id == 0)
        return;
    if (!ui().ask(QStringLiteral("Delete DataLocation"), QStringLiteral("Are You Sure")))
        return;
    // Taken before the delete, to place the current row on the one above. Of rows 0 to 7, deleting
    // 5 makes 4 current and deleting 0 keeps 0. The row count is tested first because std::clamp()
    // needs an upper bound not below the lower one.
    const int row = m_grid->currentRow();
    m_list->remove(id);
    refresh();
    if (m_grid->rowCount() > 0)
        m_grid->setCurrentRow(std::clamp(row - 1, 0, m_grid->rowCount() - 1));
    showCurrent();
}

void PickDataScreen::select() {
    const QString path = withoutTrailingBlanks(m_path->text());
    const QString description = withoutTrailingBlanks(m_description->text());
    const QString folder = fileSystemPath(finishedFolder(path));
    // A relative path would depend on the current directory, so it is refused along with an empty
    // one.
    const bool absolute = !path.isEmpty() && QDir::isAbsolutePath(folder);
    // A missing folder is created with its parents. The test is then repeated, which catches both
    // a failed mkpath() and a file of the same name.
    if (absolute && !QFileInfo(folder).isDir())
        QDir().mkpath(folder);
    if (!absolute || !QFileInfo(folder).isDir()) {
        ui().error(QStringLiteral("System Problem - Unable to Access/Create Folder"));
        return;
    }
    // sv() is changed only once the folder exists, so a failure leaves the earlier project in
    // place. lastproject lets the constructor find this row again.
    sv().datalocation = nativeFolder(finishedFolder(path));
    sv().projtitle = description;
    sv().lastproject = description;
    accept();
}

void PickDataScreen::find() {
    FindDataScreen child(context(), *m_list, currentId());
    runChild(child);
    if (child.foundId() != 0) {
        setCurrentId(child.foundId());
        showCurrent();
    }
}

void PickDataScreen::closeScreen() {
    // Any answer but yes keeps the screen open. Only after that is datalocation emptied, so no
    // folder from an earlier selection remains.
    if (!ui().ask(QStringLiteral("Leave Now"), QStringLiteral("Exit %1").arg(sv().systemname)))
        return;
    sv().datalocation.clear();
    reject();
}
