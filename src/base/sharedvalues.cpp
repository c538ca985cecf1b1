#include "base/sharedvalues.h"

int SharedValues::structureVersion() const {
    return qRound(version.trimmed().toDouble() * 100);
}
