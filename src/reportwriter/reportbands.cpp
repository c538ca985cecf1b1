/*
 * Composes the common page header and footer from text, picture and rule items at fixed places.
 * The header stacks its centred lines by the bottoms that addText() returns, then rules off below
 * the tallest part.
 */
#include "reportwriter/reportbands.h"

#include "reportwriter/reportmetrics.h"

#include <algorithm>

namespace {
constexpr qreal logoWidth = 35;
constexpr qreal logoHeight = 18;
constexpr qreal sideGap = 2;
} // namespace

namespace ReportBands {

QImage imageFromBytes(const QByteArray &bytes) {
    if (bytes.isEmpty())
        return {};
    return QImage::fromData(bytes);
}

ReportBand pageHeader(const ReportHeading &heading, qreal width) {
    ReportBand band;
    const QImage logo = imageFromBytes(heading.logo);
    const QRectF logoRect = band.addImage(QRectF(0, 0, logoWidth, logoHeight), logo);
    const bool sides = !logo.isNull() || !heading.rightText.isEmpty();
    // Space is reserved on both sides even when one is empty, so the text stays centred on the
    // page. At a width of 186 mm, each side takes 37 and the text gets 112; with neither logo nor
    // right text it gets all 186.
    const qreal side = sides ? logoWidth + sideGap : 0;
    const qreal textWidth = qMax<qreal>(10, width - 2 * side);

    const ReportTextStyle centred = ReportTextStyle().withAlignment(Qt::AlignHCenter);
    qreal bottom =
        band.addText(side, 0, textWidth, heading.topLine, centred.withSize(14).withBold());
    if (!heading.secondLine.isEmpty()) {
        bottom =
            band.addText(side, bottom + 1, textWidth, heading.secondLine, centred.withSize(11));
    }
    const qreal right = band.addText(width - logoWidth, 0, logoWidth, heading.rightText,
                                     ReportTextStyle().withSize(8).withAlignment(Qt::AlignRight));
    // A missing logo or empty right text has a bottom of 0 and so does not push the rule down.
    bottom = std::max({bottom, right, logoRect.bottom()}) + 2;
    band.addHorizontalLine(bottom, 0, width, ReportBoxStyle{0.3});
    band.setBottomSpacing(3);
    return band;
}

ReportBand pageFooter(const QString &text, qreal width, const QString &pageFormat) {
    ReportBand band;
    const ReportTextStyle small = ReportTextStyle().withSize(8);
    band.addHorizontalLine(2, 0, width, ReportBoxStyle{0.2});
    const qreal fieldWidth = 40;
    // At a width of 186 mm the text gets 144 and the page field starts at 146, leaving the gap
    // between them.
    band.addText(0, 3, qMax<qreal>(10, width - fieldWidth - sideGap), text, small);
    band.addPageField(width - fieldWidth, 3, fieldWidth, pageFormat,
                      small.withAlignment(Qt::AlignRight));
    return band;
}

} // namespace ReportBands
