/*
 * Edits comments as plain text and hands the result back through m_result, which changes when a
 * save goes through and otherwise keeps the text passed in. All constructors end in the first one;
 * the one taking a record adds the recipient and its working list, and with these save() also
 * writes to the database through store(). store() repeats its guarded update until the text is
 * stored, the recipient turns out to be deleted, or the user gives way to another user's version.
 */
#include "ui/queries/commentsscreen.h"

#include "core/app/appcontext.h"
#include "core/editing/editconflict.h"
#include "core/queries/querysheets.h"
#include "core/queries/recipients.h"
#include "ui/framework/buttons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CommentsScreen::CommentsScreen(AppContext &context, const QString &comments, bool readOnly)
    : ScreenBase(context, QStringLiteral("TQCOMM"), QStringLiteral("Edit Comments"))
    , m_result(comments)
    , m_readOnly(readOnly) {
    auto *heading = new QLabel(QStringLiteral("Edit Comments"), this);
    heading->setObjectName(QStringLiteral("heading"));
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    heading->setFont(headingFont);
    body()->addWidget(heading);

    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName(QStringLiteral("commentsEdit"));
    showComments(comments);
    m_edit->setReadOnly(readOnly);
    m_edit->setTabChangesFocus(false);
    body()->addWidget(m_edit, 1);

    m_save = makeButton(this, QStringLiteral("Save"), QStringLiteral("saveButton"));
    m_save->setVisible(!readOnly);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    body()->addLayout(buttons);
    connect(m_save, &QPushButton::clicked, this, &CommentsScreen::save);
    resize(560, 360);
    m_edit->setFocus();
}

CommentsScreen::CommentsScreen(AppContext &context, const Record &recipient,
                               RecipientWorkList &list, bool readOnly)
    : CommentsScreen(context, Recipients::plainComments(recipient), readOnly) {
    m_recipient = recipient;
    // The list is kept by address and must outlive the screen.
    m_list = &list;
}

// A missing second argument reads as false, so the comments can then be edited.
CommentsScreen::CommentsScreen(AppContext &context, const QVariantList &args)
    : CommentsScreen(context, args.value(0).toString(), args.value(1).toBool()) {}

void CommentsScreen::showComments(const QString &plain) {
    m_edit->setPlainText(QuerySheets::textForEditor(plain));
    // Read back from the box and not copied from the argument, since the box may normalize line
    // breaks and save() compares with what the box returns.
    m_shownText = m_edit->toPlainText();
}

void CommentsScreen::save() {
    if (m_readOnly)
        return;
    const QString text = m_edit->toPlainText();
    // Unchanged text skips the database but still closes the screen as accepted.
    if (m_recipient && text != m_shownText && !store(text))
        return;
    m_result = text;
    accept();
}

bool CommentsScreen::store(const QString &text) {
    for (;;) {
        const Tables::GuardedUpdate written =
            Recipients::storeComments(context().project(), *m_list, *m_recipient, text);
        switch (written.result) {
        case Tables::GuardResult::Saved:
            return true;
        case Tables::GuardResult::Deleted:
            ui().error(QStringLiteral("This recipient has been deleted by another user: "
                                      "nothing could be stored"));
            reject();
            return false;
        case Tables::GuardResult::Changed:
            // The next round is checked against the version just found; with the old record the
            // same update would be refused again.
            m_recipient = written.current;
            if (EditConflict::ask(ui(), EditConflict::Subject::Comments) ==
                EditConflict::Choice::KeepMine)
                continue;
            // Also resets m_shownText, so pressing "Save" on their version unedited stores
            // nothing.
            showComments(Recipients::plainComments(*m_recipient));
            return false;
        }
    }
}
