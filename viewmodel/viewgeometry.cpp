/*
 * Computes the picture control's rectangle inside the scroll box when the picture is fitted,
 * reshaped, zoomed, dragged or centred. Each function is pure: it takes the current view rectangle
 * and box size and returns new geometry for the caller to apply. All roundings go through
 * roundInt.
 */
#include "viewgeometry.h"

#include "numbertext.h"

namespace viewgeometry {

namespace {
int roundInt(double value)
{
    return int(numbertext::roundHalfEven(value));
}
} // namespace

QRect fitImage(QSize box)
{
    // On a tie the height is taken, which is the same side.
    const int side = box.width() < box.height() ? box.width() : box.height();
    return QRect(0, 0, side, side);
}

QRect shapeToPicture(const QRect &view, QSize picture, QSize box)
{
    if (picture.width() <= 0 || picture.height() <= 0 || box.width() <= 0 || box.height() <= 0)
        return view;
    const double rw = double(picture.width()) / box.width();
    const double rh = double(picture.height()) / box.height();
    // The larger ratio makes the shape fit inside the box on both axes: a 1000x500 picture in an
    // 800x800 box gives 800x400, moved to top 200, with the left kept.
    const double r = rw > rh ? rw : rh;
    QRect shaped = view;
    const int width = roundInt(picture.width() / r);
    const int height = roundInt(picture.height() / r);
    shaped.setSize(QSize(width, height));
    if (width < box.width())
        shaped.moveLeft(roundInt((box.width() - width) / 2.0));
    if (height < box.height())
        shaped.moveTop(roundInt((box.height() - height) / 2.0));
    return shaped;
}

ZoomStep zoomIn(const QRect &view, QSize box, const QRect &overlay)
{
    if (view.width() >= ZoomInLimit)
        return {view, overlay.topLeft(), false};
    // cx is the distance from the control's left edge to the middle of the box. Moving the left
    // edge out by the growth of cx keeps that picture point fixed: a box 800 wide with left 0
    // gives cx 400, dx 80, and a new left of -80.
    const double cx = box.width() / 2.0 - view.left();
    const double cy = box.height() / 2.0 - view.top();
    const double dx = cx * 1.2 - cx;
    const double dy = cy * 1.2 - cy;
    // The overlay's top-left moves up and left by a tenth of its width and height.
    const QPoint overlayTopLeft(overlay.left() - roundInt(overlay.width() * 0.2 / 2),
                                overlay.top() - roundInt(overlay.height() * 0.2 / 2));
    const QRect zoomed(view.left() - roundInt(dx), view.top() - roundInt(dy), roundInt(view.width() * 1.2),
                       roundInt(view.height() * 1.2));
    return {zoomed, overlayTopLeft, true};
}

ZoomStep zoomOut(const QRect &view, QSize box, const QRect &overlay)
{
    if (view.width() <= ZoomOutLimit)
        return {view, overlay.topLeft(), false};
    const double cx = box.width() / 2.0 - view.left();
    const double cy = box.height() / 2.0 - view.top();
    const double dx = cx / 1.2 - cx;
    const double dy = cy / 1.2 - cy;
    // The quotient is held to four decimals before it becomes a size.
    const auto shrink = [](int side) { return roundInt(numbertext::roundToDecimals(side / 1.2, 4)); };
    const QRect zoomed(view.left() - roundInt(dx), view.top() - roundInt(dy), shrink(view.width()),
                       shrink(view.height()));
    // This equals 1 / 1.2 - 1, so the overlay moves down and right by a twelfth of its size.
    const double factor = -1.0 / 6.0;
    const QPoint overlayTopLeft(overlay.left() - roundInt(overlay.width() * factor / 2),
                                overlay.top() - roundInt(overlay.height() * factor / 2));
    return {zoomed, overlayTopLeft, true};
}

ZoomStep wheelZoom(int wheelDelta, const QRect &view, QSize box, const QRect &overlay)
{
    return wheelDelta > 0 ? zoomIn(view, box, overlay) : zoomOut(view, box, overlay);
}

QPoint dragged(QPoint topLeft, QPoint pos, QPoint lastPos)
{
    return topLeft + pos - lastPos;
}

QPoint centreImageAt(const QRect &view, QSize box, QPoint pointer)
{
    // A box of 800x600, a view at (0, 0) and the pointer at (100, 50) give a top-left of (341,
    // 255).
    return QPoint(view.left() + roundInt((box.width() + 82) / 2.0) - pointer.x(),
                  view.top() + roundInt((box.height() + 10) / 2.0) - pointer.y());
}

} // namespace viewgeometry
