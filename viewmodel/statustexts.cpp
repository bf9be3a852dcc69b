/*
 * Builds the status-panel texts that describe the picture shown: its pixel size, and its field of
 * view, whose unit and decimals depend on the sum of its two sides, with each side formatted in
 * the given locale.
 */
#include "statustexts.h"

#include "numbertext.h"

namespace statustexts {

QString resolutionText(int pixelWidth, int pixelHeight)
{
    return QStringLiteral("Image Resol. ") + QString::number(pixelWidth) + QLatin1Char('x')
           + QString::number(pixelHeight);
}

QString pictureFovText(double fovWidthDeg, double fovHeightDeg, const QLocale &locale)
{
    // A 0.5° by 0.3° field sums to 0.8: that is not above 1.5 but is above 0.1, so it is shown in
    // arc-minutes, 30 by 18.
    const double s = fovWidthDeg + fovHeightDeg;
    const auto pair = [&locale](const QString &heading, double w, double h, const QString &pattern) {
        return heading + numbertext::pattern(w, pattern, locale) + QLatin1Char('x')
               + numbertext::pattern(h, pattern, locale);
    };
    if (s > 20)
        return pair(QStringLiteral("Image FOV (°): "), fovWidthDeg, fovHeightDeg, QStringLiteral("0.0"));
    if (s > 1.5)
        return pair(QStringLiteral("Image FOV (°): "), fovWidthDeg, fovHeightDeg, QStringLiteral("0.00"));
    if (s > 0.1)
        return pair(QStringLiteral("Image FOV ('): "), fovWidthDeg * 60, fovHeightDeg * 60, QStringLiteral("0.0"));
    return pair(QStringLiteral("Image FOV (\"): "), fovWidthDeg * 3600, fovHeightDeg * 3600, QStringLiteral("0.0"));
}

} // namespace statustexts
