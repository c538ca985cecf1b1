/*
 * Turns the typed text into upper case in place and accepts it.
 */
#include "companies/uppercasevalidator.h"

#include "companies/companies.h"

QValidator::State UpperCaseValidator::validate(QString &input, int &) const {
    input = Companies::upperCase(input);
    return Acceptable;
}
