/*
 * Shows a picture of the label sheet with a check box on each label and passes the chosen
 * positions to the print preview. The constructor stores the boxes in m_boxes by sheet position;
 * chooseWholeSheet() sets them together, and labelRecords() reads them back each time a preview is
 * asked for. The company is likewise looked up at each preview, from the reference fixed in m_ref
 * when the screen was built.
 */
#include "ui/companies/companylabelsscreen.h"

#include "core/app/appcontext.h"
#include "ui/framework/buttons.h"
#include "ui/printing/reportoutput.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

// The first argument wins over `nameref` even when it is an empty text. A later change of
// `nameref` does not reach m_ref.
CompanyLabelsScreen::CompanyLabelsScreen(AppContext &context, const QVariantList &args)
    : ScreenBase(context, QStringLiteral("LABELS"), tr("Print Labels"))
    , m_ref(args.isEmpty() ? context.sv.nameref : args.first().toString()) {
    addHeading(tr("Print Label(s)"), Qt::AlignCenter);

    auto *paper = new QLabel(
        tr("%1 Uses Avery Laser L7163 Compatible Label Paper").arg(context.sv.systemname), this);
    paper->setObjectName(QStringLiteral("paperText"));
    paper->setAlignment(Qt::AlignCenter);
    auto *note = new QLabel(tr("(A4 sheets, 14 labels per sheet, each 99mm x 38mm)"), this);
    note->setObjectName(QStringLiteral("paperNote"));
    note->setAlignment(Qt::AlignCenter);
    body()->addWidget(paper);
    body()->addWidget(note);

    auto *middle = new QHBoxLayout;

    // The sheet: an A4 page with its 14 labels, a box on each.
    auto *sheet = new QFrame(this);
    sheet->setObjectName(QStringLiteral("sheet"));
    sheet->setFrameShape(QFrame::Box);
    // The second rule picks out the label frames by their dynamic property "label", so the
    // property name set in the loop below must match it. The sheet itself is matched by its object
    // name.
    sheet->setStyleSheet(QStringLiteral("QFrame#sheet { background: white; }"
                                        "QFrame[label=\"true\"] { border: 1px solid gray;"
                                        " border-radius: 4px; background: white; }"));
    auto *grid = new QGridLayout(sheet);
    grid->setContentsMargins(6, 14, 6, 14);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(0);
    for (int column = 0; column < CompanyLists::labelColumns; ++column) {
        for (int row = 0; row < CompanyLists::labelRows; ++row) {
            // The index comes from labelPosition() and not from the loop order, so that a box and
            // the label printed from it share one numbering. Object names count from 1: position 0
            // is "position1".
            const int position = CompanyLists::labelPosition(column, row);
            auto *label = new QFrame(sheet);
            label->setProperty("label", true);
            label->setMinimumSize(90, 34);
            auto *inner = new QHBoxLayout(label);
            auto *box = new QCheckBox(label);
            box->setObjectName(QStringLiteral("position%1").arg(position + 1));
            box->setAccessibleName(
                tr("%1 column, row %2").arg(column == 0 ? tr("Left") : tr("Right")).arg(row + 1));
            inner->addWidget(box, 0, Qt::AlignCenter);
            grid->addWidget(label, row, column);
            // The loops in chooseWholeSheet() and labelRecords() use the entries without a null
            // check, so this grid must fill each index below labelPositions.
            m_boxes[position] = box;
        }
    }
    middle->addWidget(sheet);

    auto *side = new QVBoxLayout;
    auto *options = new QGroupBox(this);
    options->setObjectName(QStringLiteral("sheetOptions"));
    auto *optionLayout = new QVBoxLayout(options);
    m_whole = new QRadioButton(tr("Whole Sheet"), options);
    m_whole->setObjectName(QStringLiteral("wholeSheetOption"));
    m_selected = new QRadioButton(tr("Selected Labels"), options);
    m_selected->setObjectName(QStringLiteral("selectedLabelsOption"));
    // Set before the signal is connected, so chooseWholeSheet() does not run here; the boxes are
    // already unticked and enabled, as this option needs them.
    m_selected->setChecked(true);
    optionLayout->addWidget(m_whole);
    optionLayout->addWidget(m_selected);
    side->addWidget(options);
    side->addStretch(1);

    m_preview = new QToolButton(this);
    m_preview->setObjectName(QStringLiteral("previewButton"));
    m_preview->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    m_preview->setIconSize(QSize(32, 32));
    m_preview->setToolTip(tr("Preview"));
    m_preview->setAccessibleName(tr("Preview"));
    side->addWidget(m_preview, 0, Qt::AlignHCenter);
    m_exit = makeButton(this, tr("Exit"), QStringLiteral("exitButton"));
    side->addWidget(m_exit);
    middle->addLayout(side);
    body()->addLayout(middle, 1);

    // "Exit" is this screen's way out; Escape presses it.
    closeButton()->hide();
    setEscapeButton(m_exit);

    // The two options share a parent and exclude each other, so choosing "Selected Labels"
    // switches m_whole off and arrives here as false. One connection covers both directions.
    connect(m_whole, &QRadioButton::toggled, this, [this](bool on) { chooseWholeSheet(on); });
    connect(m_preview, &QToolButton::clicked, this, [this] { preview(); });
    connect(m_exit, &QPushButton::clicked, this, [this] { closeScreen(); });
}

QCheckBox *CompanyLabelsScreen::positionBox(int position) const {
    // Positions run from 0 to labelPositions - 1; outside that range the caller gets null.
    if (position < 0 || position >= CompanyLists::labelPositions)
        return nullptr;
    return m_boxes[position];
}

// Ticks and locks the boxes for a whole sheet, or clears and unlocks them. Single ticks are not
// remembered: with position 3 ticked, choosing the whole sheet and then going back leaves no box
// ticked.
void CompanyLabelsScreen::chooseWholeSheet(bool whole) {
    for (QCheckBox *box : m_boxes) {
        box->setChecked(whole);
        box->setEnabled(!whole);
    }
}

QList<Record> CompanyLabelsScreen::labelRecords() {
    // The ticks are copied into plain values, so the code that makes the records needs no widgets.
    // The whole-sheet choice goes along as a flag of its own.
    std::array<bool, CompanyLists::labelPositions> ticked{};
    for (int i = 0; i < CompanyLists::labelPositions; ++i)
        ticked[i] = m_boxes[i]->isChecked();
    return CompanyLists::labelRecords(CompanyLists::labelCompany(context().project(), m_ref),
                                      m_whole->isChecked(), ticked);
}

void CompanyLabelsScreen::preview() {
    ReportOutput::preview(*this, CompanyLists::labelLayout, labelRecords());
}
