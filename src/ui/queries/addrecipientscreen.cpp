/*
 * Adds recipients one after another to one level of a query sheet and lists those already there
 * below the entry box. Both buttons go through addTyped(), which hands the chosen reference and
 * the working list to Recipients::add(). They differ in what follows: one empties the box and
 * stays open, the other closes the dialog. The list shown is rebuilt from m_list, which is either
 * the caller's working list or the screen's own. The two subclasses at the end fix the screen name
 * and level and unpack their arguments.
 */
#include "ui/queries/addrecipientscreen.h"

#include "core/app/appcontext.h"
#include "core/queries/recipients.h"
#include "storage/record.h"
#include "ui/framework/buttons.h"
#include "ui/widgets/referenceboxes.h"

#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
// Expects the maker, type and number of the sheet in that order. value() yields an empty string
// for a missing argument, so a short list does not read out of range.
QuerySheets::SheetKey keyOf(const QVariantList &args) {
    return QuerySheets::SheetKey::of(args.value(0).toString(), args.value(1).toString(),
                                     args.value(2).toString());
}
} // namespace

// A list passed in is borrowed, not owned, and must outlive the screen. Without one, m_list points
// at the member m_ownList, so the other methods need not tell the two cases apart.
AddRecipientScreen::AddRecipientScreen(AppContext &context, const QString &screenName,
                                       const QString &level, const QuerySheets::SheetKey &sheet,
                                       const QString &label, RecipientWorkList *list)
    : ScreenBase(context, screenName, QStringLiteral("Add ") + label)
    , m_level(level)
    , m_sheet(sheet)
    , m_list(list ? list : &m_ownList) {
    Database &db = context.project();
    // The screen's own list starts empty and is filled here, before showList() first reads it. A
    // caller's list is taken as it stands and not read again.
    if (!list) {
        for (const Record &row : Recipients::forSheet(db, sheet, level))
            m_ownList.put(row);
    }

    auto *heading = new QLabel(QStringLiteral("Add ") + label, this);
    heading->setObjectName(QStringLiteral("heading"));
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    heading->setFont(headingFont);
    body()->addWidget(heading);

    m_recipient =
        makeCompanyBox(this, db, QStringLiteral("recipientBox"), Recipients::namerefWidth);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Recipient"), m_recipient);
    body()->addLayout(form);

    m_present = new QPlainTextEdit(this);
    m_present->setObjectName(QStringLiteral("recipientList"));
    // The list has no caption: it is read under the label of the recipients it lists.
    m_present->setAccessibleName(label.trimmed());
    m_present->setAccessibleDescription(QStringLiteral("Recipients already on the sheet"));
    m_present->setReadOnly(true);
    m_present->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_present->setStyleSheet(QStringLiteral("color: rgb(255,0,0);"));
    // Keeps clicks and the Tab key from moving the focus into the list, so it stays with the
    // recipient box and the buttons.
    m_present->setFocusPolicy(Qt::NoFocus);
    body()->addWidget(m_present, 1);

    // The doubled ampersand shows as a single one; a lone one would mark a shortcut letter
    // instead.
    m_continue = makeButton(this, QStringLiteral("Save && Continue"),
                            QStringLiteral("saveContinueButton"), AutoDefault::On);
    m_return = makeButton(this, QStringLiteral("Save && Return"),
                          QStringLiteral("saveReturnButton"), AutoDefault::On);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Enter presses "Save & Return", or the button that has the focus.
    m_return->setDefault(true);
    for (QPushButton *b : {m_continue, m_return})
        buttons->addWidget(b);
    body()->addLayout(buttons);
    connect(m_continue, &QPushButton::clicked, this, &AddRecipientScreen::saveAndContinue);
    connect(m_return, &QPushButton::clicked, this, &AddRecipientScreen::saveAndReturn);

    // Comes last because it needs both the filled list and the text box created above.
    showList();
    m_recipient->setFocus();
}

AddRecipientScreen::Outcome AddRecipientScreen::addTyped() {
    switch (Recipients::add(context().project(), *m_list, m_sheet, m_level,
                            m_recipient->currentReference())) {
    case Recipients::AddResult::Added:
        return Outcome::Added;
    case Recipients::AddResult::Empty:
        return Outcome::Empty;
    case Recipients::AddResult::Exists:
        // Exists leaves the switch for the shared return below, so the function returns a value on
        // every path.
        break;
    }
    return Outcome::Exists;
}

// Stays open whatever the result. With A and B listed, adding C shows A, B and C; trying B again
// gives the error and leaves the list as it was. The box is emptied in both cases.
void AddRecipientScreen::saveAndContinue() {
    switch (addTyped()) {
    case Outcome::Empty:
        ui().error(QStringLiteral("Recipient. Must Be Entered"));
        break;
    case Outcome::Exists:
        ui().error(QStringLiteral("Recipient Already Exists"));
        break;
    case Outcome::Added:
        break;
    }
    // The box is emptied for the next recipient, so that what is typed next is not added to
    // the reference just saved or refused.
    m_recipient->setCurrentReference(QString());
    showList();
    m_recipient->setFocus();
}

// An empty box is the one result that keeps the dialog open. A recipient that already exists
// closes it without a message, unlike in saveAndContinue(), because the sheet already has that
// recipient.
void AddRecipientScreen::saveAndReturn() {
    if (addTyped() == Outcome::Empty) {
        ui().error(QStringLiteral("Recipient. Must Be Entered"));
        showList();
        m_recipient->setFocus();
        return;
    }
    accept();
}

// Shows one reference per line in the order of the working list; an empty list gives an empty box.
void AddRecipientScreen::showList() {
    QStringList refs;
    for (const Record &row : m_list->rows())
        refs << row.text(QStringLiteral("NAMEREF"));
    m_present->setPlainText(refs.join(u'\n'));
}

// No working list is passed on, so a screen opened by name reads its recipients from the database.
// The fourth argument is the label. The class below works the same way for the other level.
AddActioneeScreen::AddActioneeScreen(AppContext &context, const QVariantList &args)
    : AddRecipientScreen(context, QStringLiteral("ADDTQACT"), Recipients::actioneeLevel,
                         keyOf(args), args.value(3).toString()) {}

AddFurtherRecipientScreen::AddFurtherRecipientScreen(AppContext &context, const QVariantList &args)
    : AddRecipientScreen(context, QStringLiteral("ADDTQACB"), Recipients::furtherLevel, keyOf(args),
                         args.value(3).toString()) {}
