#pragma once

#include "reports/reportlayout.h"
#include "storage/record.h"

#include <QList>
#include <QString>

#include <memory>

class ScreenBase;
class SheetRows;

// How a screen puts a report out: the job of a named layout over records of the open project
// (with the shared values and the project's logo) is shown in the preview window or printed on
// the printer of the user's settings. A printer that fails gets the printer message, and the
// screen goes on.
namespace ReportOutput {

void preview(ScreenBase &from, const QString &layoutName, QList<Record> records,
             const ReportParameters &parameters = {});
void print(ScreenBase &from, const QString &layoutName, QList<Record> records,
           const ReportParameters &parameters = {});

// The same for a register layout over the compact rows of the selected sheets, which the job
// shares rather than copies.
void preview(ScreenBase &from, const QString &layoutName, std::shared_ptr<const SheetRows> sheets,
             const ReportParameters &parameters = {});
void print(ScreenBase &from, const QString &layoutName, std::shared_ptr<const SheetRows> sheets,
           const ReportParameters &parameters = {});

} // namespace ReportOutput
