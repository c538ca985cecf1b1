#pragma once

#include "core/reminders/mailsettings.h"

#include <QString>

#include <optional>

// The mail server's password in the desktop's secret store (the Secret Service, through
// libsecret), filed under the server, port and user. Without libsecret in the build, without a
// session bus, or when no secret service answers, the store is not available and the password
// is asked for on each run. TOLLIVANT_NO_SECRET_STORE set to anything turns the store off.
namespace PasswordStore {

bool available();
std::optional<QString> lookup(const MailSettings &settings);
// True when the store kept it.
bool store(const MailSettings &settings, const QString &password);
void forget(const MailSettings &settings);

} // namespace PasswordStore
