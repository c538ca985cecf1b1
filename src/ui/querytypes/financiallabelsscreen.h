#pragma once

#include "storage/record.h"
#include "ui/framework/screenbase.h"

#include <QMap>
#include <QVariant>

class FieldEdit;
class QPushButton;

// TQFINANCIAL: the labels of a type's financial fields. Nothing is stored until "Save", which
// stores the labels the user changed and closes; the close button leaves the type as it was.
class FinancialLabelsScreen : public ScreenBase {
    Q_OBJECT
public:
    // args: the type code.
    FinancialLabelsScreen(AppContext &context, const QVariantList &args);
    FinancialLabelsScreen(AppContext &context, const QString &code);

private:
    void save();
    // Shows a type's labels; what the boxes show then is the edit's starting point.
    void showLabels(const Record &type);
    QMap<QString, QVariant> labelsShown() const;

    QString m_code;
    // The labels as they were read when editing began (or as another user stored them since),
    // and as the boxes first showed them.
    QMap<QString, QVariant> m_asRead;
    QMap<QString, QVariant> m_original;
    QMap<QString, FieldEdit *> m_labels;
    QPushButton *m_save;
};
