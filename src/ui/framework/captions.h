#pragma once

#include <QString>

// Captions of buttons, tabs, group boxes, check boxes and buddy labels, which read a single "&"
// as the mark of the access key (the letter after it is underlined and Alt+letter works it) and
// show "&&" as one "&".
namespace Captions {
// A text shown as it is, every "&" kept: for captions that come from a text (layout names,
// field labels, status options, descriptions) rather than from a caption with an access key.
QString literal(const QString &text);
// What a caption shows: its access-key mark removed, "&&" shown as "&".
QString plain(const QString &caption);
} // namespace Captions
