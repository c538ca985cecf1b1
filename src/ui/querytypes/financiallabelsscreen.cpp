#include "ui/querytypes/financiallabelsscreen.h"

#include "core/app/appcontext.h"
#include "core/querytypes/querytypes.h"
#include "ui/framework/buttons.h"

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

    const Record type = QueryTypes::lookup(context.project(), m_code);
    auto addField = [&](QFormLayout *form, const QString &field, const QString &caption) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(field);
        edit->setMaxLength(QueryTypes::labelWidth);
        edit->setText(type.trimmed(field));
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
}

void FinancialLabelsScreen::save() {
    QMap<QString, QVariant> fields;
    for (auto it = m_labels.begin(); it != m_labels.end(); ++it)
        fields.insert(it.key(), it.value()->text());
    QueryTypes::store(context().project(), m_code, fields);
    accept();
}
