#pragma once

#include "ui/framework/screenbase.h"

class FieldEdit;
class QPushButton;
class ReferenceComboBox;

// TQORIGIN, "Raise New Query": the type and originator of a new sheet, with the originator's
// prefix and the proposed next number. The fields travel in and out through the shared values
// `tqtype`, `madeby`, `queryno` and `tqprefix`; closing without "Ok" empties the first three.
class RaiseQueryScreen : public ScreenBase {
    Q_OBJECT
public:
    explicit RaiseQueryScreen(AppContext &context);

    // What leaving each field does (also called by the focus moving away from it).
    void typeLeft();
    void originatorLeft();
    void prefixLeft();
    void numberLeft();

protected:
    void closeScreen() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void confirm();

    ReferenceComboBox *m_type;
    ReferenceComboBox *m_originator;
    FieldEdit *m_prefix;
    FieldEdit *m_number;
    QPushButton *m_ok;
};
