#pragma once

#include "core/queries/querysheets.h"
#include "ui/framework/screenbase.h"

class FieldEdit;
class QPushButton;
class ReferenceComboBox;

// FINDQSHT, "Find {tq_code}": finds a sheet by originator, type and number, or the last sheet of
// an originator and type. Hands back the sheet found, or the sheet it was opened with. The
// originator entered is remembered in `srcmadeby` for the next search of the run.
class FindSheetScreen : public ScreenBase {
    Q_OBJECT
public:
    FindSheetScreen(AppContext &context, const QuerySheets::SheetKey &current);
    // Arguments: MADEBY, TYPE and QUERYNO of the current sheet.
    FindSheetScreen(AppContext &context, const QVariantList &args);

    QuerySheets::SheetKey sheet() const { return m_sheet; }
    bool found() const { return m_found; }

    void numberLeft();
    void find();

protected:
    void closeScreen() override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QuerySheets::SheetKey m_sheet;
    bool m_found = false;
    ReferenceComboBox *m_type;
    ReferenceComboBox *m_originator;
    FieldEdit *m_number;
    QPushButton *m_find;
};
