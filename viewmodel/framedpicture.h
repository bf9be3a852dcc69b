#pragma once

#include "framingplan.h"
#include "mosaicgeometry.h"

#include <QByteArray>
#include <QImage>
#include <QStringList>

#include <vector>

// "Save Framed Picture...": the picture at its own resolution with the
// camera frames drawn at the picture's scale, and a caption strip below it
// saying what the frames are.
namespace framedpicture {

// The caption's lines for a plan: target, centre, field, angle, sensor and
// telescope. Texts from the plan are shown as plain text.
QStringList captionLines(const FramingPlan &plan);

// The picture with `panels` (laid out in the picture's own pixels) drawn
// over it in the frame's red, numbered when there are several, and the
// caption in white on a black strip under the picture. Lines and letters
// grow with the picture, so they read as on the screen when the picture is
// shown whole. A null picture gives a null image.
QImage framedPicture(const QImage &picture, const std::vector<mosaicgeometry::Panel> &panels,
                     const QStringList &caption);

// The same as PNG bytes, for writing through a temporary file.
QByteArray framedPicturePng(const QImage &framed);

// The frames of a plan in the picture's own pixels: its mosaic laid out at
// the plan's scale about its centre.
std::vector<mosaicgeometry::Panel> planPanels(const FramingPlan &plan);

} // namespace framedpicture
