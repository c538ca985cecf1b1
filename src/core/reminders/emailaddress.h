#pragma once

#include <QString>

// The e-mail address of a company as its EMAIL field holds it: one address, possibly written
// "Name <address>". A field with several addresses, or with text that is no address, is
// refused with the reason, so that the company is listed as not reminded.
namespace EmailAddress {

struct Check {
    // The bare address (local@domain) when the field holds exactly one.
    QString address;
    // Why the field cannot be used; empty when it can.
    QString problem;
    bool ok() const { return problem.isEmpty(); }
};

Check check(const QString &field);

} // namespace EmailAddress
