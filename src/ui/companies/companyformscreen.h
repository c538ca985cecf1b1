#pragma once

#include "storage/record.h"
#include "ui/framework/screenbase.h"
#include "ui/widgets/fieldedit.h"

#include <QMap>

class QHBoxLayout;
class QPushButton;
class QSpinBox;
class QTabWidget;

// The boxes of one company on two pages, shared by the screens that add and change a company.
// Each box is a FieldEdit of its field's width; the reference and the prefix turn to upper
// case as they are typed.
class CompanyFormScreen : public ScreenBase {
    Q_OBJECT
public:
    CompanyFormScreen(AppContext &context, const QString &screenName, const QString &caption);

    FieldEdit *referenceBox() const { return m_ref; }
    FieldEdit *box(const QString &field) const { return m_boxes.value(field); }
    QSpinBox *daysBox() const { return m_days; }
    QPushButton *saveButton() const { return m_save; }
    QTabWidget *pages() const { return m_pages; }

    // The company as the boxes hold it: NAMEREF and the entered fields.
    Record entry() const;

protected:
    // Fills the boxes of the given fields from a record (trailing blanks not shown).
    void fill(const Record &record, const QStringList &fields);
    virtual void save() = 0;
    // Adds a widget at the end of the reference row.
    void addToReferenceRow(QWidget *widget);

private:
    FieldEdit *addBox(const QString &field, const QString &objectName);

    FieldEdit *m_ref = nullptr;
    QSpinBox *m_days = nullptr;
    QPushButton *m_save = nullptr;
    QTabWidget *m_pages = nullptr;
    QHBoxLayout *m_refRow = nullptr;
    QMap<QString, FieldEdit *> m_boxes;
};
