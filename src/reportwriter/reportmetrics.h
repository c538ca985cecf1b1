#pragma once

#include "reportwriter/reportelement.h"

#include <QList>
#include <QString>

// One line of wrapped text, with its top and height in millimetres from the top of the text.
struct ReportTextLine {
    QString text;
    qreal top = 0;
    qreal height = 0;
};

// Text measurement of the report writer. Text is measured once, at a fixed print resolution,
// so that a report breaks its lines and pages the same way on every output device.
namespace ReportMetrics {

// The text broken into lines of at most `width` millimetres (at word boundaries, inside a word
// only when it is wider than the line). Line breaks in the text ("\n", "\r\n") start new lines;
// trailing blanks and line breaks are dropped. Without wrapping only line breaks break; a style
// that keeps keys whole breaks only at line breaks while every line fits the width.
QList<ReportTextLine> lines(const QString &text, const ReportTextStyle &style, qreal width);
qreal textHeight(const QString &text, const ReportTextStyle &style, qreal width);
qreal lineHeight(const ReportTextStyle &style);
qreal textWidth(const QString &text, const ReportTextStyle &style);

// The width of the widest key a field can hold in the style: `characters` times the widest
// printable Latin-1 character of the font, and `digits` times its widest digit.
qreal keyWidth(const ReportTextStyle &style, int characters, int digits = 0);

// While one is alive on a thread, the lines of the long texts measured on that thread are kept
// (up to a limit), so that a body laid out twice (its pages counted, then printed) breaks each
// long text once. The lines go when the last one ends.
class LongTextCache {
public:
    LongTextCache();
    ~LongTextCache();
    LongTextCache(const LongTextCache &) = delete;
    LongTextCache &operator=(const LongTextCache &) = delete;
};

} // namespace ReportMetrics
