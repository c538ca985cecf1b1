#pragma once

#include <QString>

namespace Cli {

// The exit status of every verb.
enum ExitStatus {
    Success = 0,
    // The work was refused or the input is bad; one line on standard error says why.
    Refused = 1,
    // The command line itself is wrong.
    UsageError = 2,
};

// Thrown by a verb that cannot go on. An empty message: the reason has been printed already.
struct Failure {
    int status = Refused;
    QString message;
};

[[noreturn]] void refuse(const QString &message);
[[noreturn]] void usageError(const QString &message);

} // namespace Cli
