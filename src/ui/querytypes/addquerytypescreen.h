#pragma once

#include "ui/framework/screenbase.h"

class FieldEdit;
class QPushButton;

// ADDTQTYP: adds a query type. The code (forced to upper case) and the description start with
// those of the type current on the type screen; leaving the code field proposes the standard
// description of a known code. "Save" adds the type with the default labels of its code.
class AddQueryTypeScreen : public ScreenBase {
    Q_OBJECT
public:
    // args: the code and the description to start with.
    AddQueryTypeScreen(AppContext &context, const QVariantList &args = {});
    AddQueryTypeScreen(AppContext &context, const QString &code, const QString &description);

    // The stored code of the type that "Save" added; empty when none was added.
    QString addedCode() const { return m_added; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void codeLeft();
    void save();

    FieldEdit *m_code;
    FieldEdit *m_description;
    QPushButton *m_save;
    QString m_added;
};
