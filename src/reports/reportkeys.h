#pragma once

#include "reportwriter/reportelement.h"

// The widths (mm, the text alone) that the columns holding keys need for the widest key their
// fields allow, so that a key is printed whole on one line. A company reference or a prefix may
// hold any character a user types; a query number holds digits only (the number box makes
// them), up to the width of its field.
namespace ReportKeys {

// A company reference (NAMEREF, MADEBY).
qreal companyReference(const ReportTextStyle &style);
// A query reference: the originator's prefix and the query number.
qreal queryReference(const ReportTextStyle &style);
// A line of an actionee list: the dealt-with mark or a blank, then the company reference.
qreal actioneeLine(const ReportTextStyle &style);

} // namespace ReportKeys
