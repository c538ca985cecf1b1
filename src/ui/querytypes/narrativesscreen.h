#pragma once

#include "ui/framework/screenbase.h"

class QPlainTextEdit;
class QPushButton;

// TQNARRATIVE: the two narratives of a type, plain text kept with its line breaks. Nothing is
// stored until "Save", which stores both and closes; the close button leaves them as they were.
class NarrativesScreen : public ScreenBase {
    Q_OBJECT
public:
    // args: the type code.
    NarrativesScreen(AppContext &context, const QVariantList &args);
    NarrativesScreen(AppContext &context, const QString &code);

private:
    void save();

    QString m_code;
    QString m_stored[2];
    QPlainTextEdit *m_edits[2];
    QPushButton *m_save;
};
