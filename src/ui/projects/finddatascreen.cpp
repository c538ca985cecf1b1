/*
 * Searches the project list for a description that starts with, ends with or contains a text, and
 * closes with the id of the first match. Both constructors end in build(), one with a list it is
 * handed, the other with a list it opens and keeps itself. A search runs forward only, from the
 * first project or from the current one, and a failed search leaves the screen open for another
 * try.
 */
#include "ui/projects/finddatascreen.h"

#include "core/app/appcontext.h"
#include "core/calendar/datefunctions.h"
#include "core/projects/workstationlist.h"
#include "ui/framework/buttons.h"
#include "ui/projects/pickdatascreen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The list is only pointed to here, so the caller must keep it alive as long as the screen.
FindDataScreen::FindDataScreen(AppContext &context, WorkstationList &list, qint64 currentId)
    : ScreenBase(context, QStringLiteral("FINDDATA"), tr("Find Project"))
    , m_list(&list)
    , m_currentId(currentId) {
    build();
}

FindDataScreen::FindDataScreen(AppContext &context, const QVariantList &args)
    : ScreenBase(context, QStringLiteral("FINDDATA"), tr("Find Project"))
    , m_currentId(args.isEmpty() ? 0 : args.first().toLongLong()) {
    // The screen holds on to the list it opens, and m_list points into it. If there is no list,
    // the screen still opens and search() does nothing.
    m_ownList = WorkstationList::openExisting(sv().doclocation, sv().dtafile);
    m_list = m_ownList.get();
    build();
}

FindDataScreen::~FindDataScreen() = default;

void FindDataScreen::build() {
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Description"), this));
    // A search text, not a stored field: up to 30 characters.
    m_description = new FieldEdit(30, FieldEdit::LetterCase::Upper, this);
    m_description->setObjectName(QStringLiteral("descriptionField"));
    row->addWidget(m_description, 1);
    body()->addLayout(row);

    auto *options = new QHBoxLayout;
    m_starts = new QRadioButton(tr("Starts"), this);
    m_starts->setObjectName(QStringLiteral("startsOption"));
    m_ends = new QRadioButton(tr("Ends"), this);
    m_ends->setObjectName(QStringLiteral("endsOption"));
    m_contains = new QRadioButton(tr("Contains"), this);
    m_contains->setObjectName(QStringLiteral("containsOption"));
    m_contains->setChecked(true);
    for (QRadioButton *b : {m_starts, m_ends, m_contains})
        options->addWidget(b);
    options->addStretch(1);
    body()->addLayout(options);

    auto *buttons = new QHBoxLayout;
    m_first =
        makeButton(this, tr("Search From First Project"), QStringLiteral("searchFirstButton"));
    m_current =
        makeButton(this, tr("Search From Current Project"), QStringLiteral("searchCurrentButton"));
    buttons->addWidget(m_first);
    buttons->addWidget(m_current);
    body()->addLayout(buttons);
    connect(m_first, &QPushButton::clicked, this, [this] { search(true); });
    connect(m_current, &QPushButton::clicked, this, [this] { search(false); });

    setMessage(tr("Enter Details to search for project"));
    m_description->setFocus();
}

// The numbers are the match options handed to worksOut. "Contains" is checked at the start and is
// also the fallback.
int FindDataScreen::matchOption() const {
    if (m_starts->isChecked())
        return 1;
    if (m_ends->isChecked())
        return 2;
    return 3;
}

void FindDataScreen::search(bool fromFirst) {
    if (!m_list)
        return;
    const QList<WorkstationList::Entry> entries = m_list->entries();
    const QString target = m_description->text().trimmed();
    const int option = matchOption();
    int start = 0;
    if (!fromFirst) {
        for (int i = 0; i < entries.size(); ++i)
            if (entries.at(i).id == m_currentId)
                start = i;
        // A current project that itself matches is skipped, so that the search moves on: with a
        // match at index 4 it starts at 5, and without one at 4. The size test covers an empty
        // list.
        if (start < entries.size() && worksOut(option, target, entries.at(start).description))
            ++start;
    }
    int examined = 0;
    for (int i = start; i < entries.size(); ++i) {
        ++examined;
        setMessage(QStringLiteral("Searching...%1").arg(examined, 8));
        if (worksOut(option, target, entries.at(i).description)) {
            // The match also becomes the current project, from which a further search would go on.
            m_found = entries.at(i).id;
            m_currentId = m_found;
            accept();
            return;
        }
    }
    // Reached when no entry from the starting point on matches. The search does not wrap round, so
    // projects before that point are not looked at.
    ui().error(QStringLiteral("Cannot Locate Any Projects "));
}
