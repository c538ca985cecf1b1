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
// shown; "Save" stores the figures the user changed at once and closes, the close button stores
// nothing.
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
    // The figures as the boxes hold them (an amount that cannot be read keeps its stored value).
    FinancialDetails::Details shownDetails() const;
    // Takes the two statuses and, where it is shown, the impact text from the boxes.
    void takeChoices(FinancialDetails::Details &details) const;
    // The fields the screen shows, which a save stores.
    QStringList shownFields() const;

    FinancialDetails::SheetKey m_key;
    FinancialDetails::Details m_loaded;
    // The figures as they were read when editing began (or as another user stored them since),
    // and as the boxes first showed them.
    FinancialDetails::Details m_asRead;
    FinancialDetails::Details m_original;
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
