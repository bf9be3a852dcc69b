/*
 * Converts between a rotator's reading and the framing's camera angle using the per-rotator offset
 * and reverse flag, each result wrapped into [0, 360).
 */
#include "rotatorangle.h"

#include <cmath>

namespace rotatorangle {

double wrap(double deg)
{
    double w = std::fmod(deg, 360.0);
    if (w < 0)
        w += 360.0;
    // -1e-14 wraps to 360 in floating point; that is 0.
    return w >= 360.0 ? 0.0 : w;
}

double rotatorFor(double cameraAngleDeg, const Calibration &calibration)
{
    // Example: offset 12.5, reversed, camera 30 gives wrap(12.5 - 30) = 342.5; cameraFor(342.5)
    // gives wrap(-330) = 30, its inverse.
    return wrap(calibration.offsetDeg + (calibration.reversed ? -cameraAngleDeg : cameraAngleDeg));
}

double cameraFor(double rotatorAngleDeg, const Calibration &calibration)
{
    const double turned = rotatorAngleDeg - calibration.offsetDeg;
    return wrap(calibration.reversed ? -turned : turned);
}

} // namespace rotatorangle
