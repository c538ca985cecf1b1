/*
 * Edits the amounts, the two statuses and the impact text of one query sheet. load() fills the
 * controls and takes two snapshots: m_asRead, the details as stored, and m_original, what the
 * controls show for them. save() reads the controls into a copy of the loaded details and passes
 * it on with both snapshots, so that another user's change in the meantime can be noticed. Amounts
 * are held as whole units and become text in the controls. A field without a label for the sheet's
 * type is hidden and keeps its loaded value throughout.
 */
#include "ui/queries/financialdetailsscreen.h"

#include "base/amounts.h"
#include "core/app/appcontext.h"
#include "core/editing/editconflict.h"
#include "storage/record.h"
#include "ui/framework/buttons.h"
#include "ui/framework/captions.h"
#include "ui/widgets/referenceboxes.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// What the entry pattern "9,999,999,999.99" lets through while typing: a leading minus, up to
// ten digits with thousands separators anywhere among them, a point and up to two decimals.
// Whether the amount fits the field is decided on Save, with a message.
QValidator *amountValidator(QObject *parent) {
    // The match may also be unfinished: an empty text, "-" and "1,2,3." all pass, because the user
    // has to get through such states while typing. "-1234.56" passes too, while an eleventh digit
    // before the point or a third one after it cannot be typed.
    static const QRegularExpression pattern(
        QStringLiteral("-?,*(?:[0-9],*){0,10}(?:\\.[0-9]{0,2})?"));
    return new QRegularExpressionValidator(pattern, parent);
}

Amounts::Parsed parseAmount(const QString &typed) {
    return Amounts::parse(typed, FinancialDetails::amountDecimals, FinancialDetails::maxAmount);
}

// The units count the smallest decimal place: with two decimals, 123456 is shown as 1,234.56.
QString formatAmount(qint64 units) {
    return Amounts::formatGrouped(units, FinancialDetails::amountDecimals);
}

QList<ReferenceComboBox::Item> items(const QList<FinancialDetails::Status> &statuses) {
    QList<ReferenceComboBox::Item> result;
    for (const FinancialDetails::Status &s : statuses)
        result.append({s.code, s.text});
    return result;
}

ReferenceComboBox *statusBox(const QString &name, const QList<FinancialDetails::Status> &list,
                             QWidget *parent) {
    return makeReferenceBox(parent, name, 1, items(list));
}

