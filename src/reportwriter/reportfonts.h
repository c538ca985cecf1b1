#pragma once

#include <QFont>
#include <QString>

// The fonts reports and documents are printed in. Layouts and templates name the families of
// common office fonts (Arial); each is printed in the Liberation family that has the same
// metrics, which the program installs with it, so that a report breaks its lines and pages the
// same way whatever other fonts the machine has.
namespace ReportFonts {

// The metric-compatible family of a named one ("Liberation Sans" for "Arial"), or the family as
// named when there is none.
QString metricCompatibleFamily(const QString &family);

// The family the report writer prints a named family in: the metric-compatible one, unless
// printing in another family was asked for.
QString printedFamily(const QString &family);

// The font of a named family as the report writer makes it: the printed family, with the named
// one behind it for a machine that lacks the printed family.
QFont font(const QString &family);

// Prints the named family in `printed` from now on (how a layout reads in a wider font), or
// as usual again when `printed` is empty. Reports measured before are not measured again.
void setPrintedFamily(const QString &family, const QString &printed);

// Grows each time a printed family is changed; measurements kept under an older value are of
// other fonts.
int generation();

} // namespace ReportFonts
