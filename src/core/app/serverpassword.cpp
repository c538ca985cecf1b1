/*
 * Builds the password question for a database server and installs it as the prompt of ServerLogin,
 * so the storage code can ask without knowing the Ui. The Ui last installed is remembered, which
 * decides whether a later request to stop still applies.
 */
#include "core/app/serverpassword.h"

#include "base/ui.h"
#include "storage/serverlogin.h"

#include <atomic>

namespace ServerPassword {
namespace {
std::atomic<Ui *> asked{nullptr};

std::optional<QString> ask(Ui &ui, const ServerConnection &server, bool refused) {
    const QString who = server.user.isEmpty() ? QStringLiteral("your login")
                                              : QStringLiteral("the user %1").arg(server.user);
    QString text = QStringLiteral("The database server %1 asks for the password of %2. It is "
                                  "kept for this run only.")
                       .arg(server.describe(), who);
    if (refused)
        text = QStringLiteral("The database server refused the password.\n\n") + text;
    return ui.askText({QStringLiteral("Database Server Password"), text, QStringLiteral("Password"),
                       Ui::Echo::Password});
}
} // namespace

void askThrough(Ui *ui) {
    asked = ui;
    // The prompt keeps the bare pointer, so `ui` must live until stopAskingThrough() or another
    // askThrough() replaces it.
    ServerLogin::setPrompt(
        [ui](const ServerConnection &server, bool refused) { return ask(*ui, server, refused); });
}

void stopAskingThrough(Ui *ui) {
    Ui *expected = ui;
    // The prompt is cleared only when `ui` is still the installed one. If A and then B were
    // installed, stopping A leaves B's prompt in place.
    if (asked.compare_exchange_strong(expected, nullptr))
        ServerLogin::setPrompt({});
}
} // namespace ServerPassword
