#include "reports/reportmetrics.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>

namespace {

constexpr int measuringDpi = 1200;
constexpr qreal mmPerInch = 25.4;

// A paint device at print resolution that fonts are measured on.
const QImage &measuringDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        // Images take dots per metre: 1200 / 0.0254 rounds to 47244.
        const int dotsPerMeter = qRound(measuringDpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

qreal toMm(qreal dots) {
    return dots * mmPerInch / measuringDpi;
}

qreal toDots(qreal mm) {
    return mm * measuringDpi / mmPerInch;
}

QFont measuringFont(const ReportTextStyle &style) {
    return QFont(style.font(), &measuringDevice());
}

QString normalised(const QString &text) {
    QString t = text;
    // The pair goes first; otherwise "\r\n" would become two separators and leave a blank line
    // between.
    t.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    t.replace(u'\r', QChar::LineSeparator);
    t.replace(u'\n', QChar::LineSeparator);
    qsizetype end = t.size();
    // Blank lines at the end go as well, so text of white space only becomes empty and yields no
    // lines.
    while (end > 0 && (t.at(end - 1).isSpace() || t.at(end - 1) == QChar::LineSeparator))
        --end;
    t.truncate(end);
    return t;
}

} // namespace

namespace ReportMetrics {

QList<ReportTextLine> lines(const QString &text, const ReportTextStyle &style, qreal width) {
    QList<ReportTextLine> result;
    const QString t = normalised(text);
    if (t.isEmpty())
        return result;

    QTextLayout layout(t, measuringFont(style), &measuringDevice());
    QTextOption option;
    option.setWrapMode(style.wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                  : QTextOption::NoWrap);
    layout.setTextOption(option);
    // A zero or negative width becomes one dot, so wrapping still has a positive width to work
    // with.
    const qreal lineWidth = qMax<qreal>(toDots(width), 1);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        // Without wrapping, the huge width leaves only the separators to end a line.
        line.setLineWidth(style.wrap ? lineWidth : 1e9);
        line.setPosition(QPointF(0, y));
        QString part = t.mid(line.textStart(), line.textLength());
        qsizetype end = part.size();
        while (end > 0 && (part.at(end - 1).isSpace() || part.at(end - 1) == QChar::LineSeparator))
            --end;
        part.truncate(end);
        // Trimming changes the text only; a blank line in the middle keeps its height.
        result.append({part, toMm(y), toMm(line.height())});
        y += line.height();
    }
    layout.endLayout();
    return result;
}

qreal textHeight(const QString &text, const ReportTextStyle &style, qreal width) {
    const QList<ReportTextLine> l = lines(text, style, width);
    return l.isEmpty() ? 0 : l.last().top + l.last().height;
}

qreal lineHeight(const ReportTextStyle &style) {
    const QFontMetricsF metrics(measuringFont(style), &measuringDevice());
    // Negative leading must not shrink the line.
    return toMm(metrics.height() + qMax<qreal>(metrics.leading(), 0));
}

qreal textWidth(const QString &text, const ReportTextStyle &style) {
    const QFontMetricsF metrics(measuringFont(style), &measuringDevice());
    return toMm(metrics.horizontalAdvance(text));
}

} // namespace ReportMetrics
