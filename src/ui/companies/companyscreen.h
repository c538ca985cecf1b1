#pragma once

#include "core/companies/companies.h"
#include "ui/framework/screenbase.h"
#include "ui/widgets/fieldedit.h"

#include <QMap>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class RecordGrid;

// COMPANY: the list of companies and individuals in reference order, with the read-only details
// of the current one, an incremental "Find" on the reference, and the buttons that add, change,
// delete and re-reference companies. The current row is the selection the child screens work
// on; before opening one, its reference is put into `nameref`.
class CompanyScreen : public ScreenBase {
    Q_OBJECT
public:
    explicit CompanyScreen(AppContext &context);

    RecordGrid *list() const { return m_list; }
    FieldEdit *findBox() const { return m_find; }
    // The details of the current company by field name (NAMEREF, NAME, ...).
    QLineEdit *detail(const QString &field) const { return m_details.value(field); }
    // The stored (padded) reference of the current row; empty when the list is empty.
    QString currentReference() const;
    // Makes the company with that reference the current row; false when it is not listed.
    bool positionOn(const QString &ref);
    // The row of buttons below the details, for further buttons of the screen.
    QHBoxLayout *buttonRow() const { return m_buttons; }

protected:
    void activated() override;

private:
    void refresh();
    void showDetails();
    void find(const QString &text);
    void addCompany();
    void editCompany();
    void deleteCompany();
    void changeReference();
    void focusList();

    RecordGrid *m_list = nullptr;
    FieldEdit *m_find = nullptr;
    QHBoxLayout *m_buttons = nullptr;
    QMap<QString, QLineEdit *> m_details;
    QList<Companies::ListEntry> m_entries;
};
