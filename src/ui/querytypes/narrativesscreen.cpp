#include "ui/querytypes/narrativesscreen.h"

#include "core/app/appcontext.h"
#include "core/querytypes/querytypes.h"
#include "ui/framework/buttons.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {
// The editor's text with every line break as a line feed. The raw text keeps characters such as
// non-breaking spaces that the plain-text form would change.
QString editorText(const QPlainTextEdit *edit) {
    QString text = edit->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}
} // namespace

NarrativesScreen::NarrativesScreen(AppContext &context, const QVariantList &args)
    : NarrativesScreen(context, args.value(0).toString()) {}

NarrativesScreen::NarrativesScreen(AppContext &context, const QString &code)
    : ScreenBase(context, QStringLiteral("TQNARRATIVE"), QStringLiteral("Query Sheet Narratives"))
    , m_code(QueryTypes::key(code)) {
    addHeading(windowTitle());

    const Record type = QueryTypes::lookup(context.project(), m_code);
    const QStringList captions = {QStringLiteral("1st Stage Narrative"),
                                  QStringLiteral("2nd Stage Narrative")};
    for (int i = 0; i < 2; ++i) {
        const QString field = QueryTypes::narrativeFields().at(i);
        m_stored[i] = type.text(field);
        auto *caption = new QLabel(captions.at(i), this);
        m_edits[i] = new QPlainTextEdit(this);
        m_edits[i]->setObjectName(field);
        m_edits[i]->setTabChangesFocus(true);
        m_edits[i]->setPlainText(QueryTypes::narrativeForEditor(m_stored[i]));
        caption->setBuddy(m_edits[i]);
        body()->addWidget(caption);
        body()->addWidget(m_edits[i], 1);
    }

    m_save = makeButton(this, QStringLiteral("Save"), QStringLiteral("save"));
    connect(m_save, &QPushButton::clicked, this, &NarrativesScreen::save);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    body()->addLayout(buttons);
}

void NarrativesScreen::save() {
    QMap<QString, QVariant> fields;
    for (int i = 0; i < 2; ++i)
        fields.insert(QueryTypes::narrativeFields().at(i),
                      QueryTypes::narrativeFromEditor(editorText(m_edits[i]), m_stored[i]));
    QueryTypes::store(context().project(), m_code, fields);
    accept();
}