// The memo keeps the system's line breaks, CR LF; the edit box has its own.
QString toBox(const QString &stored) {
    QString text = stored;
    // The pair must be replaced first. If single CRs went first, "a\r\nb" would turn into two line
    // breaks and show an empty line between a and b.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace

FinancialDetailsScreen::FinancialDetailsScreen(AppContext &context, const QVariantList &args)
    : ScreenBase(context, QStringLiteral("TQFINDETL"), tr("Query Sheet Financial Details")) {
    // A missing argument counts as an empty string. Each part is padded to its column width once,
    // and the same key then serves load() and save().
    m_key = {padded(args.value(0).toString(), Schema::companyRefWidth),
             padded(args.value(1).toString(), Schema::typeCodeWidth),
             padded(args.value(2).toString(), Schema::queryNoWidth)};
    m_viewOnly = sv().viewOnly();

    addHeading(tr("Query Sheet Financial Details"), Qt::AlignCenter);

    auto *groups = new QHBoxLayout;
    auto *valueGroup = new QGroupBox(tr("Value (Costs Recoverable from Client)"), this);
    valueGroup->setObjectName(QStringLiteral("valueGroup"));
    auto *valueGrid = new QGridLayout(valueGroup);
    // After the loop the counter stands on the first free row, where the status goes. With three
    // amounts these take rows 0 to 2, the status row 3, and the empty row 4 gets the stretch that
    // keeps the others together at the top. The cost group below is laid out the same way.
    int row = 0;
    for (const QString &field : FinancialDetails::valueFields)
        addAmount(valueGrid, row++, field, valueGroup);
    valueGrid->addWidget(new QLabel(tr("Value Status"), valueGroup), row, 0);
    m_valueStatus =
        statusBox(QStringLiteral("valuestatu"), FinancialDetails::valueStatuses(), valueGroup);
    valueGrid->addWidget(m_valueStatus, row, 1);
    valueGrid->setRowStretch(row + 1, 1);
    groups->addWidget(valueGroup);

    auto *costGroup = new QGroupBox(tr("Costs (Expenditure)"), this);
    costGroup->setObjectName(QStringLiteral("costGroup"));
    auto *costGrid = new QGridLayout(costGroup);
    row = 0;
    for (const QString &field : FinancialDetails::costFields)
        addAmount(costGrid, row++, field, costGroup);
    costGrid->addWidget(new QLabel(tr("Cost Status"), costGroup), row, 0);
    m_costStatus =
        statusBox(QStringLiteral("coststatus"), FinancialDetails::costStatuses(), costGroup);
    costGrid->addWidget(m_costStatus, row, 1);
    costGrid->setRowStretch(row + 1, 1);
    groups->addWidget(costGroup);
    body()->addLayout(groups);

    m_impactLabel = new QLabel(this);
    m_impactLabel->setObjectName(QStringLiteral("impactLabel"));
    m_impact = new QPlainTextEdit(this);
    m_impact->setObjectName(QStringLiteral("impact"));
    m_impactLabel->setBuddy(m_impact);
    body()->addWidget(m_impactLabel);
    body()->addWidget(m_impact, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_save = makeButton(this, tr("Save"), QStringLiteral("save"));
    buttons->addWidget(m_save);
    body()->addLayout(buttons);
    connect(m_save, &QPushButton::clicked, this, &FinancialDetailsScreen::save);

    // Comes last, as it fills every control created above and goes through the maps that
    // addAmount() builds.
    load();
}

// Builds one caption and entry box and files both under the field's name. The other methods find
// the box by that name and use the pointer unchecked, so each name in
// FinancialDetails::amountFields() must have been added here.
QLineEdit *FinancialDetailsScreen::addAmount(QGridLayout *grid, int row, const QString &field,
                                             QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setObjectName(field.toLower() + QStringLiteral("Label"));
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(field.toLower());
    edit->setAlignment(Qt::AlignRight);
    edit->setValidator(amountValidator(edit));
    edit->setMinimumWidth(
        edit->fontMetrics().horizontalAdvance(QStringLiteral("-9,999,999,999.99")) + 16);
    label->setBuddy(edit);
    // On leaving the box a valid amount is rewritten in grouped form. Text that cannot be parsed
    // stays as typed, so that the user can correct it and readAmounts() can quote it in its
    // message.
    connect(edit, &QLineEdit::editingFinished, this, [edit] {
        const Amounts::Parsed parsed = parseAmount(edit->text());
        if (parsed.ok())
            edit->setText(formatAmount(parsed.units));
    });
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    m_amountLabels.insert(field, label);
    m_amounts.insert(field, edit);
    return edit;
}

// Also runs after a conflict, when the user gives up the edits: every control is then filled again
// from the database and both snapshots are renewed.
void FinancialDetailsScreen::load() {
    Database &db = context().project();
    m_labels = FinancialDetails::labels(db, m_key.type);
    // The labels depend on the sheet's type, and an empty label hides both caption and box. The
    // methods that read the controls apply the same test, so a hidden box is never taken for
    // input.
    for (auto it = m_amounts.begin(); it != m_amounts.end(); ++it) {
        const QString label = m_labels.value(it.key());
        m_amountLabels[it.key()]->setText(Captions::literal(label));
        m_amountLabels[it.key()]->setVisible(!label.isEmpty());
        it.value()->setVisible(!label.isEmpty());
        it.value()->setReadOnly(m_viewOnly);
    }
    const QString impactLabel = m_labels.value(FinancialDetails::impactField);
    m_impactLabel->setText(Captions::literal(impactLabel));
    m_impactLabel->setVisible(!impactLabel.isEmpty());
    m_impact->setVisible(!impactLabel.isEmpty());
    m_impact->setReadOnly(m_viewOnly);
    m_valueStatus->setEnabled(!m_viewOnly);
    m_costStatus->setEnabled(!m_viewOnly);

    const auto details = FinancialDetails::load(db, m_key);
    // If the sheet is gone, m_loaded keeps its former content and the controls still show it, but
    // m_found hides the save button and stops save().
    m_found = details.has_value();
    if (details)
        m_loaded = *details;
    else
        setMessage(tr("This Query Sheet No Longer Exists"));
    for (const QString &field : FinancialDetails::amountFields())
        m_amounts[field]->setText(formatAmount(m_loaded.amounts.value(field)));
    m_valueStatus->setCurrentReference(m_loaded.valueStatus);
    m_costStatus->setCurrentReference(m_loaded.costStatus);
    m_impact->setPlainText(toBox(m_loaded.impact));
    // impactText() relies on this flag to tell whether the user has touched the text.
    m_impact->document()->setModified(false);
    m_asRead = m_loaded;
    // Must follow the filling of the controls. It is read back from them in the same way as later
    // edits, so a difference that comes from display alone is on both sides and does not look like
    // a change by the user.
    m_original = shownDetails();

    m_save->setVisible(!m_viewOnly && m_found);
    // Without the impact text the screen is shortened to the two groups and the buttons.
    adjustSize();
}

// Stops at the first amount that is refused, reports it and selects it for retyping. Amounts read
// before it are already in `details` by then, so the caller should pass a copy it can throw away.
bool FinancialDetailsScreen::readAmounts(FinancialDetails::Details &details) {
    using Amounts::ParseError;
    using FinancialDetails::maxAmount;
    for (const QString &field : FinancialDetails::amountFields()) {
        const QString label = m_labels.value(field);
        // A hidden amount is skipped, and `details` keeps the value the caller put there.
        if (label.isEmpty())
            continue;
        QLineEdit *edit = m_amounts[field];
        const QString typed = edit->text().trimmed();
        const Amounts::Parsed parsed = parseAmount(typed);
        QString refusal;
        switch (parsed.error) {
        case ParseError::None:
            details.amounts[field] = parsed.units;
            // Goes on with the next field; the refusals leave the switch by break and reach the
            // error message below it.
            continue;
        case ParseError::NotAnAmount:
            refusal = tr("%1 Is Not An Amount: %2\r\nType Digits, Thousands Separators and a "
                         "Decimal Point, e.g. 1,234,567.89")
                          .arg(label, typed);
            break;
        case ParseError::TooLarge:
            refusal = tr("%1 Is Too Large: %2\r\nThe Largest Amount That Can Be Stored Is %3")
                          .arg(label, typed, formatAmount(maxAmount));
            break;
        case ParseError::TooSmall:
            // The range is symmetric, so the lower limit is the largest amount negated.
            refusal = tr("%1 Is Too Small: %2\r\nThe Smallest Amount That Can Be Stored Is %3")
                          .arg(label, typed, formatAmount(-maxAmount));
            break;
        }
        ui().error(refusal);
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    return true;
}

QString FinancialDetailsScreen::impactText() const {
    // Untouched text is returned exactly as stored. Reading it from the box would turn a stored
    // single LF into CR LF and change the memo without any edit.
    if (!m_impact->document()->isModified())
        return m_loaded.impact;
    // The raw text keeps every character as typed (the plain text would turn non-breaking
    // spaces into blanks); paragraph and line separators become CR LF.
    QString text = m_impact->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return text;
}

// Reads the controls without messages. It starts from m_loaded, so hidden fields and amounts that
// cannot be parsed keep their loaded values; readAmounts() is the strict counterpart used for
// saving.
FinancialDetails::Details FinancialDetailsScreen::shownDetails() const {
    FinancialDetails::Details details = m_loaded;
    for (const QString &field : FinancialDetails::amountFields()) {
        if (m_labels.value(field).isEmpty())
            continue;
        const Amounts::Parsed parsed = parseAmount(m_amounts[field]->text().trimmed());
        if (parsed.ok())
            details.amounts[field] = parsed.units;
    }
    takeChoices(details);
    return details;
}

// The statuses are shown for every type and are taken without a test, while the impact text counts
// when it has a label.
void FinancialDetailsScreen::takeChoices(FinancialDetails::Details &details) const {
    details.valueStatus = m_valueStatus->currentReference();
    details.costStatus = m_costStatus->currentReference();
    if (!m_labels.value(FinancialDetails::impactField).isEmpty())
        details.impact = impactText();
}

// Names the fields the user could see, which tells FinancialDetails::save() what this screen
// covers. The label test must match the one in readAmounts() and takeChoices(), or a field would
// be named without having been read, or read without being named.
QStringList FinancialDetailsScreen::shownFields() const {
    QStringList fields;
    for (const QString &field : FinancialDetails::amountFields())
        if (!m_labels.value(field).isEmpty())
            fields << field;
    fields << FinancialDetails::valueStatusField << FinancialDetails::costStatusField;
    if (!m_labels.value(FinancialDetails::impactField).isEmpty())
        fields << FinancialDetails::impactField;
    return fields;
}

void FinancialDetailsScreen::save() {
    // Holds even if save() is reached without the button, which load() hides in both cases.
    if (m_viewOnly || !m_found)
        return;
    // Works on a copy, so a refused amount leaves m_loaded as it was for the next attempt.
    FinancialDetails::Details edited = m_loaded;
    if (!readAmounts(edited))
        return;
    takeChoices(edited);
    // Repeats while another user's change gets in between and the user insists on their own
    // values. Say 100.00 was read, another user stored 150.00 and 200.00 is typed here: the first
    // round reports Changed and m_asRead takes over 150.00. If the user keeps their version, the
    // next round is checked against 150.00 and can store 200.00. A further change in the meantime
    // asks again.
    for (;;) {
        const FinancialDetails::SaveOutcome outcome = FinancialDetails::save(
            context().project(), m_key, m_asRead, m_original, edited, shownFields());
        switch (outcome.result) {
        case FinancialDetails::SaveResult::Saved:
            accept();
            return;
        case FinancialDetails::SaveResult::Gone:
            ui().error(tr("This Query Sheet No Longer Exists - Nothing Was Stored"));
            reject();
            return;
        case FinancialDetails::SaveResult::Changed:
            // Either way their version is what the next save is checked against.
            m_asRead = *outcome.theirs;
            if (EditConflict::ask(ui(), EditConflict::Subject::FinancialDetails) ==
                EditConflict::Choice::KeepMine)
                continue;
            // Drops the edits made here and shows the sheet as it is now stored; the dialog stays
            // open.
            load();
            return;
        }
    }
}
