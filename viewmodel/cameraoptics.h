#pragma once

#include <QString>

// The camera's field of view as the image window reads it: arc-minutes
// along the sensor's X and Y axes, independent of binning. The main window
// computes it and hands it to the image window with its "optics changed"
// notice; 0 and 0 before the first computation.
struct CameraOpticsData
{
    double FovXArcmin = 0;
    double FovYArcmin = 0;
    // What makes that field, for the framing plans and pictures: the
    // sensor's maker and model, and the telescope and binning.
    struct Train
    {
        QString sensor;
        double focalLengthMm = 0;
        double apertureMm = 0;
        int binning = 1;
    } train;
    // Arc-seconds per (binned) pixel, the mean of X and Y; 0: unknown. A
    // guess at the scale of the user's own frames from this camera.
    double pixelScaleArcsec = 0;
};
