#pragma once

// The picture in the image window as the overlay and the pointer read-out
// see it. The sources write the scale, the centre and the sky-coordinate
// flag; ShowImageInfo writes the pixel size and the field of view.
struct CurrentImageData
{
    double ScaleArcsecPerPixel = 0; // arc-seconds of sky per picture pixel
    double CentreRaDeg = 0;
    double CentreDecDeg = 0;        // negative south
    bool HasSkyCoordinates = false; // the centre belongs to the picture shown
    int PixelWidth = 0;
    int PixelHeight = 0;
    double FovWidthDeg = 0;         // PixelWidth x scale / 3600
    double FovHeightDeg = 0;
};
