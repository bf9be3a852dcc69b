#pragma once

#include "mosaicgeometry.h"

#include <QFrame>
#include <QImage>
#include <QWidget>

#include <optional>
#include <vector>

// The picture area of the image window: the scroll box `ScrollBox1`, which
// only clips, holding the picture control `Image1` and above it the camera
// frame `PaintBox1`. The view moves and scales by the controls' geometry,
// never by scrolling. The window wires the events; these widgets only paint
// and report.

// `Image1`: shows its picture stretched to its own size. Only the part of
// the control that can be seen inside the scroll box is painted, from the
// matching part of the picture, so no scaled copy of the whole picture is
// ever made whatever the zoom. An 8-bit grey picture (a FITS frame's
// display) is kept as it is, never as a 32-bit copy four times its size:
// only the part seen is converted for each paint, taken from a reduced copy
// (half, quarter, ... the size, made when a view first needs it) when the
// view shows the picture at half its size or less.
class PictureControl : public QWidget
{
    Q_OBJECT

public:
    explicit PictureControl(QWidget *parent = nullptr);

    const QImage &picture() const { return m_picture; }
    // `reduced`: the picture's reduced copies, when made already
    // (reducedcopies.h); others are made as a view needs them.
    void setPicture(const QImage &picture, std::vector<QImage> reduced = {});
    QSize pictureSize() const { return m_picture.size(); }
    // The reduced copies made so far (tests, benchmarks).
    int reducedCopies() const { return int(m_reduced.size()); }
    // Counts the pictures set, so that what was placed on one picture can
    // tell it from the next.
    quint64 pictureSerial() const { return m_serial; }

signals:
    void mousePressed(Qt::MouseButton button, QPoint pos);
    void mouseMoved(QPoint pos);
    void mouseReleased(Qt::MouseButton button, QPoint pos);
    void mouseLeft();
    void contextMenuAt(QPoint globalPos);
    // An arrow key with the picture focused: the frames move by `step`
    // screen pixels (one, or ten with Shift).
    void framesMovedByKey(QPoint step);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    const QImage &reducedCopy(int level);

    QImage m_picture;
    std::vector<QImage> m_reduced; // [0] half the size, [1] a quarter, ...
    QPoint menuPointFromKeyboard() const;

    quint64 m_serial = 0;
};

// `PaintBox1`: the camera frame, a red rectangle 2 pixels wide drawn from
// (1, 1) to its own width and height; transparent inside. Switched off, it
// draws nothing and lets every press through to the picture below. On, it
// reports the pointer's moves too, so the window can read out the picture
// below it, and asks for the picture's popup menu.
class FrameBox : public QWidget
{
    Q_OBJECT

public:
    explicit FrameBox(QWidget *parent = nullptr);

    bool isOn() const { return m_on; }
    void setOn(bool on);

    // A turned frame or a mosaic, laid out in the box's own coordinates,
    // drawn instead of the rectangle; the box is then as large as the
    // frames and the rotation knob need.
    void setMosaic(std::vector<mosaicgeometry::Panel> panels, std::optional<QPointF> handle,
                   std::optional<QPointF> upSideMiddle);
    void clearMosaic();
    bool hasMosaic() const { return !m_panels.empty(); }

signals:
    void mousePressed(Qt::MouseButton button, QPoint pos);
    void mouseMoved(QPoint pos);
    void mouseReleased(Qt::MouseButton button, QPoint pos);
    void mouseLeft();
    // The picture's popup menu, asked for over the frames.
    void contextMenuAt(QPoint globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    bool m_on = false;
    std::vector<mosaicgeometry::Panel> m_panels;
    std::optional<QPointF> m_handle;
    std::optional<QPointF> m_upSideMiddle;
};

// `ScrollBox1`: clips its two children and turns the wheel into zoom steps;
// it never scrolls.
class ImageBox : public QFrame
{
    Q_OBJECT

public:
    explicit ImageBox(QWidget *parent = nullptr);

    PictureControl *Image1 = nullptr;
    FrameBox *PaintBox1 = nullptr;

signals:
    void wheelTurned(int delta);

protected:
    void wheelEvent(QWheelEvent *event) override;
};
