#include "framingwindowplace.h"

#include <algorithm>

namespace framingwindowplace {

QPoint besideWindow(const QRect &window, QSize size, const QRect &screen)
{
    const QPoint right(window.right() + 1, window.top());
    if (screen.isEmpty())
        return right;
    const int top = std::clamp(window.top(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height()));
    if (window.right() + 1 + size.width() <= screen.right() + 1)
        return QPoint(window.right() + 1, top);
    if (window.left() - size.width() >= screen.left())
        return QPoint(window.left() - size.width(), top);
    // No room on either side: against the screen's left edge, over the
    // window's controls rather than its picture, which fills its right.
    return QPoint(screen.left(), top);
}

} // namespace framingwindowplace
