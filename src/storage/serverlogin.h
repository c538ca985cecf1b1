#pragma once

#include "storage/serverconnection.h"

#include <QString>
#include <functional>
#include <optional>

// The password of a database server login when neither the password file nor the service file
// supplies one: asked once through the prompt the program sets (the Ui service's) and kept in
// memory for the run only, never written anywhere.
namespace ServerLogin {
// Asks for the password of `server`; `refused` tells that the one given before was refused.
// Returns nothing when the user cancels.
using Prompt = std::function<std::optional<QString>(const ServerConnection &server, bool refused)>;
void setPrompt(Prompt prompt);

QString key(const ServerConnection &server);
QString remembered(const QString &key);
void remember(const QString &key, const QString &password);
void forget(const QString &key);
// Asks through the prompt; nothing when no prompt is set or the user cancels.
std::optional<QString> ask(const ServerConnection &server, bool refused);
} // namespace ServerLogin
