/*
 * Builds four layout buttons in two groups and leaves only one group in view, as
 * sv().usetqtemplates decides. Button i stands for the Choice numbered i + 1: the constructor
 * connects it with that number and button() subtracts one to find it again. A click passes the
 * number to done(), so the caller reads the choice from the result code. The proposal is marked
 * last, because it depends on which buttons have been hidden.
 */
#include "ui/reports/sheetlayoutscreen.h"

#include "base/sharedvalues.h"
#include "ui/framework/buttons.h"
#include "ui/framework/captions.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using SheetPrinting::Choice;

SheetLayoutScreen::SheetLayoutScreen(AppContext &context, const QVariantList &args)
    : ScreenBase(context, QStringLiteral("TQSELE"), tr("Select Print Layout"))
    , m_proposal(Choice(args.value(0).toInt())) {
    const auto heading = [this](const QString &text, const QString &name) {
        auto *label = new QLabel(text, this);
        label->setObjectName(name);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        return label;
    };
    m_reportHeading = heading(tr("Basic 'Printer' Outputs :"), QStringLiteral("reportHeading"));
    m_documentHeading = heading(tr("MS Word Versions:"), QStringLiteral("documentHeading"));
    const QString names[4] = {
        QStringLiteral("reportQueryButton"), QStringLiteral("reportInstructionButton"),
        QStringLiteral("documentQueryButton"), QStringLiteral("documentInstructionButton")};
    for (int i = 0; i < 4; ++i) {
        const Choice choice = Choice(i + 1);
        QPushButton *b = makeButton(this,
                                    SheetPrinting::isQueryLayout(choice)
                                        ? Captions::literal(tr("Query & Response Layout"))
                                        : tr("Instruction Layout"),
                                    names[i]);
        b->setMinimumWidth(200);
        connect(b, &QPushButton::clicked, this, [this, choice] { done(int(choice)); });
        m_buttons[i] = b;
    }

    // Both kinds take the same place; only the project's kind is shown.
    const bool documents = sv().usetqtemplates;
    auto *reports = new QVBoxLayout;
    reports->addWidget(m_reportHeading);
    reports->addWidget(m_buttons[0]);
    reports->addWidget(m_buttons[1]);
    auto *docs = new QVBoxLayout;
    docs->addWidget(m_documentHeading);
    docs->addWidget(m_buttons[2]);
    docs->addWidget(m_buttons[3]);
    body()->addLayout(documents ? docs : reports);
    body()->addStretch(1);
    // Leaving a group out of the layout is not enough: its widgets are still children of the
    // screen and would appear unplaced over the others.
    for (QWidget *w : {static_cast<QWidget *>(m_reportHeading),
                       static_cast<QWidget *>(m_buttons[0]), static_cast<QWidget *>(m_buttons[1])})
        w->setVisible(!documents);
    for (QWidget *w : {static_cast<QWidget *>(m_documentHeading),
                       static_cast<QWidget *>(m_buttons[2]), static_cast<QWidget *>(m_buttons[3])})
        w->setVisible(documents);
    // The unused layout has no parent to delete it. Deleting a layout leaves its widgets alive, so
    // the accessors stay valid for both groups.
    if (documents)
        delete reports;
    else
        delete docs;

    // "Don't Print Anything" beside the close button.
    auto *nothing = new QLabel(tr("Don't Print Anything"), this);
    nothing->setObjectName(QStringLiteral("closeText"));
    for (int i = 0; i < layout()->count(); ++i) {
        auto *row = qobject_cast<QBoxLayout *>(layout()->itemAt(i)->layout());
        const int at = row ? row->indexOf(closeButton()) : -1;
        if (at >= 0) {
            row->insertWidget(at, nothing);
            break;
        }
    }

    // isHidden() is asked because isVisible() is false for every button until the screen itself is
    // shown.
    if (QPushButton *proposed = button(m_proposal); proposed && !proposed->isHidden()) {
        proposed->setStyleSheet(QStringLiteral("color: rgb(0,0,255);"));
        proposed->setFocus();
    }
}

QPushButton *SheetLayoutScreen::button(Choice choice) const {
    // A missing argument reads as 0, which gives index -1 and nullptr, so nothing is marked.
    const int i = int(choice) - 1;
    return i >= 0 && i < 4 ? m_buttons[i] : nullptr;
}
