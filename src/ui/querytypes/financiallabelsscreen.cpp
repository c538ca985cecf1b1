/*
 * Edits the nine financial labels of one query type in memory and writes them back in a single
 * guarded update. The constructor builds one box per field, files it in a map under the field's
 * name and fills it from the stored type. Filling also takes two snapshots, the stored values and
 * the texts in the boxes, which a save hands over with the current texts so that the user's edits
 * can be told from another user's. When the stored type has changed meanwhile, the user chooses
 * between another attempt and a reload.
 */
#include "ui/querytypes/financiallabelsscreen.h"

#include "core/app/appcontext.h"
#include "core/editing/editconflict.h"
#include "core/querytypes/querytypes.h"
#include "ui/framework/buttons.h"
#include "ui/widgets/fieldedit.h"

#include <QFont>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FinancialLabelsScreen::FinancialLabelsScreen(AppContext &context, const QVariantList &args)
    : FinancialLabelsScreen(context, args.value(0).toString()) {}

FinancialLabelsScreen::FinancialLabelsScreen(AppContext &context, const QString &code)
    : ScreenBase(context, QStringLiteral("TQFINANCIAL"),
                 QStringLiteral("Query Sheet Financial Labels"))
    , m_code(QueryTypes::key(code)) {
    addHeading(windowTitle());

    // The field name is at once the object name, the key in m_labels and the key used on the
    // record, so a caption can change freely but a field name cannot.
    auto addField = [&](QFormLayout *form, const QString &field, const QString &caption) {
        auto *edit = new FieldEdit(QueryTypes::labelWidth, FieldEdit::LetterCase::AsTyped, this);
        edit->setObjectName(field);
        form->addRow(caption, edit);
        m_labels.insert(field, edit);
    };
    auto addGroup = [&](const QString &title, const QList<std::pair<QString, QString>> &fields) {
        auto *group = new QGroupBox(title, this);
        auto *form = new QFormLayout(group);
        for (const auto &[field, caption] : fields)
            addField(form, field, caption);
        body()->addWidget(group);
    };
    addGroup(QStringLiteral("Value Labels (Costs Recoverable from Client)"),
             {{QStringLiteral("VALUEEST"), QStringLiteral("Estimated Value ")},
              {QStringLiteral("VALUERPT"), QStringLiteral("Reported Value ")},
              {QStringLiteral("VALUECLI"), QStringLiteral("Client Offer")},
              {QStringLiteral("VALUEAGR"), QStringLiteral("Agreed Value")}});
    addGroup(QStringLiteral("Cost Labels (Expenditure)"),
             {{QStringLiteral("COSTEST"), QStringLiteral("Estimated Cost")},
              {QStringLiteral("COSTRPT"), QStringLiteral("Reported Cost")},
              {QStringLiteral("COSTSUB"), QStringLiteral("Sub. Con. Assessment")},
              {QStringLiteral("COSTAGR"), QStringLiteral("Agreed Cost")}});
    auto *impact = new QFormLayout;
    addField(impact, QStringLiteral("IMPACT"), QStringLiteral("Impact"));
    body()->addLayout(impact);

    m_save = makeButton(this, QStringLiteral("Save"), QStringLiteral("save"));
    connect(m_save, &QPushButton::clicked, this, &FinancialLabelsScreen::save);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    body()->addLayout(buttons);
    // Has to come last: it fills the boxes found in m_labels, so a box added after it would stay
    // empty and be absent from m_original.
    showLabels(QueryTypes::lookup(context.project(), m_code));
}

// Resets both snapshots together with the boxes, so any text typed before the call is given up.
void FinancialLabelsScreen::showLabels(const Record &type) {
    m_asRead = Tables::fieldsOf(type, QueryTypes::financialLabelFields());
    for (auto it = m_labels.begin(); it != m_labels.end(); ++it)
        it.value()->setValue(type.text(it.key()));
    // Read back from the boxes rather than from the record, so a difference between a stored text
    // and what its box shows does not count as an edit.
    m_original = labelsShown();
}

QMap<QString, QVariant> FinancialLabelsScreen::labelsShown() const {
    QMap<QString, QVariant> fields;
    for (auto it = m_labels.begin(); it != m_labels.end(); ++it)
        fields.insert(it.key(), it.value()->text());
    return fields;
}

// The typed labels are collected once, before the loop, so each attempt offers the same texts.
// Keeping them after a conflict replaces only m_asRead; m_original stays, and with it the set of
// labels that count as edited. Taking the other version reloads the boxes and leaves the screen
// open for further editing.
void FinancialLabelsScreen::save() {
    const QMap<QString, QVariant> edited = labelsShown();
    for (;;) {
        const Tables::GuardedUpdate written =
            QueryTypes::storeEdit(context().project(), m_code, m_asRead, m_original, edited);
        switch (written.result) {
        case Tables::GuardResult::Saved:
            accept();
            return;
        case Tables::GuardResult::Deleted:
            ui().error(QueryTypes::deletedText());
            reject();
            return;
        case Tables::GuardResult::Changed:
            // Either way their version is what the next save is checked against.
            m_asRead = Tables::fieldsOf(*written.current, QueryTypes::financialLabelFields());
            if (EditConflict::ask(ui(), EditConflict::Subject::FinancialLabels) ==
                EditConflict::Choice::KeepMine)
                continue;
            showLabels(*written.current);
            return;
        }
    }
}
