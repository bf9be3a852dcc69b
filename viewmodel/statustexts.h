#pragma once

#include <QLocale>
#include <QString>

// The texts of status panels 0 and 2 that describe the picture shown.
namespace statustexts {

// Panel 0: "Image Resol. 1024x768".
QString resolutionText(int pixelWidth, int pixelHeight);

// Panel 2: the picture's field of view, in degrees, arc-minutes or
// arc-seconds chosen by the sum of the two sides (> 20, > 1.5, > 0.1).
QString pictureFovText(double fovWidthDeg, double fovHeightDeg, const QLocale &locale = QLocale());

} // namespace statustexts
