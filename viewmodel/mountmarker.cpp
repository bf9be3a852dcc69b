/*
 * Takes a sky position through the picture's mapping to a picture pixel and scales it to the
 * control's displayed size. The point is kept only while the marker's square still overlaps the
 * control, and markerRect gives that square on whole pixels.
 */
#include "mountmarker.h"

#include "skyprojection.h"

#include <cmath>

namespace mountmarker {

std::optional<QPointF> markerPoint(const SkyMapping &mapping, const skyposition::SkyPoint &sky, QSize picture,
                                   QSize displayed)
{
    if (picture.isEmpty() || displayed.isEmpty())
        return std::nullopt;
    const std::optional<QPointF> onPicture = mapping.skyToPixel(sky);
    if (!onPicture || !std::isfinite(onPicture->x()) || !std::isfinite(onPicture->y()))
        return std::nullopt;
    const QPointF point = pictureToDisplayed(*onPicture, picture, displayed);
    // The control grown by Radius on every side. With 400x300 displayed, a point at (-15, 310)
    // still counts.
    const QRectF shown = QRectF(QPointF(0, 0), QSizeF(displayed)).adjusted(-Radius, -Radius, Radius, Radius);
    if (!shown.contains(point))
        return std::nullopt;
    return point;
}

QRect markerRect(QPointF point)
{
    // Flooring puts -0.5 on pixel -1, where truncation would give 0.
    const QPoint centre(static_cast<int>(std::floor(point.x())), static_cast<int>(std::floor(point.y())));
    return QRect(centre - QPoint(Radius, Radius), QSize(2 * Radius + 1, 2 * Radius + 1));
}

} // namespace mountmarker
