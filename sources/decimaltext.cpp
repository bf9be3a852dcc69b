#include "decimaltext.h"

#include "korvaneerror.h"
#include "numbertext.h"

#include <QLocale>

#include <cmath>
#include <optional>

namespace {

// Reads `text` in the C locale's form (a point, no group separators).
std::optional<double> readWithPoint(const QString &text)
{
    if (text.contains(u','))
        return std::nullopt;
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(text, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

double ParseDecimal(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Comma first: a point is then no separator at all, so "1.5" falls
    // through to the second reading.
    if (!trimmed.contains(u'.') && trimmed.count(u',') <= 1) {
        QString withPoint = trimmed;
        withPoint.replace(u',', u'.');
        if (const auto value = readWithPoint(withPoint))
            return *value;
    }
    if (const auto value = readWithPoint(trimmed))
        return *value;
    throw KorvaneError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

QString FormatFixedPoint(double value, int decimals)
{
    return numbertext::fixed(value, decimals, QLocale::c());
}
