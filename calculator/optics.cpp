/*
 * Derives the optics of a sensor behind a telescope: focal ratio, binned pixel size and count,
 * sensor size, field of view, pixel scale, megapixels, square degrees and Airy disk sizes for five
 * bands. computeOptics is a pure function of its input and of the focal ratio's display decimals,
 * and the angle formula is chosen by the ratio of focal length to sensor diagonal.
 */
#include "optics.h"

#include "numbertext.h"

#include <cmath>

namespace {

// π as the arctangent formula has always used it, and arc-seconds per
// radian for the small-angle formula.
constexpr double PiApprox = 3.141592;
constexpr double ArcsecPerRadian = 206265;

// 2.43932 × wavelength (µm) per band.
constexpr double AiryU = 2.43932 * 0.365;
constexpr double AiryB = 2.43932 * 0.44;
constexpr double AiryV = 2.43932 * 0.52;
constexpr double AiryR = 2.43932 * 0.63;
constexpr double AiryI = 2.43932 * 0.90;

// Both branches give the full angle in arc-minutes: 10 mm at 1409 mm gives 24.40' by 10 × 206265 /
// 1409 / 60, and about the same by 2·atan(10/2818) in arc-minutes.
double fovArcmin(double sizeMm, double focalLength, AngleMethod method)
{
    if (method == AngleMethod::SmallAngle)
        return sizeMm * ArcsecPerRadian / focalLength / 60;
    return std::atan(sizeMm / 2 / focalLength) / PiApprox * 21600;
}

// Turns the infinity or NaN of a zero pixel count into 0.
double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0;
}

} // namespace

QString angleMethodText(AngleMethod method)
{
    return method == AngleMethod::SmallAngle ? QStringLiteral("α ≈ tan α") : QStringLiteral("arctan");
}

QString fovUnitText(FovUnit unit)
{
    return unit == FovUnit::Minutes ? QStringLiteral("Minutes (')") : QStringLiteral("Degrees (°)");
}

// Fewer decimals for larger areas: 15 gives 3, 150 gives 2, 2500 gives 0; exactly 20 still gives
// 3.
int squareDegreesDecimals(double squareDegrees)
{
    int decimals = 3;
    if (squareDegrees > 20)
        decimals = 2;
    if (squareDegrees > 200)
        decimals = 1;
    if (squareDegrees > 2000)
        decimals = 0;
    return decimals;
}

OpticsResult computeOptics(const OpticsInput &in, int focalRatioDecimals)
{
    OpticsResult r;
    // The computation goes on whether or not the input is valid.
    r.valid = in.pixelsX != 0 && in.pixelsY != 0 && in.pixelSizeX != 0 && in.pixelSizeY != 0;

    r.focalRatio = in.focalLength / in.aperture;
    r.binnedPixelSizeX = in.pixelSizeX * in.binning;
    r.binnedPixelSizeY = in.pixelSizeY * in.binning;
    r.binnedPixelsX = double(in.pixelsX) / in.binning;
    r.binnedPixelsY = double(in.pixelsY) / in.binning;
    // Pixels times µm over 1000 gives mm: 1000 × 6.8 µm = 6.8 mm.
    r.sensorWidth = in.pixelsX * in.pixelSizeX / 1000;
    r.sensorHeight = in.pixelsY * in.pixelSizeY / 1000;
    r.sensorDiagonal = std::sqrt(r.sensorWidth * r.sensorWidth + r.sensorHeight * r.sensorHeight);
    r.sensorDiagonalInches = r.sensorDiagonal / 25.4;

    // A zero diagonal makes the ratio infinite; the arctangent then gives
    // a zero field instead of a division by zero.
    r.method = r.sensorDiagonal > 0 && in.focalLength / r.sensorDiagonal > 100 ? AngleMethod::SmallAngle
                                                                               : AngleMethod::ArcTangent;
    r.fovXArcmin = fovArcmin(r.sensorWidth, in.focalLength, r.method);
    r.fovYArcmin = fovArcmin(r.sensorHeight, in.focalLength, r.method);

    // Only the X field decides the unit: 600' is shown as 10 degrees, 399' stays in minutes.
    r.unit = r.fovXArcmin < 400 ? FovUnit::Minutes : FovUnit::Degrees;
    const double perUnit = r.unit == FovUnit::Minutes ? 1 : 60;
    r.fovShownX = r.fovXArcmin / perUnit;
    r.fovShownY = r.fovYArcmin / perUnit;
    r.fovShownDiagonal = std::sqrt(r.fovShownX * r.fovShownX + r.fovShownY * r.fovShownY);

    // Arc-seconds per binned pixel: 24.40' × 60 / 1000 pixels × binning 1 ≈ 1.46"/px.
    r.scaleX = finiteOrZero(r.fovXArcmin * 60 / in.pixelsX * in.binning);
    r.scaleY = finiteOrZero(r.fovYArcmin * 60 / in.pixelsY * in.binning);

    r.megapixels = double(in.pixelsX) * in.pixelsY / 1000000;
    r.binnedMegapixels = r.binnedPixelsX * r.binnedPixelsY / 1000000;

    r.squareDegrees = (r.fovXArcmin / 60) * (r.fovYArcmin / 60);
    r.squareDegreesDecimals = squareDegreesDecimals(r.squareDegrees);

    // Rounded as shown: 1409 / 400 = 3.5225 at two decimals gives 3.52.
    const double n = numbertext::roundToDecimals(r.focalRatio, focalRatioDecimals);
    r.airyU = n * AiryU;
    r.airyB = n * AiryB;
    r.airyV = n * AiryV;
    r.airyR = n * AiryR;
    r.airyI = n * AiryI;
    return r;
}
