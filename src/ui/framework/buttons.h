#pragma once

#include <QPushButton>
#include <QStyle>

// Marks a command button: Enter presses it while it has the focus (ScreenBase sees to that).
// Buttons without the mark, such as the day cells of the calendar, leave Enter to the screen.
inline constexpr char commandButtonProperty[] = "commandButton";

// Whether Enter in another field can press a screen's button that is not the screen's default.
enum class AutoDefault {
    // Enter in another field never presses it.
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
    button->setProperty(commandButtonProperty, true);
    return button;
}

// The "..." button beside a field that opens a chooser for it: about square, as wide as its
// caption needs rather than the style's least width for command buttons.
inline QPushButton *makeChooserButton(QWidget *parent, const QString &name) {
    QPushButton *button = makeButton(parent, QStringLiteral("..."), name);
    const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    const int text = button->fontMetrics().horizontalAdvance(QStringLiteral(" ... "));
    button->setFixedWidth(qMax(button->sizeHint().height(), text + 2 * margin));
    return button;
}
