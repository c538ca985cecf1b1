/*
 * Turns the version text into whole hundredths: "2.30" gives 230.
 */
#include "shell/sharedvalues.h"

int SharedValues::structureVersion() const {
    return qRound(version.trimmed().toDouble() * 100);
}
