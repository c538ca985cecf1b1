#pragma once

#include <QComboBox>
#include <QList>
#include <QPair>

class QStandardItemModel;
class QTreeView;

// A drop-down of references: the list shows two columns, the reference (a code) and its name
// or description; the box shows the reference. The reference is typed in a FieldEdit, in upper
// case and at most the field width. Trailing blanks of padded references are not shown or
// returned.
class ReferenceComboBox : public QComboBox {
    Q_OBJECT
public:
    using Item = QPair<QString, QString>;

    explicit ReferenceComboBox(QWidget *parent = nullptr);

    // Whether a reference can be typed (true) or only chosen from the list. Use this rather
    // than QComboBox::setEditable, which does not apply the upper case and the width.
    void setEditable(bool editable);

    int fieldWidth() const { return m_fieldWidth; }
    // The most characters a reference has; the box is sized for that many.
    void setFieldWidth(int characters);

    // The list, in the order given: (reference, name). The current reference is kept.
    void setItems(const QList<Item> &items);
    QList<Item> items() const;

    // The typed or chosen reference without trailing blanks; empty when there is none.
    QString currentReference() const;
    // Shows the reference (upper case) without reporting it as chosen. When the box is not
    // editable and the list has no such reference, the box shows nothing.
    void setCurrentReference(const QString &reference);
    // The name beside the current reference in the list; empty when it is not in the list.
    QString currentName() const;
    // The list's row of a reference, or -1.
    int findReference(const QString &reference) const;

    QTreeView *treeView() const { return m_tree; }

    void showPopup() override;

signals:
    // The user chose a reference from the list or finished typing one (Enter or leaving the
    // box), and it differs from the reference last shown or reported.
    void referenceChosen(const QString &reference);

private:
    void applyEditorSettings();
    void reportIfChanged();

    QStandardItemModel *m_model = nullptr;
    QTreeView *m_tree = nullptr;
    int m_fieldWidth = 0;
    QString m_reported;
};
