#pragma once

#include "storage/record.h"
#include "ui/framework/screenbase.h"

#include <QMap>
#include <QVariant>

class QPlainTextEdit;
class QPushButton;

// TQNARRATIVE: the two narratives of a type, plain text kept with its line breaks. Nothing is
// stored until "Save", which stores the ones the user changed and closes; the close button leaves
// them as they were.
class NarrativesScreen : public ScreenBase {
    Q_OBJECT
public:
    // args: the type code.
    NarrativesScreen(AppContext &context, const QVariantList &args);
    NarrativesScreen(AppContext &context, const QString &code);

private:
    void save();
    // Shows a type's narratives; what the boxes show then is the edit's starting point.
    void showNarratives(const Record &type);
    QMap<QString, QVariant> narrativesShown() const;

    QString m_code;
    // The narratives as they were read when editing began (or as another user stored them
    // since), and the texts the boxes first showed for them.
    QMap<QString, QVariant> m_asRead;
    QMap<QString, QVariant> m_shown;
    QPlainTextEdit *m_edits[2];
    QPushButton *m_save;
};
