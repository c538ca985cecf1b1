/*
 * Edits the two narratives of one query type in plain text boxes and writes them back in a single
 * guarded update. Stored text is converted for the editor when shown, and converted back only for
 * a narrative whose box no longer matches the text first read from it. The stored values and the
 * first shown texts are therefore kept separately. A conflict leads either to another attempt over
 * the newer version or to a reload of both boxes.
 */
#include "ui/querytypes/narrativesscreen.h"

#include "core/app/appcontext.h"
#include "core/editing/editconflict.h"
#include "core/querytypes/querytypes.h"
#include "ui/framework/buttons.h"
#include "ui/framework/captions.h"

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
    // Qt's raw document text marks the end of a paragraph with U+2029 and a break inside one with
    // U+2028. Two paragraphs "a" and "b" arrive as a, U+2029, b and leave here as a, line feed, b.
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

    const QStringList captions = {QStringLiteral("1st Stage Narrative"),
                                  QStringLiteral("2nd Stage Narrative")};
    // The index ties together the caption, the field in narrativeFields() and the box in m_edits;
    // the other loops over the boxes rely on the same order.
    for (int i = 0; i < 2; ++i) {
        const QString field = QueryTypes::narrativeFields().at(i);
        auto *caption = new QLabel(Captions::literal(captions.at(i)), this);
        m_edits[i] = new QPlainTextEdit(this);
        m_edits[i]->setObjectName(field);
        // Tab moves on to the next control instead of putting a tab character into the narrative.
        m_edits[i]->setTabChangesFocus(true);
        // Room for a paragraph of a document line by line, not the box's default size.
        const QFontMetrics metrics = m_edits[i]->fontMetrics();
        m_edits[i]->setMinimumSize(metrics.averageCharWidth() * 72, metrics.lineSpacing() * 6);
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
    showNarratives(QueryTypes::lookup(context.project(), m_code));
}

void NarrativesScreen::showNarratives(const Record &type) {
    m_asRead = Tables::fieldsOf(type, QueryTypes::narrativeFields());
    for (int i = 0; i < 2; ++i)
        m_edits[i]->setPlainText(
            QueryTypes::narrativeForEditor(type.text(QueryTypes::narrativeFields().at(i))));
    // Taken from the boxes after they are filled, because the editor's form of a text can differ
    // from the stored one; comparing typed text with the stored text would report edits nobody
    // made.
    m_shown = narrativesShown();
}

QMap<QString, QVariant> NarrativesScreen::narrativesShown() const {
    QMap<QString, QVariant> fields;
    for (int i = 0; i < 2; ++i)
        fields.insert(QueryTypes::narrativeFields().at(i), editorText(m_edits[i]));
    return fields;
}

void NarrativesScreen::save() {
    const QMap<QString, QVariant> typed = narrativesShown();
    // Both maps are rebuilt on each pass because a conflict replaces m_asRead. An untouched
    // narrative then takes the other user's new text in both maps and still counts as unchanged.
    for (;;) {
        // A narrative the user did not change keeps its stored text exactly; a changed one gets
        // the system's line breaks.
        QMap<QString, QVariant> original;
        QMap<QString, QVariant> edited;
        for (auto it = typed.begin(); it != typed.end(); ++it) {
            const QString stored = m_asRead.value(it.key()).toString();
            original.insert(it.key(), stored);
            // If only the second narrative was edited, the first has equal entries in both maps,
            // while the second has its stored text in one and the converted typed text in the
            // other.
            edited.insert(it.key(), *it == m_shown.value(it.key())
                                        ? stored
                                        : QueryTypes::narrativeFromEditor(it->toString(), stored));
        }
        const Tables::GuardedUpdate written =
            QueryTypes::storeEdit(context().project(), m_code, m_asRead, original, edited);
        switch (written.result) {
        case Tables::GuardResult::Saved:
            accept();
            return;
        case Tables::GuardResult::Deleted:
            ui().error(QueryTypes::deletedText());
            reject();
            return;
        case Tables::GuardResult::Changed:
            // Either way their version is what the next save is checked against.
            m_asRead = Tables::fieldsOf(*written.current, QueryTypes::narrativeFields());
            if (EditConflict::ask(ui(), EditConflict::Subject::Narratives) ==
                EditConflict::Choice::KeepMine)
                continue;
            // Replaces the typed text in both boxes and resets m_shown, so editing starts afresh
            // from the other user's version.
            showNarratives(*written.current);
            return;
        }
    }
}
