// The image window's camera frame: the single frame or the turned frames of a
// mosaic drawn over the picture, dragged and turned with the mouse, and the
// framing plans saved, opened and drawn into a picture.
#include "imagewindow.h"

#include "dialogs.h"
#include "framedpicture.h"
#include "framingwindow.h"
#include "guarded.h"
#include "overlaygeometry.h"
#include "panellist.h"
#include "savefile.h"
#include "settings.h"
#include "skyprojection.h"
#include "viewgeometry.h"

#include <QAction>
#include <QFileInfo>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <utility>

// ---------------------------------------------------------------------------
// Camera frame

void TForm2::UpdateFovOverlay()
{
    setStatus(1, overlaygeometry::scalePanelText(CurrentImage.ScaleArcsecPerPixel));
    const auto sides = overlaygeometry::frameSides(CameraOptics, ui.CheckBox2->isChecked());
    const mosaicgeometry::MosaicLayout layout = framingLayout();
    // More than one panel (across × down above 1, say 2 × 3 = 6) shows the whole mosaic's size; a
    // single panel shows the one frame's sides.
    ui.Label16->setText(layout.across * layout.down > 1 ? mosaicgeometry::mosaicSizeText(layout, sides)
                                                        : overlaygeometry::frameSizeText(sides));
    // With CheckBox1 off the box is switched off and not laid out, yet showPanelList still runs,
    // so the framing window's list follows on both paths.
    if (!ui.CheckBox1->isChecked()) {
        PaintBox1->setOn(false);
        showPanelList();
        return;
    }
    PaintBox1->setOn(true);
    // Without a scale or pixels the frame has no size and nothing is drawn.
    const auto size = overlaygeometry::frameSize(sides, CurrentImage.ScaleArcsecPerPixel, Image1->pictureSize(),
                                                 Image1->size());
    // A missing size becomes an empty one, which sends layOutFrames to its single-frame branch: no
    // margin, no mosaic, a box of zero size at the frame's top-left.
    layOutFrames(size.value_or(QSize(0, 0)));
    PaintBox1->update();
    showPanelList();
}

mosaicgeometry::MosaicLayout TForm2::framingLayout() const
{
    return m_framing->layout();
}

QPoint TForm2::frameTopLeft() const
{
    // When a mosaic is drawn, PaintBox1 is larger than the frame by m_frameMargin on each side, so
    // the frame's own top-left lies that far inside the box.
    return PaintBox1->pos() + QPoint(m_frameMargin.width(), m_frameMargin.height());
}

QPointF TForm2::mosaicCentreOnPicture() const
{
    // The frame's own size, without the room kept around it for turned panels and the knob.
    const QSize frame = PaintBox1->size() - 2 * m_frameMargin;
    // The centre, first in Image1's coordinates, is then scaled from Image1's shown size to the
    // picture's pixels: a centre at x = 300 in a 600-wide Image1 over a 2400-pixel picture becomes
    // 300 × 2400 / 600 = 1200.
    const QPointF inView = mosaicgeometry::frameCentre(frameTopLeft(), frame) - QPointF(Image1->pos());
    const QSize picture = Image1->pictureSize();
    // A zero-sized Image1 gives the origin rather than a division by zero.
    if (Image1->width() <= 0 || Image1->height() <= 0)
        return {};
    return QPointF(inView.x() * picture.width() / Image1->width(), inView.y() * picture.height() / Image1->height());
}

