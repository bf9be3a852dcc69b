/*
 * Draws the camera's field of view over the shown picture, as one frame or a mosaic of panels, in
 * the box PaintBox1, and lets the user move, turn and centre it with the mouse, keys, buttons and
 * a framing window that holds the layout. A single upright frame is placed by its screen position;
 * once the layout is turned or has more than one panel, its centre is held as an anchor on the
 * picture (m_anchor), so that it stays on the same spot as the picture is zoomed or replaced.
 * UpdateFovOverlay sizes the frame, settleAnchor switches between the two modes, and layOutFrames
 * grows the box by m_frameMargin to hold turned outlines and the knob. m_frameCentre and
 * m_laidOutBoxAt record the centre and box position at the last layout, so a later move of the
 * whole box reads as an offset from them. Framing plans save and reopen the layout, camera and
 * centre together with their picture, and the framed picture can be written as a PNG.
 */
#include "frameoverlay.h"

#include "filedigest.h"

#include "imageview.h"

#include "dialogs.h"
#include "framedpicture.h"
#include "framingwindow.h"
#include "framingwindowplace.h"
#include "guarded.h"
#include "imagecatalogue.h"
#include "overlaygeometry.h"
#include "panellist.h"
#include "savefile.h"
#include "settings.h"
#include "skyprojection.h"
#include "statuspanel.h"
#include "viewgeometry.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <utility>

// Parented to the host window, so Qt deletes it with that window; the controls are the host's
// widgets and are only pointed to here.
FrameOverlay::FrameOverlay(FrameOverlayHost &window, const Controls &controls)
    : QObject(&window.hostWindow())
    , CheckBox1(controls.CheckBox1)
    , CheckBox2(controls.CheckBox2)
    , Button5(controls.Button5)
    , FramingButton(controls.FramingButton)
    , Label16(controls.Label16)
    , PaintBox1(controls.PaintBox1)
    , m_window(window)
{
    // Created before wireEvents, which connects to its signals.
    m_framing = new FramingWindow(&window.hostWindow());
    wireEvents();
}

// Each connection has this object as its context, so all of them end when the overlay is
// destroyed.
void FrameOverlay::wireEvents()
{
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    // The check boxes act on every change of their state: a screen reader's
    // Toggle and the program change it without the clicked signal.
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    connect(CheckBox2, &QCheckBox::toggled, this, [this] { CheckBox2Click(); });
    // Presses, moves and releases on the frame box are handled here first; presses off the frames
    // are passed on to the picture (see PaintBox1MouseDown).
    connect(PaintBox1, &FrameBox::mousePressed, this, [this](Qt::MouseButton b, QPoint p) { PaintBox1MouseDown(b, p); });
    connect(PaintBox1, &FrameBox::mouseMoved, this, [this](QPoint p) { PaintBox1MouseMove(p); });
    connect(PaintBox1, &FrameBox::mouseReleased, this, [this] { PaintBox1MouseUp(); });
    // Leaving the frame box ends the pointer read-out as leaving the picture does.
    connect(PaintBox1, &FrameBox::mouseLeft, this, [this] { m_window.Image1MouseLeave(); });
    connect(FramingButton, &QPushButton::clicked, this, [this] { FramingButtonClick(); });
    // Any layout change in the framing window redoes the label, the anchor and the drawing.
    connect(m_framing, &FramingWindow::layoutChanged, this, [this] { UpdateFovOverlay(); });
    connect(m_framing, &FramingWindow::centreTyped, this,
            [this](const skyposition::SkyPoint &centre) { moveFramesTo(centre); });
    // A key step on the picture moves the frames by that many screen pixels, held or not.
    connect(m_window.Image1Control(), &PictureControl::framesMovedByKey, this, [this](QPoint step) { moveFramesBy(step); });
    // Opening or closing the framing window changes whether a single upright frame is drawn as a
    // mosaic of one, so the frames are laid out again.
    connect(m_framing, &FramingWindow::openChanged, this, [this] { UpdateFovOverlay(); });
}

// Keeps across and down and replaces only the angle; the layout lives in the framing window, which
// framingLayout reads back.
void FrameOverlay::setCameraAngle(double angleDeg)
{
    mosaicgeometry::MosaicLayout layout = framingLayout();
    layout.angleDeg = angleDeg;
    m_framing->setLayout(layout);
}

// Only an unheld frame follows the zoom to the top-left the caller computed; held frames keep
// their place through their anchor.
void FrameOverlay::zoomed(QPoint singleTopLeft)
{
    if (!m_anchor)
        PaintBox1->move(singleTopLeft);
}

// The framing window is hidden along with the host window.
void FrameOverlay::windowClosed()
{
    m_framing->hide();
}

// Everything restorePlacement needs to put the frames back: the box geometry, margin, anchor,
// laid-out centre and laid-out box position.
FrameOverlay::Placement FrameOverlay::placement() const
{
    return {PaintBox1->geometry(), m_frameMargin, m_anchor, m_frameCentre, m_laidOutBoxAt};
}

// The fields are restored as one set, since m_frameCentre and m_laidOutBoxAt only make sense with
// the box geometry they were taken with.
void FrameOverlay::restorePlacement(const Placement &placement, quint64 pictureSerial, quint64 nowSerial)
{
    PaintBox1->setGeometry(placement.frameBox);
    m_frameMargin = placement.frameMargin;
    m_anchor = placement.anchor;
    m_frameCentre = placement.frameCentre;
    m_laidOutBoxAt = placement.laidOutBoxAt;
    // The same picture again: what was held on it stays on it.
    if (m_anchor && m_anchor->pictureSerial == pictureSerial)
        m_anchor->pictureSerial = nowSerial;
}

