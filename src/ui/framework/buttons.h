#pragma once

#include <QPushButton>

// A screen's command button: named for tests and never pressed by Enter from another field.
inline QPushButton *makeButton(QWidget *parent, const QString &text, const QString &name) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}
