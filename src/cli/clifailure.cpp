/*
 * Turns a refusal or a usage error into a thrown Failure with its exit status.
 */
#include "cli/clifailure.h"

namespace Cli {

void refuse(const QString &message) {
    throw Failure{Refused, message};
}

void usageError(const QString &message) {
    throw Failure{UsageError, message};
}

} // namespace Cli
