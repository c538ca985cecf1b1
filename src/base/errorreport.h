#pragma once

#include <QString>

class TollivantError;
class Ui;
struct SharedValues;

// The general error handler's texts and reports.
namespace ErrorReport {
QString errorText(const TollivantError &error);
QString printerText(const QString &systemname);
// Shows the error report (title "Error"); the caller then ends the program.
void reportError(Ui &ui, const TollivantError &error);
// Shows the printer message (title "Problem"); the program goes on.
void reportPrinterFailure(Ui &ui, const QString &systemname);
} // namespace ErrorReport