double TForm2::drawnAngleDeg() const
{
    // The angle is the camera's from north. A picture whose north is not
    // up (a FITS picture's own mapping) turns the frames with its north; a
    // survey picture is north-up at its centre, and the panel list takes the
    // leaning of north elsewhere into each panel's angle.
    // On a mirrored picture east is clockwise of north and the angle
    // turns the frames clockwise.
    double angle = framingLayout().angleDeg;
    if (const std::shared_ptr<const SkyMapping> mapping = skyMapping()) {
        const QSize picture = Image1->pictureSize();
        const QPointF middle(picture.width() / 2.0, picture.height() / 2.0);
        if (eastIsClockwise(*mapping, middle).value_or(false))
            angle = -angle;
        // Without a north angle at the centre, the frames keep the plan's angle, or its mirror.
        if (const auto north = mapping->northAngleDeg(middle))
            angle += *north;
    }
    // fmod keeps the sign, so the result is brought into 0 to under 360: −30 gives 330, and 370
    // gives 10.
    angle = std::fmod(angle, 360);
    return angle < 0 ? angle + 360 : angle;
}

void TForm2::layOutFrames(QSize frame)
{
    const QPoint topLeft = frameTopLeft();
    mosaicgeometry::MosaicLayout drawn = framingLayout();
    drawn.angleDeg = drawnAngleDeg();
    // Single means one panel with no turn as drawn, after north and mirroring, not merely as
    // planned.
    const bool single = drawn.angleDeg == 0 && drawn.across == 1 && drawn.down == 1;
    if ((single && !m_framing->isVisible()) || frame.isEmpty()) {
        // The single unturned frame: the box is the frame's rectangle and
        // keeps its top-left, as it always did. With the framing window
        // open it is drawn as a mosaic of one, with its knob.
        m_frameMargin = QSize(0, 0);
        PaintBox1->clearMosaic();
        PaintBox1->setGeometry(QRect(topLeft, frame));
        return;
    }
    // The outline and the knob are computed about the frame's own centre, with each panel the size
    // of `frame`.
    const QSizeF panel(frame);
    const QPointF centre(frame.width() / 2.0, frame.height() / 2.0);
    const QPolygonF edge = mosaicgeometry::outline(drawn, panel, centre);
    const QPointF handle = mosaicgeometry::handlePosition(drawn, panel, centre);
    // Room on every side for the turned frames, the knob and the pen.
    double reachX = 0;
    double reachY = 0;
    for (const QPointF &corner : edge) {
        reachX = std::max(reachX, std::abs(corner.x() - centre.x()));
        reachY = std::max(reachY, std::abs(corner.y() - centre.y()));
    }
    reachX = std::max(reachX, std::abs(handle.x() - centre.x()) + mosaicgeometry::HandleRadius);
    reachY = std::max(reachY, std::abs(handle.y() - centre.y()) + mosaicgeometry::HandleRadius);
    // The margin is how far the reach passes half the frame, rounded up, plus 2 pixels, and never
    // below 0. A 100-wide frame reaching 70 gets ceil(70 − 50) + 2 = 22; one reaching 40 gets 0.
    const int marginX = std::max(0, int(std::ceil(reachX - frame.width() / 2.0)) + 2);
    const int marginY = std::max(0, int(std::ceil(reachY - frame.height() / 2.0)) + 2);
    m_frameMargin = QSize(marginX, marginY);
    const QPointF offset(marginX, marginY);
    // topLeft was taken with the old margin, and the box is now placed at topLeft less the new
    // margin. frameTopLeft therefore stays put and the frame does not jump when the margin
    // changes.
    PaintBox1->setGeometry(QRect(topLeft - QPoint(marginX, marginY), frame + 2 * m_frameMargin));
    // Panels and knob are shifted by the margin into the box's coordinates; the last point is the
    // midpoint of the outline's first edge.
    PaintBox1->setMosaic(mosaicgeometry::panels(drawn, panel, centre + offset), handle + offset,
                         (edge[0] + edge[1]) / 2 + offset);
}

bool TForm2::pictureMirrored() const
{
    // Mirrored only when a sky mapping says east lies clockwise of north at the picture's centre;
    // an unknown answer counts as not mirrored.
    const std::shared_ptr<const SkyMapping> mapping = skyMapping();
    const QSize picture = Image1->pictureSize();
    return mapping && eastIsClockwise(*mapping, QPointF(picture.width() / 2.0, picture.height() / 2.0)).value_or(false);
}

