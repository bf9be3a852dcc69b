/*
 * Shows the mount's position as a ring with a cross-hair, drawn by a small child widget over the
 * picture control. follow() stores a callback that gives the point in the control's coordinates
 * and places the marker at once. The event filter on the control asks the callback again on each
 * resize, and place() moves, shows or hides the widget to match.
 */
#include "mountmarkerwidget.h"

#include "mountmarker.h"

#include <QEvent>
#include <QPainter>

MountMarkerWidget::MountMarkerWidget(QWidget *pictureControl)
    : QWidget(pictureControl)
{
    setObjectName(QStringLiteral("MountMarker"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Mount position"));
    hide();
    // The filter is what re-places the marker on a zoom; the marker stays hidden until follow()
    // gives a point.
    pictureControl->installEventFilter(this);
}

void MountMarkerWidget::follow(Locate locate)
{
    m_locate = std::move(locate);
    place(m_locate ? m_locate() : std::nullopt);
}

bool MountMarkerWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Only the control's resizes count, and only once a callback is set; the event still goes on
    // to the control.
    if (watched == parent() && event->type() == QEvent::Resize && m_locate)
        place(m_locate());
    return QWidget::eventFilter(watched, event);
}

void MountMarkerWidget::place(const std::optional<QPointF> &point)
{
    if (!point) {
        hide();
        return;
    }
    const QRect area = mountmarker::markerRect(*point);
    // Geometry and stacking change only when needed, so a mount that stays still causes no
    // repaint; raise() keeps the marker above the control's other children.
    if (geometry() != area)
        setGeometry(area);
    if (!isVisible()) {
        show();
        raise();
    }
}

void MountMarkerWidget::paintEvent(QPaintEvent *)
{
    // A ring with a cross-hair gap in the middle, drawn twice (dark under
    // light) so it reads on bright and dark sky alike.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF c(mountmarker::Radius + 0.5, mountmarker::Radius + 0.5);
    const double r = mountmarker::Radius - 4;
    for (const auto &[colour, width] : {std::pair{QColor(0, 0, 0, 200), 4.0}, std::pair{QColor(0, 255, 160), 2.0}}) {
        painter.setPen(QPen(colour, width));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(c, r, r);
        painter.drawLine(QPointF(c.x() - r - 2, c.y()), QPointF(c.x() - 4, c.y()));
        painter.drawLine(QPointF(c.x() + 4, c.y()), QPointF(c.x() + r + 2, c.y()));
        painter.drawLine(QPointF(c.x(), c.y() - r - 2), QPointF(c.x(), c.y() - 4));
        painter.drawLine(QPointF(c.x(), c.y() + 4), QPointF(c.x(), c.y() + r + 2));
    }
}
