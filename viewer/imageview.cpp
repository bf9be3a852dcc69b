#include "imageview.h"

#include "mosaicpainter.h"
#include "reducedcopies.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

PictureControl::PictureControl(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Image1"));
    // Tab reaches the picture, so its popup menu opens from the keyboard too.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Picture"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureControl::setPicture(const QImage &picture, std::vector<QImage> reduced)
{
    // Taken as decoded; painting converts it once (the placeholder read at
    // start is not painted until the window is first shown).
    m_picture = picture;
    m_reduced = picture.format() == QImage::Format_Grayscale8 ? std::move(reduced) : std::vector<QImage>();
    ++m_serial;
    update();
}

const QImage &PictureControl::reducedCopy(int level)
{
    while (int(m_reduced.size()) < level) {
        const QImage &larger = m_reduced.empty() ? m_picture : m_reduced.back();
        QImage half = reducedcopies::halved(larger);
        if (half.isNull())
            break;
        m_reduced.push_back(std::move(half));
    }
    if (level <= 0 || m_reduced.empty())
        return m_picture;
    return m_reduced[size_t(std::min<int>(level, int(m_reduced.size())) - 1)];
}

void PictureControl::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // What can be seen: the part of the control inside the scroll box (the
    // paint region is already clipped to it, the visible region says so
    // for certain).
    const QRect target = event->rect() & visibleRegion().boundingRect() & rect();
    if (target.isEmpty())
        return;
    painter.fillRect(target, Qt::black);
    if (m_picture.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (m_picture.format() == QImage::Format_Grayscale8) {
        // Picture pixels per screen pixel; the reduced copy that still has
        // at least one pixel for each screen pixel.
        const double factor = std::min(double(m_picture.width()) / width(), double(m_picture.height()) / height());
        int level = 0;
        while (level < 16 && factor >= double(2 << level) && (m_picture.width() >> (level + 1)) > 0
               && (m_picture.height() >> (level + 1)) > 0)
            ++level;
        const QImage &source = reducedCopy(level);
        const double sx = double(source.width()) / width();
        const double sy = double(source.height()) / height();
        const QRectF wanted(target.x() * sx, target.y() * sy, target.width() * sx, target.height() * sy);
        // A pixel more on every side, so the smooth scaling at the piece's
        // edges blends with the true neighbours.
        const QRect piece = wanted.toAlignedRect().adjusted(-1, -1, 1, 1) & source.rect();
        const QImage part = source.copy(piece).convertToFormat(QImage::Format_RGB32);
        painter.drawImage(QRectF(target), part, wanted.translated(-piece.topLeft()));
        return;
    }
    // One pixel format that the painter scales without converting.
    if (m_picture.format() != QImage::Format_RGB32 && m_picture.format() != QImage::Format_ARGB32_Premultiplied)
        m_picture.convertTo(m_picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    const double sx = double(m_picture.width()) / width();
    const double sy = double(m_picture.height()) / height();
    const QRectF source(target.x() * sx, target.y() * sy, target.width() * sx, target.height() * sy);
    painter.drawImage(QRectF(target), m_picture, source);
}

void PictureControl::mousePressEvent(QMouseEvent *event)
{
    emit mousePressed(event->button(), event->position().toPoint());
}

void PictureControl::mouseMoveEvent(QMouseEvent *event)
{
    emit mouseMoved(event->position().toPoint());
}

void PictureControl::mouseReleaseEvent(QMouseEvent *event)
{
    emit mouseReleased(event->button(), event->position().toPoint());
}

void PictureControl::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    emit mouseLeft();
}

void PictureControl::contextMenuEvent(QContextMenuEvent *event)
{
    if (event->reason() == QContextMenuEvent::Keyboard) {
        emit contextMenuAt(mapToGlobal(menuPointFromKeyboard()));
        return;
    }
    emit contextMenuAt(event->globalPos());
}

QPoint PictureControl::menuPointFromKeyboard() const
{
    // The middle of the part of the picture that can be seen.
    const QRect seen = visibleRegion().boundingRect() & rect();
    return seen.isEmpty() ? rect().center() : seen.center();
}

void PictureControl::keyPressEvent(QKeyEvent *event)
{
    // Shift+F10 and the menu key open the popup menu, as in every program.
    if (event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        emit contextMenuAt(mapToGlobal(menuPointFromKeyboard()));
        event->accept();
        return;
    }
    const int by = event->modifiers() & Qt::ShiftModifier ? 10 : 1;
    QPoint step;
    switch (event->key()) {
    case Qt::Key_Left:
        step = QPoint(-by, 0);
        break;
    case Qt::Key_Right:
        step = QPoint(by, 0);
        break;
    case Qt::Key_Up:
        step = QPoint(0, -by);
        break;
    case Qt::Key_Down:
        step = QPoint(0, by);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    emit framesMovedByKey(step);
    event->accept();
}

FrameBox::FrameBox(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PaintBox1"));
    setAccessibleName(QStringLiteral("Camera frame"));
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    setOn(false);
}

void FrameBox::setOn(bool on)
{
    m_on = on;
    setEnabled(on);
    setAttribute(Qt::WA_TransparentForMouseEvents, !on);
    if (on)
        setCursor(Qt::SizeAllCursor);
    else
        unsetCursor();
    update();
}

void FrameBox::setMosaic(std::vector<mosaicgeometry::Panel> panels, std::optional<QPointF> handle,
                         std::optional<QPointF> upSideMiddle)
{
    m_panels = std::move(panels);
    m_handle = handle;
    m_upSideMiddle = upSideMiddle;
    update();
}

void FrameBox::clearMosaic()
{
    if (m_panels.empty())
        return;
    m_panels.clear();
    m_handle.reset();
    m_upSideMiddle.reset();
    update();
}

void FrameBox::paintEvent(QPaintEvent *)
{
    if (!m_on)
        return;
    QPainter painter(this);
    if (!m_panels.empty()) {
        // The numbers stay in the part of each panel that the picture area
        // shows, also when a zoom leaves a panel's middle outside it.
        mosaicpainter::drawMosaic(painter, m_panels, m_handle, m_upSideMiddle,
                                  QRectF(visibleRegion().boundingRect()));
        return;
    }
    QPen pen(QColor(255, 0, 0));
    pen.setWidth(2);
    pen.setStyle(Qt::SolidLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The corners (1, 1) and (width, height), the outline centred on them.
    painter.drawRect(QRect(QPoint(1, 1), QPoint(width() - 1, height() - 1)));
}

void FrameBox::mousePressEvent(QMouseEvent *event)
{
    emit mousePressed(event->button(), event->position().toPoint());
}

void FrameBox::mouseMoveEvent(QMouseEvent *event)
{
    emit mouseMoved(event->position().toPoint());
}

void FrameBox::mouseReleaseEvent(QMouseEvent *event)
{
    emit mouseReleased(event->button(), event->position().toPoint());
}

void FrameBox::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    emit mouseLeft();
}

void FrameBox::contextMenuEvent(QContextMenuEvent *event)
{
    emit contextMenuAt(event->globalPos());
}

ImageBox::ImageBox(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("ScrollBox1"));
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    setPalette(dark);
    Image1 = new PictureControl(this);
    Image1->setGeometry(0, 0, 742, 742);
    PaintBox1 = new FrameBox(this);
    PaintBox1->setGeometry(358, 358, 166, 155);
    PaintBox1->raise();
}

void ImageBox::wheelEvent(QWheelEvent *event)
{
    // Handled in both directions, also when a size limit stops the step.
    event->accept();
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    // Touchpads send events without a turn (scroll phases, pixel deltas
    // only); they are not a step outward.
    if (delta != 0)
        emit wheelTurned(delta);
}