std::optional<QPointF> TForm2::rotationHandle() const
{
    // The knob exists only while the frames are on and drawn as a mosaic; its place is recomputed
    // from the current layout, in the same coordinates as frameTopLeft.
    if (!ui.CheckBox1->isChecked() || !PaintBox1->hasMosaic())
        return std::nullopt;
    mosaicgeometry::MosaicLayout drawn = framingLayout();
    drawn.angleDeg = drawnAngleDeg();
    const QSize frame = PaintBox1->size() - 2 * m_frameMargin;
    return mosaicgeometry::handlePosition(drawn, QSizeF(frame),
                                          mosaicgeometry::frameCentre(frameTopLeft(), frame));
}

void TForm2::showPanelList()
{
    // Nothing is computed while the framing window is hidden; FramingButtonClick calls this again
    // once it is shown.
    if (!m_framing->isVisible())
        return;
    const std::shared_ptr<const SkyMapping> mapping = skyMapping();
    if (!mapping) {
        m_framing->showPanelList(std::nullopt, QStringLiteral("The picture shown has no sky coordinates."));
        return;
    }
    mosaicgeometry::MosaicLayout drawn = framingLayout();
    drawn.angleDeg = drawnAngleDeg();
    const bool rotated = ui.CheckBox2->isChecked();
    // The list uses the angle as drawn and the mosaic centre in picture pixels; the message given
    // goes with the list for the framing window to show.
    const auto list = panellist::computePanelList(drawn, overlaygeometry::frameSides(CameraOptics, rotated), rotated,
                                                  mosaicCentreOnPicture(), CurrentImage.ScaleArcsecPerPixel,
                                                  *mapping);
    m_framing->showPanelList(list, QStringLiteral("The frames reach beyond the sky this picture can show."));
}

void TForm2::FramingButtonClick()
{
    if (!m_framing->isVisible()) {
        // The first time: beside the window where the screen has room,
        // else over the picture area's top-right corner.
        if (!m_framing->property("placed").toBool()) {
            // Without a screen the area is empty and nothing fits, so the window goes over the
            // picture area instead.
            const QRect screenArea = screen() ? screen()->availableGeometry() : QRect();
            const QPoint beside = frameGeometry().topRight() + QPoint(1, 0);
            // Beside the window only when the whole framing window fits within the available
            // screen area.
            if (screenArea.contains(QRect(beside, m_framing->size())))
                m_framing->move(beside);
            else
                m_framing->move(ui.ScrollBox1->mapToGlobal(
                    QPoint(ui.ScrollBox1->width() - m_framing->width() - 8, 8)));
            // The property is set once, so later openings leave the framing window wherever it
            // was.
            m_framing->setProperty("placed", true);
        }
        m_framing->show();
    }
    // Raised and activated on every click, even when already visible.
    m_framing->raise();
    m_framing->activateWindow();
    showPanelList();
}

