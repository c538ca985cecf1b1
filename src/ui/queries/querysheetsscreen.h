#pragma once

#include "core/queries/querysheets.h"
#include "core/queries/recipientworklist.h"
#include "core/queries/sheetsave.h"
#include "storage/record.h"
#include "ui/framework/screenbase.h"

class DateField;
class QHBoxLayout;
class QLabel;
class FieldEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class RecordGrid;
class SheetListModel;

// TQSHEETS, "Query & Response Sheets": the register of query sheets. The list of every sheet,
// the current sheet with the labels of its query type, its two texts and its two recipient
// lists. In view mode the user moves between sheets and works on the recipients; "Edit" and a
// new sheet enter edit mode, where the dates, the reference and the texts change until "Save"
// or "Abandon".
class QuerySheetsScreen : public ScreenBase {
    Q_OBJECT
public:
    // Opened by name, the screen keeps working lists of its own.
    explicit QuerySheetsScreen(AppContext &context);
    // The main menu's working lists of the actionees and the recipients of further action.
    QuerySheetsScreen(AppContext &context, RecipientWorkLists &lists);
    ~QuerySheetsScreen() override;

    bool isEditing() const { return m_editing; }
    QuerySheets::SheetKey currentSheet() const { return m_current; }
    // Makes a sheet current (view mode), as a move in the list does.
    void showSheetOf(const QuerySheets::SheetKey &key);

    // The buttons' actions.
    void goFirst();
    void goLast();
    void findSheet();
    void jumpToLastOfType();
    void jumpToLastOfOriginator();
    void addNewSheet();
    void edit();
    void deleteSheet();
    void save();
    void abandon();
    void openFinancialDetails();
    // 0: the actionees of the first page, 1: the recipients of further action.
    void addRecipient(int page);
    void deleteRecipient(int page);
    void editRecipientComments(int page);

    RecipientWorkLists &workLists() { return *m_lists; }

protected:
    void activated() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Page;

    QuerySheetsScreen(AppContext &context, RecipientWorkLists *lists);

    QWidget *buildList();
    QWidget *buildDetail();
    QWidget *buildPages();
    void buildCommands();

    bool fullRights() const;
    bool hasSheet() const { return !m_current.isNull(); }
    void listRowChanged(int row);
    // Selects the row of the current sheet in the list without showing the sheet again.
    void selectCurrentRow();
    // Fills the detail area, the captions and both recipient lists from the stored sheet.
    void showCurrent();
    void clearDetail();
    // Fills the fields that edit mode changes (and the response days) from a stored sheet.
    void showEditedFields(const Record &sheet);
    void applyLabels();
    void showRecipients();
    void showRecipients(int page);
    void updateControls();
    void refreshList();
    // The last sheet whose key begins with the prefix becomes current.
    void jumpToLastWithPrefix(const QString &keyPrefix);
    void makeCurrent(const std::optional<QuerySheets::SheetKey> &key);
    void enterEditMode();
    // Save's steps; a lost connection to the server leaves the screen in edit mode as typed.
    void saveEdits();
    void dueBackDefault();
    // The edits as the fields hold them (a date field whose text is no date gives no date).
    SheetSave::Edits typedEdits() const;
    RecipientWorkList &listOf(int page);
    QString pageLabel(int page) const;
    const Record *selectedRecipient(int page) const;
    void recipientTicked(int page, int row, bool ticked);

    RecipientWorkLists m_ownLists;
    RecipientWorkLists *m_lists;
    SheetListModel *m_model;
    QTableView *m_list;
    QuerySheets::SheetKey m_current;
    Record m_type;
    // The sheet as the detail area last showed it; while editing, the sheet as it was stored when
    // editing began (or the other user's version chosen since) and the edits as first shown.
    Record m_shownSheet;
    Record m_editStart;
    SheetSave::Edits m_original;
    bool m_editing = false;
    bool m_checkedTypes = false;
    bool m_settingRow = false;

    QPushButton *m_first;
    QPushButton *m_last;
    QPushButton *m_find;
    QPushButton *m_jumpType;
    QPushButton *m_jumpOriginator;

    QLabel *m_originatorLabel;
    QLineEdit *m_originator;
    QLineEdit *m_typeDesc;
    QLabel *m_numberLabel;
    QLineEdit *m_number;
    struct DateBox {
        QString field;
        QLabel *label;
        DateField *box;
    };
    std::vector<DateBox> m_dates;
    QLabel *m_daysArrow;
    QLabel *m_daysFigure;
    // The reminders that listed the sheet ("Reminded: 12/03/2025 ABC").
    QLabel *m_reminderLine;
    QLabel *m_mcinoLabel;
    FieldEdit *m_mcino;

    QTabWidget *m_pages;
    struct Page {
        QString textField;
        QString labelField;
        QString level;
        QPlainTextEdit *text = nullptr;
        QLabel *label = nullptr;
        RecordGrid *grid = nullptr;
        QPushButton *add = nullptr;
        QPushButton *remove = nullptr;
        QPushButton *comments = nullptr;
    };
    Page m_page[2];

    QPushButton *m_addSheet;
    QPushButton *m_edit;
    QPushButton *m_delete;
    QPushButton *m_save;
    QPushButton *m_abandon;
    QPushButton *m_financial;
    // Where the report and print buttons stand in the command row.
    QHBoxLayout *m_printSlot;
};
