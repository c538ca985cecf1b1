#pragma once

#include "ui/framework/screenbase.h"

#include <QMap>

class QLineEdit;
class QPushButton;

// TQFINANCIAL: the labels of a type's financial fields. Nothing is stored until "Save", which
// stores all nine and closes; the close button leaves the type as it was.
class FinancialLabelsScreen : public ScreenBase {
    Q_OBJECT
public:
    // args: the type code.
    FinancialLabelsScreen(AppContext &context, const QVariantList &args);
    FinancialLabelsScreen(AppContext &context, const QString &code);

private:
    void save();

    QString m_code;
    QMap<QString, QLineEdit *> m_labels;
    QPushButton *m_save;
};
