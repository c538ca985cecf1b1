/*
 * Builds the editable drop-downs for references through one routine, to which the specialised
 * functions pass the name, width and choices. The choices are fetched once, when a box is made; a
 * later change needs setItems().
 */
#include "ui/widgets/referenceboxes.h"

#include "core/queries/querysheets.h"

ReferenceComboBox *makeReferenceBox(QWidget *parent, const QString &name, int width,
                                    const QList<ReferenceComboBox::Item> &items) {
    // The parent widget owns the box; without a parent the caller does.
    auto *box = new ReferenceComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    box->setFieldWidth(width);
    box->setItems(items);
    return box;
}

ReferenceComboBox *makeTypeBox(QWidget *parent, Database &db) {
    return makeReferenceBox(parent, QStringLiteral("typeBox"), QuerySheets::typeWidth,
                            QuerySheets::typeChoices(db));
}

ReferenceComboBox *makeOriginatorBox(QWidget *parent, Database &db) {
    return makeCompanyBox(parent, db, QStringLiteral("originatorBox"), QuerySheets::madebyWidth);
}

ReferenceComboBox *makeCompanyBox(QWidget *parent, Database &db, const QString &name, int width) {
    return makeReferenceBox(parent, name, width, QuerySheets::companyChoices(db));
}