// ---------------------------------------------------------------------------
// Camera frame

void FrameOverlay::UpdateFovOverlay()
{
    // The scale read-out in status panel 1 is kept up to date whether or not the frames are shown.
    m_window.setStatus(1, overlaygeometry::scalePanelText(m_window.shown().CurrentImage.ScaleArcsecPerPixel));
    // The frame's sides come from the camera's field of view, with CheckBox2 as the rotated flag
    // that plans also store.
    const auto sides = overlaygeometry::frameSides(m_window.cameraOptics(), CheckBox2->isChecked());
    const mosaicgeometry::MosaicLayout layout = framingLayout();
    // The label gives the whole mosaic's size when there is more than one panel, e.g. 2 across by
    // 3 down gives 6, otherwise the single frame's.
    Label16->setText(layout.across * layout.down > 1 ? mosaicgeometry::mosaicSizeText(layout, sides)
                                                        : overlaygeometry::frameSizeText(sides));
    // Without a scale or pixels the frame has no size and nothing is drawn.
    const QSize frame = overlaygeometry::frameSize(sides, m_window.shown().CurrentImage.ScaleArcsecPerPixel, m_window.Image1Control()->pictureSize(),
                                                   m_window.Image1Control()->size())
                            .value_or(QSize(0, 0));
    // Settled before the visibility check, so the held or unheld mode follows the layout even
    // while the frames are hidden.
    settleAnchor(frame);
    // With the frames off the box draws nothing, but the framing window's panel list is still
    // refreshed.
    if (!CheckBox1->isChecked()) {
        PaintBox1->setOn(false);
        showPanelList();
        return;
    }
    PaintBox1->setOn(true);
    layOutFrames(frame);
    PaintBox1->update();
    showPanelList();
}

// Read from the framing window on each call rather than kept here, so a layout set there is seen
// at once.
mosaicgeometry::MosaicLayout FrameOverlay::framingLayout() const
{
    return m_framing->layout();
}

// In mosaic mode the box is larger than the frame by m_frameMargin on each side: a box at (100,
// 50) with margin (12, 8) has its frame at (112, 58).
QPoint FrameOverlay::frameTopLeft() const
{
    return PaintBox1->pos() + QPoint(m_frameMargin.width(), m_frameMargin.height());
}

namespace {
// The frame's top-left for a centre, the same for a centre moved by whole
// pixels (a drag moves the box exactly with the pointer).
QPoint topLeftAbout(QPointF centre, QSize frame)
{
    // floor(x + 0.5) rounds halves upward on both sides of zero, so a centre moved by one pixel
    // always moves the result by one; lround would map 0.5 to 1 and -0.5 to -1, a step of two.
    return QPoint(int(std::floor(centre.x() - frame.width() / 2.0 + 0.5)),
                  int(std::floor(centre.y() - frame.height() / 2.0 + 0.5)));
}
} // namespace

// A 1 x 1 layout at 0° is placed on the screen; 1 x 1 at 15° or 2 x 1 at 0° is held on the
// picture.
bool FrameOverlay::anchoredLayout() const
{
    const mosaicgeometry::MosaicLayout layout = framingLayout();
    return layout.angleDeg != 0 || layout.across * layout.down > 1;
}

// Converts a picture pixel into the coordinates PaintBox1's position is given in, by adding the
// picture control's position to where that pixel is displayed in it.
QPointF FrameOverlay::pictureToBox(QPointF onPicture) const
{
    return QPointF(m_window.Image1Control()->pos()) + pictureToDisplayed(onPicture, m_window.Image1Control()->pictureSize(), m_window.Image1Control()->size());
}

// The inverse of pictureToBox: removes the picture control's offset, then maps the displayed point
// back to a picture pixel.
QPointF FrameOverlay::boxToPicture(QPointF inBox) const
{
    return displayedToPicture(inBox - QPointF(m_window.Image1Control()->pos()), m_window.Image1Control()->pictureSize(), m_window.Image1Control()->size());
}

// The anchor records the picture pixel together with the picture's size, serial and sky mapping;
// the mapping pointer is null when the picture shown has none.
void FrameOverlay::anchorAtBox(QPointF inBox)
{
    const std::shared_ptr<const SkyMapping> mapping = m_window.shown().skyMapping();
    setAnchor(mosaicanchor::anchorAt(boxToPicture(inBox), m_window.Image1Control()->pictureSize(), m_window.Image1Control()->pictureSerial(),
                                     mapping.get()));
}

// Every anchor is set through here, so movedBoxCentre finds no pending box move right after it.
void FrameOverlay::setAnchor(const mosaicanchor::MosaicAnchor &anchor)
{
    m_anchor = anchor;
    // The box as it is now is accounted for.
    m_laidOutBoxAt = PaintBox1->pos();
}

// Requires m_anchor, which it dereferences; the anchor is turned back into a picture pixel for the
// picture shown now, then into box coordinates.
QPointF FrameOverlay::anchoredCentreInBox() const
{
    const std::shared_ptr<const SkyMapping> mapping = m_window.shown().skyMapping();
    return pictureToBox(mosaicanchor::centreOnPicture(*m_anchor, m_window.Image1Control()->pictureSize(), m_window.Image1Control()->pictureSerial(),
                                                      mapping.get()));
}

