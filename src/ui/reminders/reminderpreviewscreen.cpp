/*
 * Shows a text handed in by the caller in a read-only box that takes up the screen's free space.
 */
#include "ui/reminders/reminderpreviewscreen.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

ReminderPreviewScreen::ReminderPreviewScreen(AppContext &context, const QString &text)
    : ScreenBase(context, QStringLiteral("TQREMPRV"), QStringLiteral("Preview of Reminders")) {
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("previewText"));
    m_text->setAccessibleName(QStringLiteral("Reminders as they will be sent"));
    m_text->setReadOnly(true);
    m_text->setPlainText(text);
    // Leaves room for at least about 80 average characters by 25 lines, measured in the box's own
    // font.
    m_text->setMinimumSize(m_text->fontMetrics().averageCharWidth() * 80,
                           m_text->fontMetrics().height() * 25);
    body()->addWidget(m_text, 1);
}
