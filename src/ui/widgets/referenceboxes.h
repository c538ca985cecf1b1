#pragma once

#include "ui/widgets/referencecombobox.h"

class Database;

// The editable drop-downs in which a reference is typed or chosen: a sheet's type, its
// originator or another company, or a code of a short list. Each is sized for the reference
// and lists each reference with its description or name; the caller shows the reference it
// starts with.

// A drop-down named `name` for references of `width` characters, listing `items`.
ReferenceComboBox *makeReferenceBox(QWidget *parent, const QString &name, int width,
                                    const QList<ReferenceComboBox::Item> &items);
// "typeBox", listing the query types.
ReferenceComboBox *makeTypeBox(QWidget *parent, Database &db);
// "originatorBox", listing the companies.
ReferenceComboBox *makeOriginatorBox(QWidget *parent, Database &db);
// A drop-down named `name` listing the companies, for references of `width` characters.
ReferenceComboBox *makeCompanyBox(QWidget *parent, Database &db, const QString &name, int width);
