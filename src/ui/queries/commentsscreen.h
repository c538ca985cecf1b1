#pragma once

#include "storage/record.h"
#include "ui/framework/screenbase.h"

#include <optional>

class QPlainTextEdit;
class RecipientWorkList;
class QPushButton;

// TQCOMM, "Edit Comments": a recipient's comments as plain text. "Save" hands the edited text
// back; the close button hands back the text it was given. Read only without the "Save" button.
// Given a stored recipient, "Save" also stores the comments, unless another user changed them
// while they were edited here: the user then sees their version or stores these over it.
class CommentsScreen : public ScreenBase {
    Q_OBJECT
public:
    CommentsScreen(AppContext &context, const QString &comments, bool readOnly);
    // The comments of a recipient as `list` holds it, read afresh by the caller.
    CommentsScreen(AppContext &context, const Record &recipient, RecipientWorkList &list,
                   bool readOnly);
    // Arguments: the comments (plain text) and, optionally, true for reading only.
    CommentsScreen(AppContext &context, const QVariantList &args);

    // The text handed back.
    QString comments() const { return m_result; }
    bool isReadOnly() const { return m_readOnly; }

private:
    void save();
    // Stores the text for the recipient; false when the screen stays open.
    bool store(const QString &text);
    void showComments(const QString &plain);

    QPlainTextEdit *m_edit;
    QPushButton *m_save;
    QString m_result;
    bool m_readOnly;
    // The recipient whose comments are stored on "Save", as it was read (or as the other user
    // stored it since), and the text the box showed for it.
    std::optional<Record> m_recipient;
    RecipientWorkList *m_list = nullptr;
    QString m_shownText;
};
