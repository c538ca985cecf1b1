#pragma once

#include "reports/sheetprinting.h"
#include "ui/framework/screenbase.h"

class QLabel;
class QPushButton;

// TQSELE, "Select Print Layout": how the current sheet is printed. A project without
// word-processor templates is offered the two reports ("Basic 'Printer' Outputs :"), one with
// templates the two documents ("MS Word Versions:"), in the same place. The argument is the
// proposed layout (SheetPrinting::Choice as an int); when its button is shown its caption is
// blue and it has the focus. A button closes the screen with its layout as the result code;
// the close button (also Escape), "Don't Print Anything", with Choice::None. The register's
// "Print Sheet" opens it (SheetPrintFlow).
class SheetLayoutScreen : public ScreenBase {
    Q_OBJECT
public:
    SheetLayoutScreen(AppContext &context, const QVariantList &args = {});

    QLabel *reportHeading() const { return m_reportHeading; }
    QLabel *documentHeading() const { return m_documentHeading; }
    QPushButton *button(SheetPrinting::Choice choice) const;
    SheetPrinting::Choice proposal() const { return m_proposal; }

private:
    SheetPrinting::Choice m_proposal;
    QLabel *m_reportHeading;
    QLabel *m_documentHeading;
    QPushButton *m_buttons[4];
};