// Acts only at a change of mode; when the layout and m_anchor already agree, nothing is changed.
void FrameOverlay::settleAnchor(QSize frame)
{
    const bool anchored = anchoredLayout();
    if (anchored && !m_anchor) {
        // Becoming a mosaic or turned: held where the frame's centre is now.
        const QSize drawn = PaintBox1->size() - 2 * m_frameMargin;
        anchorAtBox(mosaicgeometry::frameCentre(frameTopLeft(), drawn));
    } else if (!anchored && m_anchor) {
        // The single upright frame again: its rectangle about the mosaic's
        // centre, placed on the screen from here on.
        const QPoint topLeft = topLeftAbout(movedBoxCentre().value_or(anchoredCentreInBox()), frame);
        m_anchor.reset();
        // The single upright frame's box is exactly the frame, so it has no margin.
        m_frameMargin = QSize(0, 0);
        PaintBox1->clearMosaic();
        PaintBox1->setGeometry(QRect(topLeft, frame));
    }
}

// Gives the held frames' centre after the box was moved as a whole: laid-out centre (200, 150)
// with the box laid out at (80, 60) and now at (90, 55) gives (210, 145). Empty when nothing is
// held or the box has not moved.
std::optional<QPointF> FrameOverlay::movedBoxCentre() const
{
    if (!m_anchor || PaintBox1->pos() == m_laidOutBoxAt)
        return std::nullopt;
    return m_frameCentre + QPointF(PaintBox1->pos() - m_laidOutBoxAt);
}

// Where held frames are centred on screen now, whether the box was moved or not; empty for an
// unheld frame.
std::optional<QPointF> FrameOverlay::heldCentreInBox() const
{
    if (!m_anchor)
        return std::nullopt;
    return movedBoxCentre().value_or(anchoredCentreInBox());
}

// Given a centre in box coordinates taken earlier, anchors the frames there again, so they keep
// that screen place over the picture shown now; an empty value leaves them as they are.
void FrameOverlay::keepFramesOnScreen(const std::optional<QPointF> &heldBefore)
{
    if (heldBefore)
        anchorAtBox(*heldBefore);
}

// Lays out held, shown frames again from their anchor, keeping the frame's drawn size.
void FrameOverlay::followPicture()
{
    if (m_anchor && CheckBox1->isChecked())
        layOutFrames(PaintBox1->size() - 2 * m_frameMargin);
}

// Chooses in this order: (0, 0) while the picture control has no area, a pending move of the box,
// the anchor, and last the single frame's centre read from the box.
QPointF FrameOverlay::mosaicCentreOnPicture() const
{
    if (m_window.Image1Control()->width() <= 0 || m_window.Image1Control()->height() <= 0)
        return {};
    if (const std::optional<QPointF> moved = movedBoxCentre())
        return boxToPicture(*moved);
    if (m_anchor) {
        const std::shared_ptr<const SkyMapping> mapping = m_window.shown().skyMapping();
        return mosaicanchor::centreOnPicture(*m_anchor, m_window.Image1Control()->pictureSize(), m_window.Image1Control()->pictureSerial(),
                                             mapping.get());
    }
    const QSize frame = PaintBox1->size() - 2 * m_frameMargin;
    return boxToPicture(mosaicgeometry::frameCentre(frameTopLeft(), frame));
}

// Decides where on the picture the sky mapping is asked for its north and handedness.
QPointF FrameOverlay::angleReference() const
{
    // Held frames take the angle at the mosaic's own centre, where the
    // typed position angle is meant; the single frame the picture's middle.
    if (m_anchor)
        return mosaicCentreOnPicture();
    const QSize picture = m_window.Image1Control()->pictureSize();
    return QPointF(picture.width() / 2.0, picture.height() / 2.0);
}

// The typed angle is changed only when the picture has a sky mapping; without one the frames turn
// by the typed angle alone.
double FrameOverlay::drawnAngleDeg() const
{
    // The angle is the camera's from north. A picture whose north is not
    // up where the angle is taken (a FITS picture's own mapping, or a survey
    // picture away from its centre, where hour circles lean) turns the
    // frames with its north there.
    // On a mirrored picture east is clockwise of north and the angle
    // turns the frames clockwise.
    double angle = framingLayout().angleDeg;
    if (const std::shared_ptr<const SkyMapping> mapping = m_window.shown().skyMapping()) {
        const QPointF at = angleReference();
        // The sign is flipped before north is added, so on a mirrored picture only the camera's
        // own angle turns the other way.
        if (eastIsClockwise(*mapping, at).value_or(false))
            angle = -angle;
        if (const auto north = mapping->northAngleDeg(at))
            angle += *north;
    }
    // fmod keeps the sign, so the result is brought into 0 to 360: -30 gives 330, 370 gives 10.
    angle = std::fmod(angle, 360);
    return angle < 0 ? angle + 360 : angle;
}

