#pragma once

#include "cameraoptics.h"

// What the main window may do with the image window. The program entry
// hands the image window to the main window through this interface, so the
// main window's library needs none of the image window's widgets.
class ImageWindowLink
{
public:
    virtual ~ImageWindowLink() = default;

    // Notice from the main window: 1 the optics changed (to `optics`), 2
    // the picture catalogue changed. Other codes do nothing; `optics` counts
    // only with code 1.
    virtual void DallaForm1(int i, const CameraOpticsData &optics) = 0;

    // "FOV": shows the window, restored and in front.
    virtual void showImageWindow() = 0;

    // "Exit": closes the window (it is hidden, not destroyed).
    virtual void closeImageWindow() = 0;
};
