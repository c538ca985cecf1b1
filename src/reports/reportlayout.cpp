/*
 * Gives layouts without a title of their own their registered name.
 */
#include "reports/reportlayout.h"

QString ReportLayout::title(const ReportContext &context) const {
    Q_UNUSED(context);
    return name();
}
