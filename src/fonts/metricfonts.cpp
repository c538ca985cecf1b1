/*
 * Looks a family up in a fixed table by its trimmed, lower-case name, so " ARIAL " gives
 * Liberation Sans. A family not in the table comes back exactly as passed.
 */
#include "fonts/metricfonts.h"

#include <QHash>

namespace MetricFonts {

QString compatibleFamily(const QString &family) {
    static const QHash<QString, QString> compatible = {
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("helvetica"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
    };
    return compatible.value(family.trimmed().toLower(), family);
}

} // namespace MetricFonts
