#pragma once

#include <QValidator>

// Turns every character typed into a box into upper case as it is typed, one for one, so that
// the box's width limit still holds. Any character may be typed.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
};
