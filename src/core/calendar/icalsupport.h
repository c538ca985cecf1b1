#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

typedef struct icalcomponent_impl icalcomponent;

// The few things every use of libical needs: components that free themselves, and libical's
// errors kept to error codes (a malformed file must never end the program).
namespace IcalSupport {

struct ComponentFree {
    void operator()(icalcomponent *component) const;
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// Called before libical parses or builds anything.
void keepErrorsNonFatal();

// A text from libical (UTF-8, possibly null).
QString text(const char *utf8);

} // namespace IcalSupport
