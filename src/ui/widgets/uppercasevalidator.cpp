/*
 * Upper-cases the text in place and accepts whatever results, leaving the cursor position alone.
 */
#include "ui/widgets/uppercasevalidator.h"

#include "base/text.h"

QValidator::State UpperCaseValidator::validate(QString &input, int &) const {
    input = upperCase(input);
    return Acceptable;
}
