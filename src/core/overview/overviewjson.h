#pragma once

#include "core/overview/overviewfigures.h"

#include <QJsonObject>

// The overview's figures as a JSON object, as `tollivant-cli stats` prints them. Dates are
// ISO 8601, months "YYYY-MM", references and names without their trailing blanks.
namespace Overview {
QJsonObject toJson(const Figures &figures);
}
