/*
 * Works out column widths in millimetres by handing the field widths of company and query keys to
 * ReportMetrics::keyWidth.
 */
#include "reports/reportkeys.h"

#include "core/companies/companies.h"
#include "core/queries/querynumbering.h"
#include "reportwriter/reportmetrics.h"

namespace ReportKeys {

qreal companyReference(const ReportTextStyle &style) {
    return ReportMetrics::keyWidth(style, Companies::referenceWidth);
}

qreal queryReference(const ReportTextStyle &style) {
    return ReportMetrics::keyWidth(style, QueryNumbering::prefixWidth, QueryNumbering::numberWidth);
}

qreal actioneeLine(const ReportTextStyle &style) {
    // Marked and unmarked lines share one column, so the wider of the asterisk and the blank
    // counts.
    const qreal mark = qMax(ReportMetrics::textWidth(QStringLiteral("*"), style),
                            ReportMetrics::textWidth(QStringLiteral(" "), style));
    return mark + companyReference(style);
}

} // namespace ReportKeys
