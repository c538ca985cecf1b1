/*
 * Asks for the code and description of a new query type and stores it. Leaving the code box looks
 * up a default description for the code and shows it, and the user can still change it. Saving
 * builds a record from both boxes and adds it; a code that already exists keeps the screen open,
 * otherwise the code is kept in m_added and the screen accepts.
 */
#include "ui/querytypes/addquerytypescreen.h"

#include "core/app/appcontext.h"
#include "core/querytypes/querytypes.h"
#include "core/querytypes/typedefaults.h"
#include "ui/framework/buttons.h"
#include "ui/widgets/fieldedit.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Takes the code from the first argument and the description from the second. Past the end of the
// list, value() gives an invalid QVariant whose toString() is empty, so a shorter list opens the
// screen with empty boxes.
AddQueryTypeScreen::AddQueryTypeScreen(AppContext &context, const QVariantList &args)
    : AddQueryTypeScreen(context, args.value(0).toString(), args.value(1).toString()) {}

AddQueryTypeScreen::AddQueryTypeScreen(AppContext &context, const QString &code,
                                       const QString &description)
    : ScreenBase(context, QStringLiteral("ADDTQTYP"),
                 QStringLiteral("Add Query & Response Sheet Type")) {
    addHeading(windowTitle());

    m_code = new FieldEdit(QueryTypes::codeWidth, FieldEdit::LetterCase::Upper, this);
    m_code->setObjectName(QStringLiteral("code"));
    m_code->setValue(upperCase(code));
    m_code->installEventFilter(this);
    // Enter moves on to the description, as leaving the field does.
    connect(m_code, &QLineEdit::returnPressed, this, [this] { m_description->setFocus(); });

    m_description =
        new FieldEdit(QueryTypes::descriptionWidth, FieldEdit::LetterCase::AsTyped, this);
    m_description->setObjectName(QStringLiteral("description"));
    m_description->setValue(description);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Code"), m_code);
    form->addRow(QStringLiteral("Description"), m_description);
    body()->addLayout(form);

    m_save = makeButton(this, QStringLiteral("Save"), QStringLiteral("save"));
    connect(m_save, &QPushButton::clicked, this, &AddQueryTypeScreen::save);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    body()->addLayout(buttons);

    m_code->setFocus();
}

bool AddQueryTypeScreen::eventFilter(QObject *watched, QEvent *event) {
    // Another window taking the focus (a message, another program) does not leave the field.
    if (watched == m_code && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            codeLeft();
    }
    return ScreenBase::eventFilter(watched, event);
}

// When the code has a default description, it replaces whatever the description box holds, even a
// text typed or passed in. Without a default the box stays as it is.
void AddQueryTypeScreen::codeLeft() {
    if (const std::optional<QString> desc = QueryTypes::defaultDescription(m_code->text()))
        m_description->setValue(*desc);
}

void AddQueryTypeScreen::save() {
    const QString code = QueryTypes::code(m_code->text());
    const Record type = QueryTypes::newType(code, m_description->text());
    if (QueryTypes::add(context().project(), type) == QueryTypes::AddResult::Exists) {
        ui().error(QStringLiteral("Sorry - Type Already exists"));
        return;
    }
    // Set only once the type was added, and before accept(), so it is ready when the screen ends.
    // It is the code as QueryTypes::code returned it, the same one given to newType.
    m_added = code;
    accept();
}
