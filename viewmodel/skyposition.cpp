#include "skyposition.h"

#include "numbertext.h"
#include "sexagesimal.h"

#include <cmath>

namespace skyposition {

std::optional<SkyPoint> pointerSky(const CurrentImageData &image, QSize displayed, QPointF pointer)
{
    if (!image.HasSkyCoordinates || displayed.width() <= 0 || displayed.height() <= 0)
        return std::nullopt;
    const double w = displayed.width();
    const double h = displayed.height();

    const double f = ((h - pointer.y()) - h / 2) / h;
    double d = image.CentreDecDeg + f * image.FovHeightDeg;
    if (d > 90)
        d = 180 - d;
    if (d < -90)
        d = -(d + 180);

    const double g = w / 2 - pointer.x();
    const double cosDec = std::cos(image.CentreDecDeg * 3.141592653589793 / 180);
    // At a pole the cosine is 0 (or a rounding crumb of it) and the offset
    // would be infinite or thousands of degrees.
    const double offset = std::abs(cosDec) < 1e-9 ? 0 : g * (image.FovWidthDeg / w) / cosDec;
    double a = image.CentreRaDeg + offset;
    if (a < 0 || a > 360) {
        // One turn back is the usual case; a far offset near a pole may need more.
        a = std::fmod(a, 360);
        if (a < 0)
            a += 360;
    }
    return SkyPoint{a, d};
}

QString pointerText(const SkyPoint &point, int displayedWidth, const QLocale &locale)
{
    return QStringLiteral("Pointer RA/Dec. ") + numbertext::pattern(point.raDeg / 15, QStringLiteral("0.000"), locale)
           + QStringLiteral(" / ") + numbertext::pattern(point.decDeg, QStringLiteral("+0.000;-0.000"), locale)
           + QLatin1Char(' ') + QString::number(displayedWidth);
}

QString exactPointerText(const SkyPoint &point, int displayedWidth)
{
    return QStringLiteral("Pointer RA/Dec. ") + sexagesimal::raText(point.raDeg) + QStringLiteral(" / ")
           + sexagesimal::decText(point.decDeg) + QLatin1Char(' ') + QString::number(displayedWidth);
}

} // namespace skyposition
