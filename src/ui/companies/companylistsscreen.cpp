/*
 * Offers three ways to print companies. Two buttons preview the register through previewRegister()
 * and differ only in the layout name; the third opens the label screen for the company in m_ref.
 */
#include "ui/companies/companylistsscreen.h"

#include "base/sharedvalues.h"
#include "core/app/appcontext.h"
#include "reports/companylists.h"
#include "ui/framework/buttons.h"
#include "ui/printing/reportoutput.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// A given argument is used even when it is empty; `nameref` counts only when the list has no
// arguments.
CompanyListsScreen::CompanyListsScreen(AppContext &context, const QVariantList &args)
    : ScreenBase(context, QStringLiteral("PRNCOMP"), tr("Company Print Select"))
    , m_ref(args.isEmpty() ? context.sv.nameref : args.first().toString()) {
    addHeading(tr("Company Print Select"), Qt::AlignCenter);

    const auto addButton = [this](const QString &text, const QString &name) {
        QPushButton *button = makeButton(this, text, name);
        button->setMinimumWidth(160);
        body()->addWidget(button, 0, Qt::AlignHCenter);
        return button;
    };
    m_summary = addButton(tr("Summary"), QStringLiteral("summaryButton"));
    m_detail = addButton(tr("Detail"), QStringLiteral("detailButton"));
    m_label = addButton(tr("Label"), QStringLiteral("labelButton"));
    body()->addStretch(1);

    connect(m_summary, &QPushButton::clicked, this,
            [this] { previewRegister(CompanyLists::summaryLayout); });
    connect(m_detail, &QPushButton::clicked, this,
            [this] { previewRegister(CompanyLists::detailLayout); });
    // The reference goes along as an argument, so the label screen does not fall back on
    // `nameref`, which may differ from m_ref.
    connect(m_label, &QPushButton::clicked, this,
            [this] { openChild(QStringLiteral("LABELS"), {m_ref}); });
}

// The companies are requested again at each press, not kept from when the screen opened.
void CompanyListsScreen::previewRegister(const QString &layoutName) {
    ReportOutput::preview(*this, layoutName, CompanyLists::allCompanies(context().project()));
}
