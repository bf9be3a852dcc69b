#pragma once

#include <QString>

// A camera rotator's angle and the framing's camera angle (position angle
// of the frame, north through east). A rotator's zero is wherever the
// camera sat when it was mounted, and some turn the other way: per rotator
// the user keeps an offset (the rotator's reading at camera angle 0) and a
// reverse flag.
namespace rotatorangle {

struct Calibration
{
    double offsetDeg = 0;
    bool reversed = false;
};

// Both in [0, 360).
double rotatorFor(double cameraAngleDeg, const Calibration &calibration);
double cameraFor(double rotatorAngleDeg, const Calibration &calibration);

// An angle in [0, 360).
double wrap(double deg);

} // namespace rotatorangle
