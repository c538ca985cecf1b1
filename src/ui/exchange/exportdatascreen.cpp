/*
 * Supplies the export wording for the shared exchange form and hands the chosen folder and groups
 * to ExportData::run(), with a callback that shows the texts it receives as the screen's message.
 */
#include "ui/exchange/exportdatascreen.h"

#include "core/exchange/exportdata.h"

#include <QLineEdit>

// The braces fill Texts by position, so their order must follow the struct's; the closing true
// starts with each group ticked.
ExportDataScreen::ExportDataScreen(AppContext &context)
    : ExchangeDataScreen(context, {QStringLiteral("EXPTDATA"),
                                   tr("Export Data From Tollivant"),
                                   tr("Export Data"),
                                   tr("Where to Export to:"),
                                   tr("What Data To Export:"),
                                   {tr("Project Base Details (Logo etc.)"),
                                    tr("General Defaults (Look up tables)"),
                                    tr("Company & Recipient Details"), tr("Project Calendar")},
                                   tr("Export Data"),
                                   QStringLiteral("exportButton"),
                                   true}) {}

void ExportDataScreen::perform() {
    ExportData::run(context(), folderBox()->text(), chosenGroups(),
                    [this](const QString &text) { setMessage(text); });
}
