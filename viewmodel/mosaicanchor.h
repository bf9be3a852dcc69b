#pragma once

#include "skymapping.h"

#include <QPointF>
#include <QSize>

#include <optional>

// Where a mosaic or a turned frame stays while the view, the camera and the
// picture change: its centre is held on the picture, not on the screen, so
// zooming, "Fit Image", a new focal length, sensor or "Rotate Camera" leave
// it on the same sky. The frames are drawn about that centre wherever the
// picture is shown.
namespace mosaicanchor {

struct MosaicAnchor
{
    QPointF onPicture;       // picture coordinates of the picture it was placed on
    QSize pictureSize;       // that picture's size
    quint64 pictureSerial = 0; // which picture that was (PictureControl::pictureSerial)
    std::optional<skyposition::SkyPoint> sky; // the centre's sky position there, when it had one
};

// The anchor for a centre at `onPicture` of the picture shown (`mapping`
// null when it has no sky coordinates).
MosaicAnchor anchorAt(QPointF onPicture, QSize pictureSize, quint64 pictureSerial, const SkyMapping *mapping);

// The anchored centre on the picture shown now. On the picture it was placed
// on, the same point. On another picture: the same sky position when both
// know the sky and it lies on the new picture; otherwise the same place
// relative to the picture's sides (a new picture of another part of the sky
// does not lose the frames off its edge).
QPointF centreOnPicture(const MosaicAnchor &anchor, QSize pictureSize, quint64 pictureSerial,
                        const SkyMapping *mapping);

} // namespace mosaicanchor
