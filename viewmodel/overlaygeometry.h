#pragma once

#include "cameraoptics.h"

#include <QLocale>
#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>

// The camera frame over the picture: its sides in arc-minutes, its size in
// screen pixels at the picture's scale and displayed size, its centred
// place, and the texts that describe it.
namespace overlaygeometry {

// The across (A) and up-down (B) extents of the camera field, arc-minutes.
// "Rotate Camera" is a quarter turn: the two sides exchange.
struct FrameSides
{
    double across = 0;
    double upDown = 0;
};
FrameSides frameSides(const CameraOpticsData &optics, bool rotated);

// The frame's width and height in screen pixels for a picture of `picture`
// pixels at `scaleArcsecPerPixel`, shown at `displayed` screen pixels. With
// a scale of 0 or a picture or display without pixels there is no frame
// (the arc-minutes per screen pixel would be 0): nullopt.
std::optional<QSize> frameSize(const FrameSides &sides, double scaleArcsecPerPixel, QSize picture, QSize displayed);

// "Center FOV": the frame's top-left in the middle of the box (a frame of no
// size sits at the box's middle point).
QPoint centredFrame(QSize box, const std::optional<QSize> &frame);

// "30.0x20.0 (')" below 600 arc-minutes of A + B, else "6.67x3.33 (°)".
QString frameSizeText(const FrameSides &sides, const QLocale &locale = QLocale());

// Status panel 1: "Arcsec/pix. 2.000"; empty for a picture without a scale
// (0), rather than a scale of 0.000.
QString scalePanelText(double scaleArcsecPerPixel, const QLocale &locale = QLocale());

} // namespace overlaygeometry
