#pragma once

#include "storage/record.h"
#include "ui/framework/screenbase.h"

#include <QList>

class QPushButton;

// PRNCOMP, "Company Print Select": previews the company lists over the whole register
// ("Summary", "Detail") and leads to the address labels of the selected company ("Label").
// The argument is the reference of the company selected in the list; without one, `nameref`.
class CompanyListsScreen : public ScreenBase {
    Q_OBJECT
public:
    CompanyListsScreen(AppContext &context, const QVariantList &args = {});

    QString companyReference() const { return m_ref; }
    QPushButton *summaryButton() const { return m_summary; }
    QPushButton *detailButton() const { return m_detail; }
    QPushButton *labelButton() const { return m_label; }

private:
    void previewRegister(const QString &layoutName);

    QString m_ref;
    QPushButton *m_summary = nullptr;
    QPushButton *m_detail = nullptr;
    QPushButton *m_label = nullptr;
};
