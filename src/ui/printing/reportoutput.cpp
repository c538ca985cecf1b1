/*
 * Turns a screen's data into a report job and sends it to the preview or the printer. The four
 * public functions differ only in what they hand to putOut: records or shared sheet rows, with the
 * other left empty, and the destination.
 */
#include "ui/printing/reportoutput.h"

#include "base/errorreport.h"
#include "base/errors.h"
#include "core/app/appcontext.h"
#include "reports/companylists.h"
#include "reports/reportjob.h"
#include "ui/framework/screenbase.h"
#include "ui/printing/reportpreviewscreen.h"

namespace ReportOutput {

namespace {
enum class Destination { Preview, Printer };

// Building the job lies inside the try as well, so a PrinterError from there is reported like one
// from printing. Other exceptions pass on to the calling screen.
void putOut(ScreenBase &from, const QString &layoutName, QList<Record> records,
            std::shared_ptr<const SheetRows> sheets, const ReportParameters &parameters,
            Destination destination) {
    AppContext &context = from.context();
    try {
        ReportContext report = CompanyLists::reportContext(context, std::move(records));
        // The rows and parameters must be in the context before it is moved into the job on the
        // next step; the local context is not used after that.
        report.sheets = std::move(sheets);
        report.parameters = parameters;
        const ReportJob job = ReportJob::named(layoutName, std::move(report));
        if (destination == Destination::Printer)
            ReportPrinting::print(job, context.sv.printername);
        else
            ReportPrinting::preview(from.ui(), job, context.sv.printername, &from);
    } catch (const PrinterError &) {
        ErrorReport::reportPrinterFailure(from.ui(), context.sv.systemname);
    }
}
} // namespace

void preview(ScreenBase &from, const QString &layoutName, QList<Record> records,
             const ReportParameters &parameters) {
    putOut(from, layoutName, std::move(records), {}, parameters, Destination::Preview);
}

void print(ScreenBase &from, const QString &layoutName, QList<Record> records,
           const ReportParameters &parameters) {
    putOut(from, layoutName, std::move(records), {}, parameters, Destination::Printer);
}

void preview(ScreenBase &from, const QString &layoutName, std::shared_ptr<const SheetRows> sheets,
             const ReportParameters &parameters) {
    putOut(from, layoutName, {}, std::move(sheets), parameters, Destination::Preview);
}

void print(ScreenBase &from, const QString &layoutName, std::shared_ptr<const SheetRows> sheets,
           const ReportParameters &parameters) {
    putOut(from, layoutName, {}, std::move(sheets), parameters, Destination::Printer);
}

} // namespace ReportOutput
