/*
 * Puts libical's cleanup, error settings and null texts behind small helpers that its users share.
 */
#include "core/calendar/icalsupport.h"

#include <libical/ical.h>

namespace IcalSupport {

void ComponentFree::operator()(icalcomponent *component) const {
    if (component)
        icalcomponent_free(component);
}

void keepErrorsNonFatal() {
    icalerror_set_errors_are_fatal(0);
    // Clears a code left by earlier work, which could be mistaken for a new error.
    icalerror_clear_errno();
}

QString text(const char *utf8) {
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

} // namespace IcalSupport
