#include "mosaicpainter.h"

#include <QPen>
#include <QStaticText>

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

// The numbers 1 to 100 laid out once; drawing a laid-out text is much
// cheaper than laying it out at every paint of a drag.
const QStaticText &numberText(int number)
{
    static std::vector<QStaticText> texts = [] {
        std::vector<QStaticText> all;
        for (int n = 0; n <= mosaicgeometry::MaxPanels * mosaicgeometry::MaxPanels; ++n) {
            all.emplace_back(QString::number(n));
            all.back().setPerformanceHint(QStaticText::AggressiveCaching);
        }
        return all;
    }();
    return texts[size_t(std::clamp(number, 0, int(texts.size()) - 1))];
}
} // namespace

QColor frameColour()
{
    return QColor(255, 0, 0);
}

void drawMosaic(QPainter &painter, const std::vector<mosaicgeometry::Panel> &panels,
                const std::optional<QPointF> &handle, const std::optional<QPointF> &upSideMiddle)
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
        for (const mosaicgeometry::Panel &panel : panels) {
            const QStaticText &text = numberText(panel.number);
            const QSizeF size = text.size();
            painter.drawStaticText(panel.centre - QPointF(size.width() / 2, size.height() / 2), text);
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
