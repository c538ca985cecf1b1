#pragma once

#include "core/overview/overviewselection.h"
#include "ui/framework/screenbase.h"

class QPushButton;
class QTableWidget;

// OVERSHTS, the sheets behind one bar of the register overview: each with its reference, dates,
// status as at the overview's date and its days late (or its turnaround). "Show in Register"
// (also Enter or a double click on a sheet) opens the register of query sheets on it.
class OverviewSheetsScreen : public ScreenBase {
    Q_OBJECT
public:
    OverviewSheetsScreen(AppContext &context, const Overview::Request &request,
                         const Overview::Selection &selection);

    const QList<Overview::SelectedSheet> &sheets() const { return m_sheets; }
    QTableWidget *list() const { return m_list; }
    // Opens the register on the sheet of a row of the list.
    void showInRegister(int row);

private:
    QList<Overview::SelectedSheet> m_sheets;
    QTableWidget *m_list;
    QPushButton *m_show;
};
