/*
 * Lets the user choose a type and an originator and proposes the prefix and number that go with
 * them. The constructor fills the boxes from the shared values and puts an event filter on them;
 * when the focus leaves a box, the filter runs that box's handler. Leaving the originator with a
 * reference chosen enables Ok, which writes the boxes back to the shared values and accepts only
 * when type, originator and number are all filled.
 */
#include "ui/queries/raisequeryscreen.h"

#include "core/app/appcontext.h"
#include "core/queries/querynumbering.h"
#include "core/queries/querysheets.h"
#include "storage/record.h"
#include "ui/framework/boxwidth.h"
#include "ui/framework/buttons.h"
#include "ui/widgets/fieldedit.h"
#include "ui/widgets/referenceboxes.h"

#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

RaiseQueryScreen::RaiseQueryScreen(AppContext &context)
    : ScreenBase(context, QStringLiteral("TQORIGIN"), QStringLiteral("Raise New Query")) {
    auto *heading = new QLabel(QStringLiteral("Raise New Query"), this);
    heading->setObjectName(QStringLiteral("heading"));
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    heading->setFont(headingFont);
    body()->addWidget(heading);

    Database &db = context.project();
    m_type = makeTypeBox(this, db);
    m_type->setCurrentReference(sv().tqtype);
    m_originator = makeOriginatorBox(this, db);
    m_originator->setCurrentReference(sv().madeby);

    m_prefix = new FieldEdit(QueryNumbering::prefixWidth, FieldEdit::LetterCase::Upper, this);
    m_prefix->setObjectName(QStringLiteral("prefixBox"));
    m_prefix->setValue(sv().tqprefix);

    m_number = new FieldEdit(QueryNumbering::numberDigits, FieldEdit::LetterCase::AsTyped, this);
    m_number->setObjectName(QStringLiteral("numberBox"));
    // Takes up to five characters, digits or spaces, and also an empty box, so confirm has to deal
    // with a blank number itself.
    m_number->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9 ]{0,5}")), m_number));
    m_number->setValue(sv().queryno);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Type"), m_type);
    form->addRow(QStringLiteral("Originator"), m_originator);
    auto *reference = new QHBoxLayout;
    m_prefix->setFixedWidth(boxWidth(m_prefix, QueryNumbering::prefixWidth, u'W'));
    m_number->setFixedWidth(boxWidth(m_number, QueryNumbering::numberDigits, u'0'));
    // Both boxes stand under "Ref No.": they are told apart by what each holds.
    m_prefix->setAccessibleDescription(QStringLiteral("Prefix"));
    m_number->setAccessibleName(QStringLiteral("Ref No."));
    m_number->setAccessibleDescription(QStringLiteral("Number"));
    reference->addWidget(m_prefix);
    reference->addWidget(m_number);
    reference->addStretch(1);
    form->addRow(QStringLiteral("Ref No."), reference);
    body()->addLayout(form);

    m_ok = makeButton(this, QStringLiteral("Ok"), QStringLiteral("okButton"));
    // Stays disabled even when the shared values have already filled the originator:
    // originatorLeft enables it, once the prefix and number have been looked up.
    m_ok->setEnabled(false);
    // Enter presses Ok.
    m_ok->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    body()->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &RaiseQueryScreen::confirm);

    setTabOrder(m_type, m_originator);
    setTabOrder(m_originator, m_prefix);
    setTabOrder(m_prefix, m_number);
    setTabOrder(m_number, m_ok);
    // An editable drop-down passes its focus to its line edit: either may see the focus leave.
    for (QWidget *w :
         {static_cast<QWidget *>(m_type), static_cast<QWidget *>(m_type->lineEdit()),
          static_cast<QWidget *>(m_originator), static_cast<QWidget *>(m_originator->lineEdit()),
          static_cast<QWidget *>(m_prefix), static_cast<QWidget *>(m_number)})
        w->installEventFilter(this);
    m_type->setFocus();
}

bool RaiseQueryScreen::eventFilter(QObject *watched, QEvent *event) {
    // Enter in the originator box leaves it for the number box, so the number proposed for the
    // originator is shown before Ok (the default button) can be pressed.
    if (event->type() == QEvent::KeyPress &&
        (watched == m_originator || watched == m_originator->lineEdit())) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The move sends the originator box a FocusOut with this reason, which comes back
            // through this filter and runs originatorLeft. Returning true then keeps the key from
            // going on to the default button.
            m_number->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Opening the drop-down list or another window does not leave the field.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            // True for Tab but not for Shift+Tab, which has its own reason. Tab from the
            // originator jumps over the prefix to the number, although the prefix is next in the
            // tab order.
            const bool byTab = reason == Qt::TabFocusReason;
            if (watched == m_type || watched == m_type->lineEdit()) {
                typeLeft();
            } else if (watched == m_originator || watched == m_originator->lineEdit()) {
                originatorLeft();
                if (byTab)
                    m_number->setFocus(Qt::TabFocusReason);
            } else if (watched == m_prefix) {
                prefixLeft();
            } else if (watched == m_number) {
                numberLeft();
            }
        }
    }
    return ScreenBase::eventFilter(watched, event);
}

void RaiseQueryScreen::typeLeft() {
    // The tab order takes the focus on to the originator.
}

// Overwrites the prefix and number boxes, including anything typed there, with what belongs to the
// chosen originator. Without an originator it disables Ok and leaves both boxes alone. The number
// also depends on the type, read as it stands at this moment.
void RaiseQueryScreen::originatorLeft() {
    const QString originator = m_originator->currentReference();
    if (originator.isEmpty()) {
        m_ok->setEnabled(false);
        return;
    }
    Database &db = context().project();
    m_prefix->setValue(QueryNumbering::getTqPrefixByRef(db, originator));
    m_number->setValue(QueryNumbering::nextNumber(db, originator, m_type->currentReference()));
    m_ok->setEnabled(true);
}

// Drops leading spaces only: two spaces and "AB" become "AB", and a text of nothing but spaces
// becomes empty.
void RaiseQueryScreen::prefixLeft() {
    QString text = m_prefix->text();
    qsizetype start = 0;
    while (start < text.size() && text.at(start) == u' ')
        ++start;
    m_prefix->setValue(text.mid(start));
}

void RaiseQueryScreen::numberLeft() {
    m_number->setValue(QueryNumbering::rewriteNumber(m_number->text()));
}

void RaiseQueryScreen::confirm() {
    // Enter presses Ok without leaving the prefix box.
    if (m_prefix->hasFocus())
        prefixLeft();
    QString number = m_number->text();
    // A blank number is not rewritten, so it is empty after trimming and fails the check at the
    // end.
    if (!number.trimmed().isEmpty())
        number = QueryNumbering::rewriteNumber(number);
    m_number->setValue(number);
    // The shared values are written before the check, so a refused Ok has already changed them
    // while the screen stays open. An empty prefix does not stop the Ok.
    sv().tqtype = m_type->currentReference();
    sv().madeby = m_originator->currentReference();
    sv().queryno = number.trimmed();
    sv().tqprefix = m_prefix->value();
    if (!sv().tqtype.isEmpty() && !sv().madeby.isEmpty() && !sv().queryno.isEmpty())
        accept();
}

// Clears before reject(), so the three values are already empty when the screen ends, including
// any that a refused Ok had written. The prefix is left as it stands.
void RaiseQueryScreen::closeScreen() {
    sv().tqtype.clear();
    sv().madeby.clear();
    sv().queryno.clear();
    reject();
}