void FrameOverlay::layOutFrames(QSize frame)
{
    // A pending move of the whole box is made the anchor first, otherwise the layout below would
    // put the frames back where the old anchor had them.
    if (const std::optional<QPointF> moved = movedBoxCentre())
        anchorAtBox(*moved);
    QPoint topLeft = frameTopLeft();
    QPointF centre = mosaicgeometry::frameCentre(topLeft, frame);
    // Held frames take their centre from the anchor and their top-left about that centre.
    if (m_anchor) {
        centre = anchoredCentreInBox();
        topLeft = topLeftAbout(centre, frame);
    }
    m_frameCentre = centre;
    mosaicgeometry::MosaicLayout drawn = framingLayout();
    drawn.angleDeg = drawnAngleDeg();
    const bool single = drawn.angleDeg == 0 && drawn.across == 1 && drawn.down == 1;
    // An empty frame also takes this path, so no mosaic is laid out without a size.
    if ((single && !m_framing->isVisible()) || frame.isEmpty()) {
        // The single unturned frame: the box is the frame's rectangle and
        // keeps its top-left, as it always did. With the framing window
        // open it is drawn as a mosaic of one, with its knob.
        m_frameMargin = QSize(0, 0);
        PaintBox1->clearMosaic();
        PaintBox1->setGeometry(QRect(topLeft, frame));
        m_laidOutBoxAt = PaintBox1->pos();
        return;
    }
    const QSizeF panel(frame);
    // The frame's centre relative to its own top-left, the origin the mosaic geometry works in.
    const QPointF local = centre - QPointF(topLeft);
    const QPolygonF edge = mosaicgeometry::outline(drawn, panel, local);
    const QPointF handle = mosaicgeometry::handlePosition(drawn, panel, local);
    // Room on every side for the turned frames, the knob and the pen.
    double reachX = 0;
    double reachY = 0;
    for (const QPointF &corner : edge) {
        reachX = std::max(reachX, std::abs(corner.x() - local.x()));
        reachY = std::max(reachY, std::abs(corner.y() - local.y()));
    }
    reachX = std::max(reachX, std::abs(handle.x() - local.x()) + mosaicgeometry::HandleRadius);
    reachY = std::max(reachY, std::abs(handle.y() - local.y()) + mosaicgeometry::HandleRadius);
    // The margin is the reach beyond half the frame plus two pixels for the pen, never negative:
    // reachX 70.3 on a frame 100 wide gives ceil(20.3) + 2 = 23.
    const int marginX = std::max(0, int(std::ceil(reachX - frame.width() / 2.0)) + 2);
    const int marginY = std::max(0, int(std::ceil(reachY - frame.height() / 2.0)) + 2);
    m_frameMargin = QSize(marginX, marginY);
    const QPointF offset(marginX, marginY);
    // The box grows by the margin on every side, so the frame's top-left inside it stays at
    // topLeft.
    PaintBox1->setGeometry(QRect(topLeft - QPoint(marginX, marginY), frame + 2 * m_frameMargin));
    m_laidOutBoxAt = PaintBox1->pos();
    // The panels, the knob and the midpoint of the outline's first edge are handed over in
    // box-local coordinates, shifted by the margin.
    PaintBox1->setMosaic(mosaicgeometry::panels(drawn, panel, local + offset), handle + offset,
                         (edge[0] + edge[1]) / 2 + offset);
}

// False whenever the picture has no sky mapping or the mapping cannot tell the handedness at the
// reference point.
bool FrameOverlay::pictureMirrored() const
{
    const std::shared_ptr<const SkyMapping> mapping = m_window.shown().skyMapping();
    return mapping && eastIsClockwise(*mapping, angleReference()).value_or(false);
}

QPointF FrameOverlay::drawnFrameCentre() const
{
    // The frames' middle where they are drawn now: the box may have been
    // moved as a whole (dragged, "Center FOV") since it was laid out.
    return m_frameCentre + QPointF(PaintBox1->pos() - m_laidOutBoxAt);
}

// There is a knob only while the frames are shown and drawn as a mosaic; its position is computed
// about the centre where the frames are drawn now, in the coordinates of the box's position.
std::optional<QPointF> FrameOverlay::rotationHandle() const
{
    if (!CheckBox1->isChecked() || !PaintBox1->hasMosaic())
        return std::nullopt;
    mosaicgeometry::MosaicLayout drawn = framingLayout();
    drawn.angleDeg = drawnAngleDeg();
    const QSize frame = PaintBox1->size() - 2 * m_frameMargin;
    return mosaicgeometry::handlePosition(drawn, QSizeF(frame), drawnFrameCentre());
}

// Computed only while the framing window is open; the panels use the drawn angle, which includes
// the picture's north.
void FrameOverlay::showPanelList()
{
    if (!m_framing->isVisible())
        return;
    const std::shared_ptr<const SkyMapping> mapping = m_window.shown().skyMapping();
    if (!mapping) {
        m_framing->showPanelList(std::nullopt, QStringLiteral("The picture shown has no sky coordinates."));
        return;
    }
    mosaicgeometry::MosaicLayout drawn = framingLayout();
    drawn.angleDeg = drawnAngleDeg();
    const bool rotated = CheckBox2->isChecked();
    const auto list = panellist::computePanelList(drawn, overlaygeometry::frameSides(m_window.cameraOptics(), rotated), rotated,
                                                  mosaicCentreOnPicture(), m_window.shown().CurrentImage.ScaleArcsecPerPixel,
                                                  *mapping);
    m_framing->showPanelList(list, QStringLiteral("The frames reach beyond the sky this picture can show."));
}

// The "placed" property is kept on the framing window itself, so it is put beside the host only
// the first time it is shown.
void FrameOverlay::FramingButtonClick()
{
    if (!m_framing->isVisible()) {
        // The first time beside the window, where it covers no picture;
        // afterwards where the user left it.
        if (!m_framing->property("placed").toBool()) {
            const QRect screenArea = m_window.hostWindow().screen() ? m_window.hostWindow().screen()->availableGeometry() : QRect();
            m_framing->move(framingwindowplace::besideWindow(m_window.hostWindow().frameGeometry(), m_framing->frameGeometry().size(),
                                                             screenArea));
            m_framing->setProperty("placed", true);
        }
        m_framing->show();
    }
    m_framing->raise();
    m_framing->activateWindow();
    showPanelList();
}


