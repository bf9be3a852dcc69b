#include "mosaicpainter.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QPainterPath>

#include <algorithm>
#include <map>
#include <tuple>

#include <cmath>

namespace mosaicpainter {

namespace {
// The panel's rectangle on whole pixels when its sides run along the axes
// (a quarter-turn angle), as the single frame's paint box has it.
std::optional<QRect> axisAligned(const QPolygonF &corners)
{
    const bool alongAxes = (corners[0].y() == corners[1].y() && corners[1].x() == corners[2].x())
                           || (corners[0].x() == corners[1].x() && corners[1].y() == corners[2].y());
    if (!alongAxes)
        return std::nullopt;
    const QRectF bounds = corners.boundingRect();
    return QRect(QPoint(int(std::lround(bounds.left())), int(std::lround(bounds.top()))),
                 QPoint(int(std::lround(bounds.right())), int(std::lround(bounds.bottom()))));
}

// A number's outline at a pixel size, made once: drawing a made path is
// much cheaper than laying the text out at every paint of a drag.
const QPainterPath &numberPath(int number, int pixelSize)
{
    static std::map<std::pair<int, int>, QPainterPath> made;
    const auto key = std::make_pair(number, pixelSize);
    auto found = made.find(key);
    if (found == made.end()) {
        QFont font;
        font.setPixelSize(pixelSize);
        font.setBold(true);
        QPainterPath path;
        path.addText(0, 0, font, QString::number(number));
        // Centred on (0, 0).
        path.translate(-path.boundingRect().center());
        found = made.emplace(key, path).first;
    }
    return found->second;
}

// A number drawn once, outlined and filled, into a small picture: stroking
// a hundred outlined paths smoothed at every paint of a drag cost some
// thirteen milliseconds; drawing a hundred made pictures a fraction of one.
// Made at the device's pixel ratio, so it stays sharp on a dense screen.
struct NumberSprite
{
    QImage image;
    QPointF offset; // from the number's centre to the picture's top-left, in device-independent pixels
};

const NumberSprite &numberSprite(int number, int pixelSize, qreal ratio)
{
    static std::map<std::tuple<int, int, int>, NumberSprite> made;
    const auto key = std::make_tuple(number, pixelSize, int(std::lround(ratio * 100)));
    auto found = made.find(key);
    if (found == made.end()) {
        const QPainterPath &path = numberPath(number, pixelSize);
        const QRectF bounds = path.boundingRect().adjusted(-3, -3, 3, 3);
        const QSize pixels((bounds.size() * ratio).toSize() + QSize(2, 2));
        NumberSprite sprite{QImage(pixels, QImage::Format_ARGB32_Premultiplied), bounds.topLeft()};
        sprite.image.setDevicePixelRatio(ratio);
        sprite.image.fill(Qt::transparent);
        QPainter paint(&sprite.image);
        paint.setRenderHint(QPainter::Antialiasing, true);
        QPen outline(Qt::black);
        outline.setWidthF(3);
        outline.setJoinStyle(Qt::RoundJoin);
        const QPainterPath placed = path.translated(-bounds.topLeft());
        paint.strokePath(placed, outline);
        paint.fillPath(placed, frameColour());
        paint.end();
        found = made.emplace(key, std::move(sprite)).first;
    }
    return found->second;
}

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}
} // namespace

QColor frameColour()
{
    return QColor(255, 0, 0);
}

int numberPixelSize(const mosaicgeometry::Panel &panel)
{
    if (panel.corners.size() < 4)
        return 0;
    const double shorter = std::min(distance(panel.corners[0], panel.corners[1]),
                                    distance(panel.corners[0], panel.corners[3]));
    const int size = std::min(36, int(shorter / 4));
    return size < 7 ? 0 : size;
}

QPointF numberPosition(const mosaicgeometry::Panel &panel, QSizeF textSize, const std::optional<QRectF> &seen)
{
    const QPointF wanted = panel.numberAt;
    if (!seen)
        return wanted;
    const QRectF room = seen->adjusted(textSize.width() / 2 + 2, textSize.height() / 2 + 2,
                                       -textSize.width() / 2 - 2, -textSize.height() / 2 - 2);
    if (room.isEmpty() || room.contains(wanted))
        return wanted;
    // Into the part that is seen, if the panel reaches there.
    const QPointF moved(std::clamp(wanted.x(), room.left(), room.right()),
                        std::clamp(wanted.y(), room.top(), room.bottom()));
    return panel.corners.containsPoint(moved, Qt::OddEvenFill) ? moved : wanted;
}

void drawMosaic(QPainter &painter, const std::vector<mosaicgeometry::Panel> &panels,
                const std::optional<QPointF> &handle, const std::optional<QPointF> &upSideMiddle,
                const std::optional<QRectF> &seen)
{
    painter.save();
    QPen pen(frameColour());
    pen.setWidth(2);
    pen.setStyle(Qt::SolidLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Turned panels: their sides as one batch of lines, not smoothed, like
    // the single frame. Smoothed 2-pixel strokes cost some ten times more
    // (closed polygons with joins a hundred times) and make dragging a
    // large mosaic lag.
    std::vector<QLineF> turnedSides;
    for (const mosaicgeometry::Panel &panel : panels) {
        if (const std::optional<QRect> rect = axisAligned(panel.corners)) {
            painter.setRenderHint(QPainter::Antialiasing, false);
            // As the frame's paint box draws it: the corners (1, 1) and
            // (width, height) of the box, the 2-pixel outline centred on them
            // and cut at the box's edge.
            const QRect box(rect->topLeft(), rect->bottomRight());
            painter.save();
            painter.setClipRect(box.adjusted(0, 0, -1, -1), painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
            painter.drawRect(QRect(box.topLeft() + QPoint(1, 1), box.bottomRight() - QPoint(1, 1)));
            painter.restore();
        } else {
            for (int i = 0; i < 4; ++i)
                turnedSides.emplace_back(panel.corners[i], panel.corners[(i + 1) % 4]);
        }
    }
    if (!turnedSides.empty()) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.drawLines(turnedSides.data(), int(turnedSides.size()));
    }
    if (panels.size() > 1) {
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        for (const mosaicgeometry::Panel &panel : panels) {
            const int pixels = numberPixelSize(panel);
            if (pixels == 0)
                continue;
            const QPainterPath &path = numberPath(panel.number, pixels);
            const QPointF at = numberPosition(panel, path.boundingRect().size(), seen);
            const NumberSprite &sprite = numberSprite(panel.number, pixels, ratio);
            // On whole device pixels: the made picture is not resampled.
            const QPointF corner = at + sprite.offset;
            painter.drawImage(QPointF(std::round(corner.x() * ratio) / ratio, std::round(corner.y() * ratio) / ratio),
                              sprite.image);
        }
    }
    if (handle) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        const double knob = mosaicgeometry::HandleRadius - 1;
        if (upSideMiddle) {
            // The stalk stops at the knob's ring, leaving the knob open.
            const QPointF along = *handle - *upSideMiddle;
            const double length = std::hypot(along.x(), along.y());
            if (length > knob)
                painter.drawLine(*upSideMiddle, *handle - along * (knob / length));
        }
        painter.drawEllipse(*handle, knob, knob);
    }
    painter.restore();
}

} // namespace mosaicpainter
