#include "ui/companies/companylistsscreen.h"

#include "reports/companylists.h"
#include "ui/printing/reportpreviewscreen.h"
#include "core/app/appcontext.h"
#include "base/errors.h"
#include "base/errorreport.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CompanyListsScreen::CompanyListsScreen(AppContext &context, const QVariantList &args)
    : ScreenBase(context, QStringLiteral("PRNCOMP"), tr("Company Print Select"))
    , m_ref(args.isEmpty() ? context.sv.nameref : args.first().toString()) {
    addHeading(tr("Company Print Select"), Qt::AlignCenter);

    const auto makeButton = [this](const QString &text, const QString &name) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(name);
        button->setAutoDefault(false);
        button->setMinimumWidth(160);
        body()->addWidget(button, 0, Qt::AlignHCenter);
        return button;
    };
    m_summary = makeButton(tr("Summary"), QStringLiteral("summaryButton"));
    m_detail = makeButton(tr("Detail"), QStringLiteral("detailButton"));
    m_label = makeButton(tr("Label"), QStringLiteral("labelButton"));
    body()->addStretch(1);

    connect(m_summary, &QPushButton::clicked, this,
            [this] { previewRegister(QStringLiteral("COMPANY")); });
    connect(m_detail, &QPushButton::clicked, this,
            [this] { previewRegister(QStringLiteral("COMPDETL")); });
    connect(m_label, &QPushButton::clicked, this,
            [this] { openChild(QStringLiteral("LABELS"), {m_ref}); });
}

void CompanyListsScreen::previewRegister(const QString &layoutName) {
    previewReport(*this, layoutName, CompanyLists::allCompanies(context().project()));
}

void CompanyListsScreen::previewReport(ScreenBase &screen, const QString &layoutName,
                                       QList<Record> records) {
    try {
        const ReportJob job = ReportJob::named(
            layoutName, CompanyLists::reportContext(screen.context(), std::move(records)));
        ReportPrinting::preview(screen.ui(), job, screen.sv().printername, &screen);
    } catch (const PrinterError &) {
        Usual::reportPrinterFailure(screen.ui(), screen.sv().systemname);
    }
}
