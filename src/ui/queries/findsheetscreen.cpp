/*
 * Asks for an originator, a type and a number and looks the sheet up when Find is pressed. A hit
 * replaces the key given at construction and sets the found flag; a miss leaves both alone, so a
 * caller must test found() before it treats sheet() as a result. Both outcomes close the dialog,
 * and closing stores the originator box in the shared srcmadeby, from which the next opening fills
 * it.
 */
#include "ui/queries/findsheetscreen.h"

#include "core/app/appcontext.h"
#include "core/queries/querynumbering.h"
#include "core/queries/sheetfinder.h"
#include "ui/framework/buttons.h"
#include "ui/widgets/fieldedit.h"
#include "ui/widgets/referenceboxes.h"

#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

FindSheetScreen::FindSheetScreen(AppContext &context, const QuerySheets::SheetKey &current)
    : ScreenBase(context, QStringLiteral("FINDQSHT"), QStringLiteral("Find ") + context.sv.tq_code)
    , m_sheet(current) {
    setMessage(QStringLiteral("Enter Doc. Originator & Number "));
    // The screen is wide enough for the message on one line.
    const QFontMetrics metrics = messageLine()->fontMetrics();
    messageLine()->setMinimumWidth(metrics.horizontalAdvance(messageLine()->text()) +
                                   metrics.averageCharWidth());
    Database &db = context.project();

    m_type = makeTypeBox(this, db);
    m_originator = makeOriginatorBox(this, db);
    m_originator->setCurrentReference(sv().srcmadeby);

    m_number = new FieldEdit(QueryNumbering::numberDigits, FieldEdit::LetterCase::AsTyped, this);
    m_number->setObjectName(QStringLiteral("numberBox"));
    m_number->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9 ]{0,5}")), m_number));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Type"), m_type);
    form->addRow(QStringLiteral("Originator"), m_originator);
    form->addRow(QStringLiteral("Ref No."), m_number);
    body()->addLayout(form);

    m_find = makeButton(this, QStringLiteral("Find"), QStringLiteral("findButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_find);
    body()->addLayout(buttons);
    connect(m_find, &QPushButton::clicked, this, &FindSheetScreen::find);

    setTabOrder(m_type, m_originator);
    setTabOrder(m_originator, m_number);
    setTabOrder(m_number, m_find);
    m_number->installEventFilter(this);
    m_type->setFocus();
}

// The arguments are taken by position. QVariantList::value() gives an empty string for one that is
// not there, so a short list does not run out of range.
FindSheetScreen::FindSheetScreen(AppContext &context, const QVariantList &args)
    : FindSheetScreen(context,
                      QuerySheets::SheetKey::of(args.value(0).toString(), args.value(1).toString(),
                                                args.value(2).toString())) {}

// Rewrites the number when the user leaves its box. A popup menu or a switch to another window
// also takes the focus, but the user comes back to the same entry, so those two reasons are passed
// over.
bool FindSheetScreen::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_number && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            numberLeft();
    }
    return ScreenBase::eventFilter(watched, event);
}

void FindSheetScreen::numberLeft() {
    m_number->setValue(SheetFinder::rewriteNumber(m_number->text()));
}

void FindSheetScreen::find() {
    // The box may still hold the focus when this runs, so the rewrite is not left to the focus
    // event.
    numberLeft();
    const std::optional<QuerySheets::SheetKey> hit =
        SheetFinder::find(context().project(), m_originator->currentReference(),
                          m_type->currentReference(), m_number->text());
    if (hit) {
        m_sheet = *hit;
        m_found = true;
        accept();
        return;
    }
    ui().error(QStringLiteral("Cannot Locate Any Documents "));
    reject();
}

void FindSheetScreen::closeScreen() {
    reject();
}

void FindSheetScreen::done(int result) {
    // QDialog's accept() and reject() both end in done(), so a cancelled search is remembered too.
    sv().srcmadeby = m_originator->currentReference();
    ScreenBase::done(result);
}
