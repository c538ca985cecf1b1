/*
 * Derives the structure number and rights from shared texts, rounding 1.03 * 100 to 103.
 */
#include "base/sharedvalues.h"

int SharedValues::structureVersion() const {
    return qRound(version.trimmed().toDouble() * 100);
}

bool SharedValues::viewOnly() const {
    return userid != u"C";
}

void SharedValues::setViewOnly() {
    userid = QStringLiteral("U");
}
