#include "ui/queries/commentsscreen.h"

#include "core/queries/querysheets.h"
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
    m_edit->setPlainText(QuerySheets::textForEditor(comments));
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

CommentsScreen::CommentsScreen(AppContext &context, const QVariantList &args)
    : CommentsScreen(context, args.value(0).toString(), args.value(1).toBool()) {}

void CommentsScreen::save() {
    if (m_readOnly)
        return;
    m_result = m_edit->toPlainText();
    accept();
}
