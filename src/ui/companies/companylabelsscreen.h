#pragma once

#include "reports/companylists.h"
#include "ui/framework/screenbase.h"

#include <array>

class QCheckBox;
class QPushButton;
class QRadioButton;
class QToolButton;

// LABELS, "Print Labels": address labels of one company on a sheet of 14 self-adhesive labels,
// either the whole sheet or only the ticked positions, so that a partly used sheet can be used
// up. The argument is the company's reference; without one, `nameref`.
class CompanyLabelsScreen : public ScreenBase {
    Q_OBJECT
public:
    CompanyLabelsScreen(AppContext &context, const QVariantList &args = {});

    QString companyReference() const { return m_ref; }
    // The box of a position in sheet order (CompanyLists::labelPosition()).
    QCheckBox *positionBox(int position) const;
    QRadioButton *wholeSheetOption() const { return m_whole; }
    QRadioButton *selectedLabelsOption() const { return m_selected; }
    QToolButton *previewButton() const { return m_preview; }
    QPushButton *exitButton() const { return m_exit; }

    // The label table as the preview button would make it.
    QList<Record> labelRecords();

private:
    void chooseWholeSheet(bool whole);
    void preview();

    QString m_ref;
    std::array<QCheckBox *, CompanyLists::labelPositions> m_boxes{};
    QRadioButton *m_whole = nullptr;
    QRadioButton *m_selected = nullptr;
    QToolButton *m_preview = nullptr;
    QPushButton *m_exit = nullptr;
};
