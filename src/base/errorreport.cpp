/*
 * Words program errors and printing failures for the user and shows them through the Ui service.
 * Each report function builds its text with the matching text function and passes it to a warning
 * box with a single OK button, so the answer is not looked at.
 */
#include "base/errorreport.h"

#include "base/errors.h"
#include "base/ui.h"

namespace ErrorReport {

QString errorText(const TollivantError &error) {
    // The three values are filled in by one call, so a "%1" inside the message or the statement is
    // left as it stands.
    QString text =
        QStringLiteral("Sorry! An Error Has Occurred: \nError No.: %1\nNature: %2\n"
                       "Details:%3\n")
            .arg(QString::number(error.number()).remove(u' '), error.message(), error.statement());
    if (!error.routine().isEmpty())
        text += QStringLiteral("Procedure:%1\n").arg(error.routine());
    // A known routine brings the line number with it even when that is 0; without a routine it
    // must be above 0.
    if (!error.routine().isEmpty() || error.line() > 0)
        text += QStringLiteral("Line No.:%1\n").arg(error.line());
    text += QStringLiteral("\nIt would be very helpful if you wrote down the \ndetails above when "
                           "calling for assistance.\n");
    return text;
}

QString printerText(const QString &s) {
    // The one argument replaces all three places marked %1.
    return QStringLiteral(
               "%1 is unable to print\nTHERE ARE A NUMBER OF POSSIBLE REASONS FOR THIS:\n\nA) "
               "THE PRINTER MAY NOT BE CONNECTED, OR MAY BE OUT OF PAPER.\nB) THE DRIVER MAY BE "
               "CORRUPTED, ON LOCATED ON ANOTHER MACHINE.\nC) YOU MAY HAVE A DEFAULT PRINTER SET "
               "FOR %1 which conflicts with your current selection.\n\nPLEASE CHECK OR TRY "
               "ANOTHER PRINTER - OR RESET YOUR %1 default and try again.\n\nIF NONE OF THE "
               "ABOVE WORK, CONTACT YOUR IT SUPPORT")
        .arg(s);
}

void reportError(Ui &ui, const TollivantError &error) {
    ui.message({QStringLiteral("Error"), errorText(error), Ui::Buttons::Ok, Ui::Icon::Warning,
                Ui::Answer::Ok});
}

void reportPrinterFailure(Ui &ui, const QString &systemname) {
    ui.message({QStringLiteral("Problem"), printerText(systemname), Ui::Buttons::Ok,
                Ui::Icon::Warning, Ui::Answer::Ok});
}

} // namespace ErrorReport
