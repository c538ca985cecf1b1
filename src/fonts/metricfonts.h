#pragma once

#include <QString>

// Layouts and templates name the families of common office fonts (Arial); each has a Liberation
// family with the same metrics, which the program installs with it. Reports print in it, and
// documents name it as the alternative a word processor without the office font takes.
namespace MetricFonts {

// The metric-compatible family of a named one ("Liberation Sans" for "Arial"), or the family as
// named when there is none.
QString compatibleFamily(const QString &family);

} // namespace MetricFonts
