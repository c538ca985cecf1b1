#pragma once

#include <QPushButton>

// Whether Enter presses a screen's button without it being the screen's default button.
enum class AutoDefault {
    // Only a click, Space or its shortcut presses it; Enter in another field never does.
    Off,
    // As Qt's dialog buttons: Enter presses it while it has the focus, and a screen without a
    // default button makes the first such button its default when it is shown.
    On,
};

// A screen's command button, named for tests.
inline QPushButton *makeButton(QWidget *parent, const QString &text, const QString &name,
                               AutoDefault autoDefault = AutoDefault::Off) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(autoDefault == AutoDefault::On);
    return button;
}
