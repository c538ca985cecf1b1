#pragma once

#include "ui/framework/screenbase.h"

class QPlainTextEdit;
class QPushButton;

// TQCOMM, "Edit Comments": a recipient's comments as plain text. "Save" hands the edited text
// back; the close button hands back the text it was given. Read only without the "Save" button.
class CommentsScreen : public ScreenBase {
    Q_OBJECT
public:
    CommentsScreen(AppContext &context, const QString &comments, bool readOnly);
    // Arguments: the comments (plain text) and, optionally, true for reading only.
    CommentsScreen(AppContext &context, const QVariantList &args);

    // The text handed back.
    QString comments() const { return m_result; }
    bool isReadOnly() const { return m_readOnly; }

private:
    void save();

    QPlainTextEdit *m_edit;
    QPushButton *m_save;
    QString m_result;
    bool m_readOnly;
};
