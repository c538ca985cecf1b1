#pragma once

#include "ui/framework/screenbase.h"

class QPushButton;

// DATAMAKE: asks whether to create a new database in the chosen data folder; `warning` holds
// the answer (true: create) when the screen closes.
class DataMakeScreen : public ScreenBase {
    Q_OBJECT
public:
    explicit DataMakeScreen(AppContext &context);

    QPushButton *okButton() const { return m_ok; }
    QPushButton *noButton() const { return m_no; }

private:
    void answer(bool create);

    QPushButton *m_ok = nullptr;
    QPushButton *m_no = nullptr;
};
