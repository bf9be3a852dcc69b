/*
 * Ties a frame centre to a picture: anchorAt records the point, the picture's size and serial, and
 * its sky position when a mapping exists. centreOnPicture maps that record onto the picture shown
 * now, trying the same picture, then the same sky point, then the same relative place.
 */
#include "mosaicanchor.h"

namespace mosaicanchor {

MosaicAnchor anchorAt(QPointF onPicture, QSize pictureSize, quint64 pictureSerial, const SkyMapping *mapping)
{
    MosaicAnchor anchor;
    anchor.onPicture = onPicture;
    anchor.pictureSize = pictureSize;
    anchor.pictureSerial = pictureSerial;
    if (mapping)
        anchor.sky = mapping->pixelToSky(onPicture);
    return anchor;
}

QPointF centreOnPicture(const MosaicAnchor &anchor, QSize pictureSize, quint64 pictureSerial,
                        const SkyMapping *mapping)
{
    // Both serial and size must match, so a resized picture falls through to the later cases.
    if (pictureSerial == anchor.pictureSerial && pictureSize == anchor.pictureSize)
        return anchor.onPicture;
    if (anchor.sky && mapping) {
        if (const std::optional<QPointF> there = mapping->skyToPixel(*anchor.sky)) {
            // A sky point landing off the picture, even by a fraction of a pixel, uses the
            // relative place instead.
            if (there->x() >= 0 && there->y() >= 0 && there->x() <= pictureSize.width()
                && there->y() <= pictureSize.height())
                return *there;
        }
    }
    if (anchor.pictureSize.width() <= 0 || anchor.pictureSize.height() <= 0)
        return QPointF(pictureSize.width() / 2.0, pictureSize.height() / 2.0);
    // Example: (100, 50) on 200x100 becomes (200, 150) on 400x300.
    return QPointF(anchor.onPicture.x() * pictureSize.width() / anchor.pictureSize.width(),
                   anchor.onPicture.y() * pictureSize.height() / anchor.pictureSize.height());
}

} // namespace mosaicanchor
