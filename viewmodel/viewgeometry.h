#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// Where the picture control lies inside the scroll box. The view is moved
// and scaled by changing the control's rectangle, never by scrolling; the
// rectangle may lie partly or wholly outside the box. `box` is the scroll
// box's outer size. Every rounding is halves-to-even.
namespace viewgeometry {

// The widest a wheel step may start from (zoom in) and the narrowest
// (zoom out); the step itself can pass them by one factor of 1.2.
inline constexpr int ZoomInLimit = 8000;
inline constexpr int ZoomOutLimit = 400;

// FitImage: a square of the box's smaller side at (0, 0).
QRect fitImage(QSize box);

// ShowImageInfo's reshaping: the control takes the picture's shape and fills
// the box along one axis; along an axis it does not fill it is centred, the
// other coordinate is kept. A picture without pixels leaves the view as it
// is (there is no shape to take).
QRect shapeToPicture(const QRect &view, QSize picture, QSize box);

// One wheel step: the new view and the overlay's new top-left. `changed` is
// false when the width limit stopped the step (view and overlay as given).
struct ZoomStep
{
    QRect view;
    QPoint overlayTopLeft;
    bool changed = false;
};
// Zoom keeps the picture point under the middle of the box in place and
// shifts the overlay so that its centre stays where it was on the screen.
ZoomStep zoomIn(const QRect &view, QSize box, const QRect &overlay);
ZoomStep zoomOut(const QRect &view, QSize box, const QRect &overlay);
// wheelDelta > 0 zooms in, anything else out.
ZoomStep wheelZoom(int wheelDelta, const QRect &view, QSize box, const QRect &overlay);

// Dragging: the grabbed point (lastPos, in the dragged control's
// coordinates when the button went down) stays under the pointer (pos).
QPoint dragged(QPoint topLeft, QPoint pos, QPoint lastPos);

// "Center Image": the control's new top-left for a pointer at `pointer` in
// the scroll box's coordinates. The 82 and 10 are added to the box's size
// before halving, as the window always did.
QPoint centreImageAt(const QRect &view, QSize box, QPoint pointer);

} // namespace viewgeometry