// CheckBox2 and Button5 can only be used while the frames are shown.
void FrameOverlay::CheckBox1Click()
{
    UpdateFovOverlay();
    const bool on = CheckBox1->isChecked();
    CheckBox2->setEnabled(on);
    Button5->setEnabled(on);
}

void FrameOverlay::CheckBox2Click()
{
    UpdateFovOverlay();
}

// Centres the frames in the visible picture area: held frames by anchoring there, the single frame
// by moving its box.
void FrameOverlay::Button5Click()
{
    if (anchoredLayout()) {
        // A mosaic's centre goes to the very middle of the picture area.
        anchorAtBox(QPointF(m_window.ScrollBox1Area()->width() / 2.0, m_window.ScrollBox1Area()->height() / 2.0));
        followPicture();
        showPanelList();
        return;
    }
    // A leftover anchor is dropped, so the single frame is placed by its box from here on.
    m_anchor.reset();
    const auto sides = overlaygeometry::frameSides(m_window.cameraOptics(), CheckBox2->isChecked());
    const auto size = overlaygeometry::frameSize(sides, m_window.shown().CurrentImage.ScaleArcsecPerPixel, m_window.Image1Control()->pictureSize(),
                                                 m_window.Image1Control()->size());
    // The margin is taken off, so it is the frame, not the larger box, that is centred.
    PaintBox1->move(overlaygeometry::centredFrame(m_window.ScrollBox1Area()->size(), size)
                    - QPoint(m_frameMargin.width(), m_frameMargin.height()));
    showPanelList();
}

// Does nothing while the frames are hidden; held frames move their anchor by the step, the single
// frame moves its box.
void FrameOverlay::moveFramesBy(QPoint step)
{
    if (!CheckBox1->isChecked())
        return;
    if (m_anchor) {
        // heldCentreInBox is not empty here, since m_anchor is set.
        anchorAtBox(*heldCentreInBox() + QPointF(step));
        followPicture();
    } else {
        PaintBox1->move(PaintBox1->pos() + step);
    }
    showPanelList();
}

// Refuses a sky position that does not fall on the picture shown, saying why on the framing
// window's note, and then changes nothing.
void FrameOverlay::moveFramesTo(const skyposition::SkyPoint &centre)
{
    const std::shared_ptr<const SkyMapping> mapping = m_window.shown().skyMapping();
    const std::optional<QPointF> onPicture = mapping ? mapping->skyToPixel(centre) : std::nullopt;
    const QSize picture = m_window.Image1Control()->pictureSize();
    if (!onPicture || !QRectF(QPointF(0, 0), QSizeF(picture)).contains(*onPicture)) {
        m_framing->listNote->setText(mapping ? QStringLiteral("That position is not on the picture shown.")
                                             : QStringLiteral("The picture shown has no sky coordinates."));
        return;
    }
    if (anchoredLayout()) {
        setAnchor(mosaicanchor::anchorAt(*onPicture, picture, m_window.Image1Control()->pictureSerial(), mapping.get()));
    } else {
        const QSize frame = PaintBox1->size() - 2 * m_frameMargin;
        PaintBox1->move(topLeftAbout(pictureToBox(*onPicture), frame)
                        - QPoint(m_frameMargin.width(), m_frameMargin.height()));
    }
    // Called for both modes, so the label, anchor and drawing follow the new place.
    UpdateFovOverlay();
}

// Turns a point in the frame box into a point in the picture control: box at (40, 30), point (5,
// 5) and picture at (10, 10) give (35, 25).
QPoint FrameOverlay::toImage1(QPoint inPaintBox) const
{
    return PaintBox1->pos() + inPaintBox - m_window.Image1Control()->pos();
}

// The single frame fills its whole box, so any press on it is on the frames.
bool FrameOverlay::pressOnFrames(QPoint pos) const
{
    if (!PaintBox1->hasMosaic())
        return true;
    // Within the mosaic's outline, its pen included: the rest of the box
    // is picture.
    mosaicgeometry::MosaicLayout drawn = framingLayout();
    drawn.angleDeg = drawnAngleDeg();
    const QSize frame = PaintBox1->size() - 2 * m_frameMargin;
    const QPointF centre = drawnFrameCentre() - QPointF(PaintBox1->pos());
    // The outline is taken 4 pixels larger in each direction, 2 on each side, so a press on the
    // pen counts.
    const QPolygonF edge = mosaicgeometry::outline(drawn, QSizeF(frame) + QSizeF(4, 4), centre);
    return edge.containsPoint(QPointF(pos), Qt::OddEvenFill);
}

// A press on the knob turns the frames, one off the mosaic outline goes to the picture, and any
// other press drags the frames.
void FrameOverlay::PaintBox1MouseDown(Qt::MouseButton button, QPoint pos)
{
    if (!CheckBox1->isChecked() || button != Qt::LeftButton)
        return;
    const QPointF inBox = QPointF(PaintBox1->pos() + pos);
    if (const std::optional<QPointF> knob = rotationHandle();
        knob && mosaicgeometry::hitsHandle(*knob, inBox, mosaicgeometry::HandleRadius + 2)) {
        m_frameDrag = FrameDrag::Knob;
        // The typed angle, not the drawn one, is kept, since turning changes the typed layout.
        m_angleAtPress = framingLayout().angleDeg;
        m_knobPress = inBox;
    } else if (!pressOnFrames(pos)) {
        m_frameDrag = FrameDrag::Picture;
        m_window.Image1MouseDown(button, toImage1(pos));
        return;
    } else {
        m_frameDrag = FrameDrag::Frames;
    }
    // The drag state is the host's, shared with picture drags, so the move and release handlers
    // see it.
    m_window.pointerDrag().FDragging = true;
    m_window.pointerDrag().FLastPos = pos;
}

