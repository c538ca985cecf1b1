/*
 * Supplies the import wording for the shared exchange form and asks before look-up tables or
 * companies are replaced. A refusal doesn't stop the import: it unticks that group's box, and
 * chosenGroups(), read afterwards, leaves the group out.
 */
#include "ui/exchange/importdatascreen.h"

#include "base/ui.h"
#include "core/exchange/importdata.h"

#include <QCheckBox>
#include <QLineEdit>

using ExchangeFiles::Group;

// Texts is filled by position; the closing false starts with no group ticked, so the user has to
// pick each group to be replaced.
ImportDataScreen::ImportDataScreen(AppContext &context)
    : ExchangeDataScreen(context,
                         {QStringLiteral("IMPTDATA"),
                          tr("Import Data to Tollivant"),
                          tr("Import Data"),
                          tr("Where to Import from:"),
                          tr("What Data To Import:"),
                          {tr("Project Base Details (Logo, Working Days, 'Normal' Settings etc.)"),
                           tr("General Defaults (Look up tables, Document Sizes etc.)"),
                           tr("Company and Recipient Details"), tr("Project Calendar")},
                          tr("Import Data"),
                          QStringLiteral("importButton"),
                          false}) {}

void ImportDataScreen::perform() {
    const QString areYouSure = tr("Are You Sure");
    // The question comes only for a ticked group. With General Defaults and Project Calendar
    // ticked and the question refused, only the calendar goes on to run().
    if (groupBox(Group::GeneralDefaults)->isChecked() &&
        !ui().ask(areYouSure, tr("Importing general defaults and look-up tables could\n"
                                 "LEAVE YOU WITH MISMATCHED DOCUMENT SIZES AND TYPES\n"
                                 "DO YOU STILL WANT TO DO THIS")))
        groupBox(Group::GeneralDefaults)->setChecked(false);
    if (groupBox(Group::Companies)->isChecked() &&
        !ui().ask(areYouSure,
                  tr("Importing a List of Companies & Individuals could\n"
                     "LEAVE YOU WITH DOCUMENTS AND TRANSMITTALS WHICH HAVE \n"
                     "NO ORIGINATOR OR RECIPIENT DETAILS - DO YOU STILL WANT TO DO THIS")))
        groupBox(Group::Companies)->setChecked(false);
    // Must follow both questions, as the check boxes carry their answers.
    ImportData::run(context(), folderBox()->text(), chosenGroups(),
                    [this](const QString &text) { setMessage(text); });
}
