/*
 * Runs a step and turns a ConnectionLostError thrown from it into a warning box and a false
 * result, so callers can stop without a handler of their own.
 */
#include "ui/framework/connectionguard.h"

#include "base/errors.h"
#include "base/ui.h"

void showLostConnection(Ui &ui, const ConnectionLostError &lost) {
    ui.message({QStringLiteral("Connection Lost"),
                lost.message() + QStringLiteral("\n\nWhat you typed is still on the screen: "
                                                "try again once the server answers."),
                Ui::Buttons::Ok, Ui::Icon::Warning, Ui::Answer::Ok});
}

bool guardConnection(Ui &ui, const std::function<void()> &step) {
    try {
        step();
        // Reached only when the step returned normally; other exceptions pass on to the caller.
        return true;
    } catch (const ConnectionLostError &lost) {
        showLostConnection(ui, lost);
        return false;
    }
}