void TForm2::TrueSky1Click()
{
    // The menu item's check state is stored as "1" or "0", inside guarded like the other handlers
    // here.
    guarded([this] {
        changeSetting(&Settings::trueSkyPositions,
                      TrueSky1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

void TForm2::CheckBox1Click()
{
    // The overlay is updated first; CheckBox2 and Button5 are usable only while the frames are
    // shown.
    UpdateFovOverlay();
    const bool on = ui.CheckBox1->isChecked();
    ui.CheckBox2->setEnabled(on);
    ui.Button5->setEnabled(on);
}

void TForm2::CheckBox2Click()
{
    UpdateFovOverlay();
}

void TForm2::Button5Click()
{
    const auto sides = overlaygeometry::frameSides(CameraOptics, ui.CheckBox2->isChecked());
    const auto size = overlaygeometry::frameSize(sides, CurrentImage.ScaleArcsecPerPixel, Image1->pictureSize(),
                                                 Image1->size());
    // Centres the frame in the scroll box, less the margin, so that the frame itself is centred
    // rather than the larger box.
    PaintBox1->move(overlaygeometry::centredFrame(ui.ScrollBox1->size(), size)
                    - QPoint(m_frameMargin.width(), m_frameMargin.height()));
    showPanelList();
}

QPoint TForm2::toImage1(QPoint inPaintBox) const
{
    // A point in PaintBox1 goes to Image1's coordinates through both widgets' positions in their
    // parent.
    return PaintBox1->pos() + inPaintBox - Image1->pos();
}

bool TForm2::pressOnFrames(QPoint pos) const
{
    // A plain single frame fills its box, so any press on the box is on the frames.
    if (!PaintBox1->hasMosaic())
        return true;
    // Within the mosaic's outline, its pen included: the rest of the box
    // is picture.
    mosaicgeometry::MosaicLayout drawn = framingLayout();
    drawn.angleDeg = drawnAngleDeg();
    const QSize frame = PaintBox1->size() - 2 * m_frameMargin;
    const QPointF centre(PaintBox1->width() / 2.0, PaintBox1->height() / 2.0);
    // The outline is widened by 4 pixels to take in the pen, and centred on the box, since the
    // margin is equal on both sides.
    const QPolygonF edge = mosaicgeometry::outline(drawn, QSizeF(frame) + QSizeF(4, 4), centre);
    return edge.containsPoint(QPointF(pos), Qt::OddEvenFill);
}

void TForm2::PaintBox1MouseDown(Qt::MouseButton button, QPoint pos)
{
    if (!ui.CheckBox1->isChecked() || button != Qt::LeftButton)
        return;
    const QPointF inBox = QPointF(PaintBox1->pos() + pos);
    // The knob is tested first, with 2 extra pixels of radius, so a press on it turns the frames
    // rather than moving them.
    if (const std::optional<QPointF> knob = rotationHandle();
        knob && mosaicgeometry::hitsHandle(*knob, inBox, mosaicgeometry::HandleRadius + 2)) {
        m_frameDrag = FrameDrag::Knob;
        // The angle kept at the press is the plan's, not the drawn one, because dragging changes
        // the layout the framing window holds.
        m_angleAtPress = framingLayout().angleDeg;
        m_knobPress = inBox;
    } else if (!pressOnFrames(pos)) {
        // A press inside the box but outside the outline goes to the picture as if made on Image1,
        // and returns before FDragging and FLastPos are set here.
        m_frameDrag = FrameDrag::Picture;
        Image1MouseDown(button, toImage1(pos));
        return;
    } else {
        m_frameDrag = FrameDrag::Frames;
    }
    FDragging = true;
    FLastPos = pos;
}

void TForm2::PaintBox1MouseMove(QPoint pos)
{
    // A picture drag started in the box keeps being passed to Image1 for as long as FDragging
    // holds.
    if (m_frameDrag == FrameDrag::Picture && FDragging) {
        Image1MouseMove(toImage1(pos));
        return;
    }
    if (!FDragging || !ui.CheckBox1->isChecked())
        return;
    if (m_frameDrag == FrameDrag::Knob) {
        const QSize frame = PaintBox1->size() - 2 * m_frameMargin;
        const QPointF centre = mosaicgeometry::frameCentre(frameTopLeft(), frame);
        mosaicgeometry::MosaicLayout layout = framingLayout();
        // The turn is measured from the press point about the frame's centre, both in the parent's
        // coordinates. On a mirrored picture it is reversed, matching the reversal in
        // drawnAngleDeg.
        const double turned = mosaicgeometry::draggedAngleDeg(0, centre, m_knobPress, QPointF(PaintBox1->pos() + pos));
        layout.angleDeg = m_angleAtPress + (pictureMirrored() ? -turned : turned);
        m_framing->setLayout(layout);
        return;
    }
    // FLastPos stays at the press point because the box moves with the pointer, so positions
    // within the box are measured against the same point.
    PaintBox1->move(viewgeometry::dragged(PaintBox1->pos(), pos, FLastPos));
}

void TForm2::PaintBox1MouseUp()
{
    // A picture drag ends in Image1, and the kind goes back to Frames for the next press.
    if (m_frameDrag == FrameDrag::Picture) {
        m_frameDrag = FrameDrag::Frames;
        Image1MouseUp();
        return;
    }
    // With the frames on, the drag ends and the panel list catches up with where the frames were
    // left.
    if (ui.CheckBox1->isChecked()) {
        FDragging = false;
        showPanelList();
    }
}

// ---------------------------------------------------------------------------
// Picture catalogue

QVector<imgdata> TForm2::takeStartupCatalogue()
{
    // The catalogue read at start-up is handed over once; a second call gets an empty vector.
    return std::exchange(m_startupCatalogue, {});
}

// ---------------------------------------------------------------------------
// Framing plans

FramingPlan TForm2::currentPlan() const
{
    FramingPlan plan;
    // The object line names the target; its first line is the name.
    plan.targetName = ui.Label4->text().section(QLatin1Char('\n'), 0, 0).trimmed().left(200);
    // Origin and request are what let the plan's picture be asked for again; without an origin,
    // the plan's own default source stays.
    if (m_pictureOrigin)
        plan.source = *m_pictureOrigin;
    plan.request = m_pictureRequest;
    plan.hasSkyCoordinates = CurrentImage.HasSkyCoordinates;
    // The centre is set only with sky coordinates; otherwise the plan's defaults stay.
    if (plan.hasSkyCoordinates) {
        plan.centreRaDeg = CurrentImage.CentreRaDeg;
        plan.centreDecDeg = CurrentImage.CentreDecDeg;
    }
    plan.scaleArcsecPerPixel = CurrentImage.ScaleArcsecPerPixel;
    plan.pixelWidth = Image1->pictureSize().width();
    plan.pixelHeight = Image1->pictureSize().height();
    plan.layout = framingLayout();
    plan.rotated = ui.CheckBox2->isChecked();
    plan.mosaicCentre = mosaicCentreOnPicture();
    plan.sensor = CameraOptics.train.sensor.left(200);
    plan.fovXArcmin = CameraOptics.FovXArcmin;
    plan.fovYArcmin = CameraOptics.FovYArcmin;
    plan.binning = CameraOptics.train.binning;
    plan.focalLengthMm = CameraOptics.train.focalLengthMm;
    plan.apertureMm = CameraOptics.train.apertureMm;
    // Panels come only with a sky mapping. When computePanelList gives none, plan.panels stays
    // empty, which SaveFraming1Click refuses for a plan with sky coordinates.
    if (const std::shared_ptr<const SkyMapping> mapping = skyMapping()) {
        mosaicgeometry::MosaicLayout drawn = plan.layout;
        drawn.angleDeg = drawnAngleDeg();
        if (const auto list = panellist::computePanelList(drawn, overlaygeometry::frameSides(CameraOptics, plan.rotated),
                                                          plan.rotated, plan.mosaicCentre, plan.scaleArcsecPerPixel,
                                                          *mapping))
            plan.panels = *list;
    }
    return plan;
}

void TForm2::applyFraming(const FramingPlan &plan)
{
    ui.CheckBox2->setChecked(plan.rotated);
    // Turning the frames on and setting the layout before UpdateFovOverlay gives the box its new
    // size and margin, which the placing below needs.
    ui.CheckBox1->setChecked(true);
    m_framing->setLayout(plan.layout);
    UpdateFovOverlay();
    // The mosaic's centre from the picture's pixels to where the picture
    // is shown now.
    const QSize picture = Image1->pictureSize();
    // With no picture the frames keep the place the update gave them.
    if (picture.isEmpty())
        return;
    // Picture pixels to Image1's shown scale: a centre at 1200 on a 2400-pixel picture shown 600
    // wide at x = 10 gives 10 + 300 = 310.
    const QPointF centre(Image1->x() + plan.mosaicCentre.x() * Image1->width() / picture.width(),
                         Image1->y() + plan.mosaicCentre.y() * Image1->height() / picture.height());
    const QSize frame = PaintBox1->size() - 2 * m_frameMargin;
    const QPoint topLeft(int(std::lround(centre.x() - frame.width() / 2.0)),
                         int(std::lround(centre.y() - frame.height() / 2.0)));
    // The box is moved back by its margin so that the frame's centre lands on the mosaic's centre.
    PaintBox1->move(topLeft - QPoint(m_frameMargin.width(), m_frameMargin.height()));
    // Run again so the frames are laid out at their new place and the panel list takes the new
    // centre.
    UpdateFovOverlay();
}

namespace {
// The dialog options for .kfp framing plans, shared by saving and opening.
FileDialogOptions planDialog(const QString &title)
{
    return fileTypeDialog(title, QStringLiteral("kfp"), QStringLiteral("Framing Plans (*.kfp)"));
}
} // namespace

void TForm2::SaveFraming1Click()
{
    guarded([this] {
        // Without both an origin and a request, the saved plan could not fetch its picture again.
        if (!m_pictureOrigin || m_pictureRequest.isEmpty()) {
            dialogs().message(QStringLiteral("The picture shown cannot be asked for again: a framing can be saved on "
                                             "a picture of the catalogue or of an online service."));
            return;
        }
        const FramingPlan plan = currentPlan();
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
        // Written only once the dialog returns a path; a cancelled dialog writes nothing.
        framingplan::writePlan(*path, plan);
    });
}

void TForm2::OpenFraming1Click()
{
    guarded([this] {
        const std::optional<QString> path = dialogs().openFile(planDialog(QStringLiteral("Open Framing")));
        if (path)
            openFramingFile(*path);
    });
}

void TForm2::openFramingFile(const QString &path)
{
    // `path` is captured by reference, which holds because the lambda runs within this call.
    guarded([this, &path] {
        // Read and checked whole before anything changes.
        const FramingPlan plan = framingplan::readPlan(path, settings());
        // The plan's picture is asked for only when another picture is shown; the second test then
        // checks whether the picture now shown is the plan's before anything is applied.
        if (!(m_pictureOrigin == plan.source && m_pictureRequest == plan.request))
            emit framingPictureWanted(plan);
        if (!(m_pictureOrigin == plan.source && m_pictureRequest == plan.request)) {
            dialogs().message(QStringLiteral("The picture of the framing could not be shown; the framing was not "
                                             "opened."));
            return;
        }
        applyFraming(plan);
        // The frames are the main window's camera; say so when the plan's
        // was another.
        if (std::abs(plan.fovXArcmin - CameraOptics.FovXArcmin) > 0.001
            || std::abs(plan.fovYArcmin - CameraOptics.FovYArcmin) > 0.001)
            dialogs().message(QStringLiteral("The framing was planned with %1 at %2 mm (a field of %3); the frames "
                                             "show the camera chosen in the main window.")
                                  .arg(plan.sensor.isEmpty() ? QStringLiteral("another camera") : plan.sensor)
                                  .arg(QString::number(plan.focalLengthMm, 'f', 0))
                                  .arg(overlaygeometry::frameSizeText({plan.fovXArcmin, plan.fovYArcmin})));
    });
}

void TForm2::SaveFramedPicture1Click()
{
    guarded([this] {
        // With no picture there is nothing to save, and no dialog is shown.
        if (Image1->picture().isNull())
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
        // With the frames off, the picture is saved without panels, with only the caption from the
        // plan.
        const std::vector<mosaicgeometry::Panel> panels =
            ui.CheckBox1->isChecked() ? framedpicture::planPanels(plan) : std::vector<mosaicgeometry::Panel>();
        // The plan's own angle is put back before the caption lines are made from the plan.
        plan.layout = framingLayout();
        const QImage framed = framedpicture::framedPicture(Image1->picture(), panels, framedpicture::captionLines(plan));
        writeFileAtomically(*path, framedpicture::framedPicturePng(framed));
    });
}
