#pragma once

// The camera's field of view as the image window reads it: arc-minutes
// along the sensor's X and Y axes, independent of binning.
struct CameraOpticsData
{
    double FovXArcmin = 0;
    double FovYArcmin = 0;
};

// The one shared instance, written by the main window after every
// computation; 0 and 0 before the first.
extern CameraOpticsData CameraOptics;