// Moves are handled in this order: a picture drag, no drag (hover read-out and pointer shape),
// hidden frames, the knob, held frames, then the single frame.
void FrameOverlay::PaintBox1MouseMove(QPoint pos)
{
    if (m_frameDrag == FrameDrag::Picture && m_window.pointerDrag().FDragging) {
        m_window.Image1MouseMove(toImage1(pos));
        return;
    }
    if (!m_window.pointerDrag().FDragging) {
        pointerOverFrames(pos);
        return;
    }
    if (!CheckBox1->isChecked())
        return;
    if (m_frameDrag == FrameDrag::Knob) {
        mosaicgeometry::MosaicLayout layout = framingLayout();
        // The angle turned is measured about where the frames are drawn, from the press point to
        // the pointer, and added to the angle at the press.
        const double turned =
            mosaicgeometry::draggedAngleDeg(0, drawnFrameCentre(), m_knobPress, QPointF(PaintBox1->pos() + pos));
        // On a mirrored picture the sign is flipped, so the frames still turn the way the pointer
        // goes.
        layout.angleDeg = m_angleAtPress + (pictureMirrored() ? -turned : turned);
        m_framing->setLayout(layout);
        return;
    }
    if (m_anchor) {
        // The held centre moves with the pointer; the box follows it by
        // whole pixels, so the grabbed point stays under the pointer.
        anchorAtBox(m_frameCentre + QPointF(pos - m_window.pointerDrag().FLastPos));
        followPicture();
        return;
    }
    // An unheld frame only moves its box; nothing is laid out again until a later update.
    PaintBox1->move(viewgeometry::dragged(PaintBox1->pos(), pos, m_window.pointerDrag().FLastPos));
}

// Called only while no drag is under way.
void FrameOverlay::pointerOverFrames(QPoint pos)
{
    // The frames lie over the picture: the read-out goes on below them.
    const QPoint onPicture = toImage1(pos);
    if (m_window.Image1Control()->rect().contains(onPicture))
        m_window.Image1MouseMove(onPicture);
    else
        m_window.Image1MouseLeave();
    // The pointer's shape says what a press here would move.
    const QPointF inBox = QPointF(PaintBox1->pos() + pos);
    const std::optional<QPointF> knob = rotationHandle();
    if (knob && mosaicgeometry::hitsHandle(*knob, inBox, mosaicgeometry::HandleRadius + 2))
        PaintBox1->setCursor(Qt::PointingHandCursor);
    else if (pressOnFrames(pos))
        PaintBox1->setCursor(Qt::SizeAllCursor);
    else
        PaintBox1->setCursor(Qt::ArrowCursor);
}

// Ending a picture drag goes to the host and makes the next press a frame press by default; the
// panel list is refreshed once at the release rather than on every move.
void FrameOverlay::PaintBox1MouseUp()
{
    if (m_frameDrag == FrameDrag::Picture) {
        m_frameDrag = FrameDrag::Frames;
        m_window.Image1MouseUp();
        return;
    }
    if (CheckBox1->isChecked()) {
        m_window.pointerDrag().FDragging = false;
        showPanelList();
    }
}

// ---------------------------------------------------------------------------
// Framing plans

FramingPlan FrameOverlay::currentPlan() const
{
    // The target name is the object line's first line, trimmed and cut to 200 characters.
    FramingPlan plan;
    // The object line names the target; its first line is the name.
    plan.targetName = m_window.objectLine().section(QLatin1Char('\n'), 0, 0).trimmed().left(200);
    if (m_window.shown().origin())
        plan.source = *m_window.shown().origin();
    plan.request = m_window.shown().request();
    plan.hasSkyCoordinates = m_window.shown().CurrentImage.HasSkyCoordinates;
    // The sky centre is stored only when the picture has sky coordinates.
    if (plan.hasSkyCoordinates) {
        plan.centreRaDeg = m_window.shown().CurrentImage.CentreRaDeg;
        plan.centreDecDeg = m_window.shown().CurrentImage.CentreDecDeg;
    }
    plan.scaleArcsecPerPixel = m_window.shown().CurrentImage.ScaleArcsecPerPixel;
    plan.pixelWidth = m_window.Image1Control()->pictureSize().width();
    plan.pixelHeight = m_window.Image1Control()->pictureSize().height();
    plan.layout = framingLayout();
    plan.rotated = CheckBox2->isChecked();
    // The centre is stored in picture pixels, which is what planPictureProblem and applyFraming
    // check and use.
    plan.mosaicCentre = mosaicCentreOnPicture();
    plan.sensor = m_window.cameraOptics().train.sensor.left(200);
    plan.fovXArcmin = m_window.cameraOptics().FovXArcmin;
    plan.fovYArcmin = m_window.cameraOptics().FovYArcmin;
    plan.binning = m_window.cameraOptics().train.binning;
    plan.focalLengthMm = m_window.cameraOptics().train.focalLengthMm;
    plan.apertureMm = m_window.cameraOptics().train.apertureMm;
    // Panels come only with a sky mapping; they are computed at the drawn angle while plan.layout
    // keeps the typed one.
    if (const std::shared_ptr<const SkyMapping> mapping = m_window.shown().skyMapping()) {
        mosaicgeometry::MosaicLayout drawn = plan.layout;
        drawn.angleDeg = drawnAngleDeg();
        if (const auto list = panellist::computePanelList(drawn, overlaygeometry::frameSides(m_window.cameraOptics(), plan.rotated),
                                                          plan.rotated, plan.mosaicCentre, plan.scaleArcsecPerPixel,
                                                          *mapping))
            plan.panels = *list;
    }
    return plan;
}

