/*
 * Builds the shorthands on the virtual message(), so an implementation that overrides it handles
 * them as well.
 */
#include "base/ui.h"

void Ui::error(const QString &text, Icon icon) {
    message({QStringLiteral("Error"), text, Buttons::Ok, icon, Answer::Ok});
}

void Ui::inform(const QString &title, const QString &text, Icon icon) {
    message({title, text, Buttons::Ok, icon, Answer::Ok});
}

bool Ui::ask(const QString &title, const QString &text, Answer defaultAnswer) {
    // An answer other than Yes counts as no.
    return message({title, text, Buttons::YesNo, Icon::Warning, defaultAnswer}) == Answer::Yes;
}

std::optional<QString> Ui::askText(const TextRequest &) {
    return std::nullopt;
}
