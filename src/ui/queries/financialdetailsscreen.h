#pragma once

#include "core/queries/financialdetails.h"
#include "ui/framework/screenbase.h"

#include <QMap>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class ReferenceComboBox;

// TQFINDETL: the financial figures of one sheet under the labels of its type. Opened with the
// sheet's key (originator, type, number as stored). For a view-only user the figures are only
// shown; "Save" stores all shown figures at once and closes, the close button stores nothing.
class FinancialDetailsScreen : public ScreenBase {
    Q_OBJECT
public:
    // args: originator (8), type (3), number (8).
    FinancialDetailsScreen(AppContext &context, const QVariantList &args);

    bool viewOnly() const { return m_viewOnly; }

private:
    QLineEdit *addAmount(QGridLayout *grid, int row, const QString &field, QWidget *parent);
    void load();
    void save();
    // Reads the shown amounts into `details`; false (with the refusal shown) when one cannot be
    // stored.
    bool readAmounts(FinancialDetails::Details &details);
    QString impactText() const;

    FinancialDetails::SheetKey m_key;
    FinancialDetails::Details m_loaded;
    QMap<QString, QString> m_labels;
    bool m_viewOnly = false;
    bool m_found = false;

    QMap<QString, QLabel *> m_amountLabels;
    QMap<QString, QLineEdit *> m_amounts;
    ReferenceComboBox *m_valueStatus = nullptr;
    ReferenceComboBox *m_costStatus = nullptr;
    QLabel *m_impactLabel = nullptr;
    QPlainTextEdit *m_impact = nullptr;
    QPushButton *m_save = nullptr;
};
