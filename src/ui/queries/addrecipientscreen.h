#pragma once

#include "core/queries/querysheets.h"
#include "core/queries/recipientworklist.h"
#include "ui/framework/screenbase.h"

class QPlainTextEdit;
class QPushButton;
class ReferenceComboBox;

// ADDTQACT and ADDTQACB, "Add {label}": adds recipients to one level of a sheet, the actionees
// (LEVEL "A") or the recipients of further action (LEVEL " "). Each addition is written to
// POPTQACT and to the editor's working list of that level at once.
class AddRecipientScreen : public ScreenBase {
    Q_OBJECT
public:
    // `list` is the editor's working list of the level; without one the screen keeps its own,
    // read from POPTQACT. `label` is the level's label as stored.
    AddRecipientScreen(AppContext &context, const QString &screenName, const QString &level,
                       const QuerySheets::SheetKey &sheet, const QString &label,
                       RecipientWorkList *list = nullptr);

    void saveAndContinue();
    void saveAndReturn();

private:
    enum class Outcome { Added, Empty, Exists };
    Outcome addTyped();
    void showList();

    QString m_level;
    QuerySheets::SheetKey m_sheet;
    RecipientWorkList m_ownList;
    RecipientWorkList *m_list;
    ReferenceComboBox *m_recipient;
    QPlainTextEdit *m_present;
    QPushButton *m_continue;
    QPushButton *m_return;
};

// The two screens by name, opened with the sheet's MADEBY, TYPE, QUERYNO and the label.
class AddActioneeScreen : public AddRecipientScreen {
    Q_OBJECT
public:
    AddActioneeScreen(AppContext &context, const QVariantList &args);
};

class AddFurtherRecipientScreen : public AddRecipientScreen {
    Q_OBJECT
public:
    AddFurtherRecipientScreen(AppContext &context, const QVariantList &args);
};
