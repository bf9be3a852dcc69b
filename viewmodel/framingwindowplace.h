#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where the framing window first opens: beside the image window, so that
// it covers neither the picture nor a mosaic centred on it.
namespace framingwindowplace {

// The top-left for a window of `size` (frame included) beside `window` on
// `screen`: to its right, else to its left, else against the screen's left
// edge (over the window's controls, not its picture); top-aligned with it
// and kept on the screen. An empty screen puts it to the right.
QPoint besideWindow(const QRect &window, QSize size, const QRect &screen);

} // namespace framingwindowplace
