#include "ui/widgets/uppercasevalidator.h"

#include "core/companies/companies.h"

QValidator::State UpperCaseValidator::validate(QString &input, int &) const {
    input = Companies::upperCase(input);
    return Acceptable;
}
