#pragma once

#include "ui/framework/screenbase.h"
#include "ui/widgets/fieldedit.h"

class QPushButton;

// MODICOMP: gives the company in `nameref` a new reference and carries it into every table of
// the project. A confirmed change ends the program, which must then be started again.
class ReferenceChangeScreen : public ScreenBase {
    Q_OBJECT
public:
    explicit ReferenceChangeScreen(AppContext &context);

    QLineEdit *oldReferenceBox() const { return m_old; }
    FieldEdit *newReferenceBox() const { return m_new; }
    QPushButton *changeButton() const { return m_change; }

private:
    void change();

    QString m_oldRef;
    QLineEdit *m_old;
    FieldEdit *m_new;
    QPushButton *m_change;
};
