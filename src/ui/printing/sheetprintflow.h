#pragma once

#include "core/queries/querysheets.h"

class ScreenBase;

// Printing one query sheet from the register.
namespace SheetPrintFlow {

// The "Print Sheet" action: proposes a layout, asks for one on TQSELE and prints the sheet as
// chosen (a report in the preview, or the sheet's document made and opened). A null key
// prints nothing.
void printSheet(ScreenBase &from, const QuerySheets::SheetKey &sheet);

} // namespace SheetPrintFlow
