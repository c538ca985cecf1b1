#pragma once

#include "reportwriter/reportband.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// What the common page header of the registers shows: the project's logo on the left, the
// report's top and second lines centred, and a short text on the right (the As-at date).
struct ReportHeading {
    QByteArray logo; // the picture's bytes (BMP or PNG); empty or unreadable: no logo
    QString topLine;
    QString secondLine;
    QString rightText;
};

// Ready-made bands that most layouts share.
namespace ReportBands {

// The picture held in bytes (BMP, PNG, JPEG ...); a null image when there is none.
QImage imageFromBytes(const QByteArray &bytes);
// Page header of `width` mm for a heading, ruled off below.
ReportBand pageHeader(const ReportHeading &heading, qreal width);
// Page footer of `width` mm: a rule, the text on the left and "Page x of y" on the right.
ReportBand pageFooter(const QString &text, qreal width,
                      const QString &pageFormat = QStringLiteral("Page {page} of {pages}"));

} // namespace ReportBands
