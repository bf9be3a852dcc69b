/*
 * Turns the camera field's arc-minute sides into a frame size on the screen, places that frame
 * centred in a box, and formats the texts for the frame and the scale. frameSides orders the two
 * sides. frameSize converts them with the picture's scale and the stretch of its display, and
 * centredFrame takes that size.
 */
#include "overlaygeometry.h"

#include "numbertext.h"

#include <cmath>

namespace overlaygeometry {

namespace {
// A frame wider than this many screen pixels cannot be seen whole anyway;
// the bound keeps a huge field on a tiny scale inside the integer range.
constexpr double LargestSide = 1000000;

int sideInPixels(double arcmin, double arcminPerPixel)
{
    // Rounds half to even, then clamps: an infinite or over-large quotient becomes LargestSide,
    // and a negative one becomes 0.
    double side = numbertext::roundHalfEven(arcmin / arcminPerPixel);
    if (!std::isfinite(side) || side > LargestSide)
        side = LargestSide;
    return side < 0 ? 0 : int(side);
}
} // namespace

FrameSides frameSides(const CameraOpticsData &optics, bool rotated)
{
    if (rotated)
        return {optics.FovYArcmin, optics.FovXArcmin};
    return {optics.FovXArcmin, optics.FovYArcmin};
}

std::optional<QSize> frameSize(const FrameSides &sides, double scaleArcsecPerPixel, QSize picture, QSize displayed)
{
    if (!(scaleArcsecPerPixel > 0) || picture.width() <= 0 || picture.height() <= 0 || displayed.width() <= 0
        || displayed.height() <= 0)
        return std::nullopt;
    // Arc-minutes per screen pixel. A 2 arcsec/pixel picture 3000 pixels wide, shown 600 wide,
    // gives 2 × 3000 / 60 / 600 ≈ 0.1667, so a 30-arc-minute side is 180 pixels.
    const double kx = scaleArcsecPerPixel * picture.width() / 60 / displayed.width();
    const double ky = scaleArcsecPerPixel * picture.height() / 60 / displayed.height();
    return QSize(sideInPixels(sides.across, kx), sideInPixels(sides.upDown, ky));
}

QPoint centredFrame(QSize box, const std::optional<QSize> &frame)
{
    const QSize size = frame.value_or(QSize(0, 0));
    // A 103-pixel frame in a 400-pixel box gives 200 − 51.5 = 148.5, which rounds to 148.
    return QPoint(int(numbertext::roundHalfEven(box.width() / 2.0 - size.width() / 2.0)),
                  int(numbertext::roundHalfEven(box.height() / 2.0 - size.height() / 2.0)));
}

QString frameSizeText(const FrameSides &sides, const QLocale &locale)
{
    // The switch looks at the sum: sides of 300 and 299 stay in arc-minutes, while 300 and 300
    // give "5.00x5.00 (°)".
    if (sides.across + sides.upDown < 600)
        return numbertext::pattern(sides.across, QStringLiteral("0.0"), locale) + QLatin1Char('x')
               + numbertext::pattern(sides.upDown, QStringLiteral("0.0"), locale) + QStringLiteral(" (')");
    return numbertext::pattern(sides.across / 60, QStringLiteral("0.00"), locale) + QLatin1Char('x')
           + numbertext::pattern(sides.upDown / 60, QStringLiteral("0.00"), locale) + QStringLiteral(" (°)");
}

QString scalePanelText(double scaleArcsecPerPixel, const QLocale &locale)
{
    // The negated test also gives empty text for a NaN scale.
    if (!(scaleArcsecPerPixel > 0))
        return {};
    return QStringLiteral("Arcsec/pix. ") + numbertext::pattern(scaleArcsecPerPixel, QStringLiteral("0.000"), locale);
}

} // namespace overlaygeometry
