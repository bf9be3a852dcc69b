#pragma once

#include <QString>

// What a camera records behind a telescope, as a pure computation.

struct OpticsInput
{
    int pixelsX = 0;
    int pixelsY = 0;
    double pixelSizeX = 0; // µm
    double pixelSizeY = 0; // µm
    double focalLength = 0; // mm
    double aperture = 0;    // mm
    int binning = 1;        // 1 to 4
};

enum class AngleMethod { SmallAngle, ArcTangent };
enum class FovUnit { Minutes, Degrees };

QString angleMethodText(AngleMethod method); // "α ≈ tan α" or "arctan"
QString fovUnitText(FovUnit unit);           // "Minutes (')" or "Degrees (°)"

struct OpticsResult
{
    double focalRatio = 0;
    double binnedPixelSizeX = 0, binnedPixelSizeY = 0; // µm
    double binnedPixelsX = 0, binnedPixelsY = 0;       // real quotients
    double sensorWidth = 0, sensorHeight = 0;          // mm
    double sensorDiagonal = 0;                         // mm
    double sensorDiagonalInches = 0;
    AngleMethod method = AngleMethod::ArcTangent;
    double fovXArcmin = 0, fovYArcmin = 0;
    FovUnit unit = FovUnit::Minutes;
    double fovShownX = 0, fovShownY = 0, fovShownDiagonal = 0; // in `unit`
    double scaleX = 0, scaleY = 0; // arc-seconds per binned pixel
    double megapixels = 0;
    double binnedMegapixels = 0;
    double squareDegrees = 0;
    int squareDegreesDecimals = 3;
    double airyU = 0, airyB = 0, airyV = 0, airyR = 0, airyI = 0; // µm
    // False for a sensor with a zero pixel count or size (an empty database
    // leaves those in the fields): values that would divide by zero are 0.
    bool valid = true;
};

// `focalRatioDecimals` is the number of decimals the focal-ratio field
// shows: the Airy disks use the focal ratio rounded to them.
OpticsResult computeOptics(const OpticsInput &input, int focalRatioDecimals);

// 3, then 2 above 20 deg², 1 above 200, 0 above 2000 (strict tests).
int squareDegreesDecimals(double squareDegrees);
