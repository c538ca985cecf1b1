#pragma once

#include "ui/framework/screenbase.h"

#include <QMap>
#include <QString>
#include <QVariant>

class QCheckBox;
class FieldEdit;
class QPushButton;
class QVBoxLayout;
class RecordGrid;

// TQTYPES: the list of query types with the labels of the current type. Every change is stored
// as it is made: a description on leaving its cell, a label on leaving its field, a flag on
// changing its box, a new type by "Add Code", a deletion at once.
class QueryTypesScreen : public ScreenBase {
    Q_OBJECT
public:
    explicit QueryTypesScreen(AppContext &context);

    // The stored code of the current type; empty when the list is empty.
    QString currentCode() const;
    RecordGrid *list() const { return m_list; }
    // The place below "Advance Features" that holds the "Word Templates" heading and buttons.
    QVBoxLayout *wordTemplatesSlot() const { return m_wordTemplates; }

signals:
    // The current type changed (code empty when the list became empty).
    void currentTypeChanged(const QString &code);

protected:
    void activated() override;
    void closeScreen() override;

private:
    void refreshList();
    // Stores the label being edited, then shows the current type's labels.
    void fillPanel();
    void showPanel();
    void storeLabel(const QString &field);
    // Stores the label still being edited, as leaving its field would.
    void storePendingLabels();
    void storeFlag(const QString &field, bool on);
    void storeDescription(int row, const QString &text);
    enum class Refresh { Now, Later };
    // Stores one field of a type unless another user changed it since it was shown (`shown`);
    // the user then sees their version (the list and the panel are refreshed) or stores the value
    // over it. True when the value was stored.
    bool storeTypeField(const QString &code, const QString &field, const QVariant &shown,
                        const QVariant &value, Refresh refresh);
    void addCode();
    void deleteType();
    void openEditor(QDialog &editor);
    void focusList();
    // The template buttons' captions gain " *" and bold while the current type's file exists.
    void updateTemplateButtons();
    void makeTemplate(bool query);

    RecordGrid *m_list;
    QMap<QString, FieldEdit *> m_labels;
    QMap<QString, QCheckBox *> m_flags;
    QPushButton *m_add;
    QPushButton *m_delete;
    QPushButton *m_narratives;
    QPushButton *m_financial;
    QVBoxLayout *m_wordTemplates;
    QPushButton *m_queryTemplate = nullptr;
    QPushButton *m_instructionTemplate = nullptr;
    // The type the label panel shows, and its labels as they were shown or last stored.
    QString m_panelCode;
    bool m_panelFilled = false;
    QMap<QString, QString> m_shownLabels;
    // The description of each type (by its stored code) as the list last showed it.
    QMap<QString, QString> m_listedDescriptions;
    bool m_storing = false;
    bool m_signalled = false;
    QString m_signalledCode;
};