// The frames are switched on and their size computed before they are placed; an empty picture
// stops after that, leaving the layout set but unplaced.
void FrameOverlay::applyFraming(const FramingPlan &plan)
{
    CheckBox2->setChecked(plan.rotated);
    CheckBox1->setChecked(true);
    m_framing->setLayout(plan.layout);
    UpdateFovOverlay();
    const QSize picture = m_window.Image1Control()->pictureSize();
    if (picture.isEmpty())
        return;
    if (anchoredLayout()) {
        // Held exactly where the plan has it on the picture.
        const std::shared_ptr<const SkyMapping> mapping = m_window.shown().skyMapping();
        // The anchor takes the plan's pixel centre directly, so the frames land on the same
        // picture spot whatever the zoom.
        setAnchor(mosaicanchor::anchorAt(plan.mosaicCentre, picture, m_window.Image1Control()->pictureSerial(), mapping.get()));
        UpdateFovOverlay();
        return;
    }
    // The single frame: its centre from the picture's pixels to where the
    // picture is shown now.
    const QPointF centre = pictureToBox(plan.mosaicCentre);
    const QSize frame = PaintBox1->size() - 2 * m_frameMargin;
    // lround rounds the top-left to the nearest pixel: centre (250.5, 100) with a 101 x 61 frame
    // gives (200, 70).
    const QPoint topLeft(int(std::lround(centre.x() - frame.width() / 2.0)),
                         int(std::lround(centre.y() - frame.height() / 2.0)));
    PaintBox1->move(topLeft - QPoint(m_frameMargin.width(), m_frameMargin.height()));
    UpdateFovOverlay();
}

namespace {
// The same .kfp filter is used for saving and for opening plans.
FileDialogOptions planDialog(const QString &title)
{
    return fileTypeDialog(title, QStringLiteral("kfp"), QStringLiteral("Framing Plans (*.kfp)"));
}
} // namespace

// Refuses pictures that cannot be asked for again, since opening a plan shows its picture again
// from its source and request.
void FrameOverlay::SaveFraming1Click()
{
    guarded([this] {
        if (!m_window.shown().origin() || m_window.shown().request().isEmpty()) {
            dialogs().message(QStringLiteral("The picture shown cannot be asked for again: a framing can be saved on "
                                             "a picture of the catalogue or of an online service."));
            return;
        }
        FramingPlan plan = currentPlan();
        // A plan on the user's own file carries its digest and solved cards, so opening can check
        // that the file is unchanged.
        if (plan.source == PictureSource::File) {
            const FrameOverlayHost::OwnFile file = m_window.ownFileForPlan();
            plan.fileDigest = file.digest;
            plan.solvedCards = file.solvedCards;
        }
        // With sky coordinates, an empty panel list means the frames reach off the sky the mapping
        // covers.
        if (plan.hasSkyCoordinates && plan.panels.rows.empty()) {
            dialogs().message(QStringLiteral("The frames reach beyond the sky this picture can show: move them onto "
                                             "the picture to save the framing."));
            return;
        }
        FileDialogOptions options = planDialog(QStringLiteral("Save Framing"));
        options.confirmOverwrite = true;
        const std::optional<QString> path = dialogs().saveFile(options);
        if (!path)
            return;
        framingplan::writePlan(*path, plan);
    });
}

namespace {
// Keeps what the picture sources would say while a plan's picture is asked
// for: the plan's failure is then told once, with all of it. Questions and
// file dialogs still go to the user.
class HeldMessages final : public Dialogs
{
public:
    // Installs itself as the dialogs while it lives and puts the previous ones back when
    // destroyed; copying is deleted because each copy would put them back again.
    HeldMessages()
        : m_previous(installDialogs(this))
    {
    }
    ~HeldMessages() override { installDialogs(m_previous); }
    HeldMessages(const HeldMessages &) = delete;
    HeldMessages &operator=(const HeldMessages &) = delete;

    // Messages and errors are collected here in order; all other dialogs are passed to the
    // previous ones.
    QStringList texts;

    void message(const QString &text) override { texts << text; }
    bool confirm(const QString &text) override { return m_previous->confirm(text); }
    bool confirmAction(const QString &text, const QString &action) override
    {
        return m_previous->confirmAction(text, action);
    }
    void error(const QString &text) override { texts << text; }
    std::optional<QString> openFile(const FileDialogOptions &options) override
    {
        return m_previous->openFile(options);
    }
    std::optional<QString> saveFile(const FileDialogOptions &options) override
    {
        return m_previous->saveFile(options);
    }
    std::optional<QString> browseFolder(const QString &caption, const QString &startFolder) override
    {
        return m_previous->browseFolder(caption, startFolder);
    }
    std::optional<double> inputNumber(const NumberInputOptions &options) override
    {
        return m_previous->inputNumber(options);
    }

private:
    Dialogs *m_previous;
};

// A reason ending a sentence: without its own closing full stop.
QString clause(QString text)
{
    // Trims, then removes every trailing full stop: "not there.." gives "not there".
    text = text.trimmed();
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}
} // namespace

// An empty result means the plan fits the picture shown.
QString FrameOverlay::planPictureProblem(const FramingPlan &plan) const
{
    const QSize picture = m_window.Image1Control()->pictureSize();
    // The plan's size in pixels must match the picture exactly.
    if (plan.pixelWidth != picture.width() || plan.pixelHeight != picture.height())
        return QStringLiteral("it was planned on a picture of %1 x %2 pixels, the picture shown is %3 x %4")
            .arg(plan.pixelWidth)
            .arg(plan.pixelHeight)
            .arg(picture.width())
            .arg(picture.height());
    // Frames may be dragged off the picture, but not further than a
    // picture's width or height beyond its edge.
    const QRectF reach(-picture.width(), -picture.height(), 3.0 * picture.width(), 3.0 * picture.height());
    // The reach spans a picture's size beyond each edge: for 1000 x 800 pixels, x from -1000 to
    // 2000 and y from -800 to 1600.
    if (!reach.contains(plan.mosaicCentre))
        return QStringLiteral("its frames lie far outside the picture (centre at %1, %2 pixels)")
            .arg(plan.mosaicCentre.x(), 0, 'f', 0)
            .arg(plan.mosaicCentre.y(), 0, 'f', 0);
    return QString();
}

void FrameOverlay::OpenFraming1Click()
{
    guarded([this] {
        const std::optional<QString> path = dialogs().openFile(planDialog(QStringLiteral("Open Framing")));
        if (path)
            openFramingFile(*path);
    });
}

// Refusals are told in one message, and a picture shown for the plan is put back when the plan
// cannot be applied.
void FrameOverlay::openFramingFile(const QString &path)
{
    guarded([this, &path] {
        // Read and checked whole before anything changes.
        const FramingPlan plan = framingplan::readPlan(path, settings());
        const QString name = QFileInfo(path).fileName();
        const auto refuse = [&name](const QString &reason) {
            dialogs().message(QStringLiteral("The framing plan \"%1\" was not opened: %2.").arg(name, clause(reason)));
        };
        const auto planPictureShown = [this, &plan] {
            return m_window.shown().origin() == plan.source && m_window.shown().request() == plan.request;
        };
        // The user's own file only when it is still the very file the plan
        // was made on; it is read again with the sky the plan gives it.
        const bool ownFile = plan.source == PictureSource::File;
        if (ownFile) {
            if (!QFileInfo(plan.request).isFile()) {
                refuse(QStringLiteral("its picture file %1 is not there").arg(plan.request));
                return;
            }
            // The file's SHA-256 digest must equal the one saved with the plan.
            if (fileSha256(plan.request) != plan.fileDigest) {
                refuse(QStringLiteral("its picture file %1 has changed since the plan was saved").arg(plan.request));
                return;
            }
        }
        // The plan's picture is shown again whenever it is the user's own file, or when a
        // different picture is shown now.
        if (ownFile || !planPictureShown()) {
            // A catalogue picture that is not there, or not its entry's, is
            // refused by the Images page before anything changes.
            const std::function<void()> putBack = m_window.holdShown();
            QStringList said;
            {
                // The messages are held only inside this block, so the refusal below reaches the
                // user.
                HeldMessages held;
                m_window.framingPictureWanted(plan);
                said = held.texts;
            }
            QString problem;
            // When the plan's picture is not shown after the request, the held messages, joined
            // with "; ", give the reason.
            if (!planPictureShown())
                problem = said.isEmpty() ? QStringLiteral("its picture could not be shown") : said.join(QLatin1String("; "));
            else
                problem = planPictureProblem(plan);
            if (!problem.isEmpty()) {
                putBack();
                refuse(problem);
                return;
            }
        } else if (const QString problem = planPictureProblem(plan); !problem.isEmpty()) {
            refuse(problem);
            return;
        }
        applyFraming(plan);
        emit planOpened(QFileInfo(path).absoluteFilePath());
        // The frames are the main window's camera; say so when the plan's
        // was another.
        if (std::abs(plan.fovXArcmin - m_window.cameraOptics().FovXArcmin) > 0.001
            || std::abs(plan.fovYArcmin - m_window.cameraOptics().FovYArcmin) > 0.001)
            dialogs().message(QStringLiteral("The framing was planned with %1 at %2 mm (a field of %3); the frames "
                                             "show the camera chosen in the main window.")
                                  .arg(plan.sensor.isEmpty() ? QStringLiteral("another camera") : plan.sensor)
                                  .arg(QString::number(plan.focalLengthMm, 'f', 0))
                                  .arg(overlaygeometry::frameSizeText({plan.fovXArcmin, plan.fovYArcmin})));
    });
}

// Does nothing when no picture is shown or the save dialog is cancelled.
void FrameOverlay::SaveFramedPicture1Click()
{
    guarded([this] {
        if (m_window.Image1Control()->picture().isNull())
            return;
        FileDialogOptions options = fileTypeDialog(QStringLiteral("Save Framed Picture"), QStringLiteral("png"),
                                                   QStringLiteral("PNG Pictures (*.png)"));
        options.confirmOverwrite = true;
        const std::optional<QString> path = dialogs().saveFile(options);
        if (!path)
            return;
        FramingPlan plan = currentPlan();
        // The frames as drawn: turned with the picture's north.
        plan.layout.angleDeg = drawnAngleDeg();
        const std::vector<mosaicgeometry::Panel> panels =
            CheckBox1->isChecked() ? framedpicture::planPanels(plan) : std::vector<mosaicgeometry::Panel>();
        // The typed layout is put back before the captions are made from the plan.
        plan.layout = framingLayout();
        const QImage framed = framedpicture::framedPicture(m_window.Image1Control()->picture(), panels, framedpicture::captionLines(plan));
        // The PNG bytes are written to the chosen path through writeFileAtomically.
        writeFileAtomically(*path, framedpicture::framedPicturePng(framed));
    });
}
