#pragma once

#include "cameraoptics.h"
#include "displayedpicture.h"
#include "framingplan.h"
#include "mosaicanchor.h"
#include "mosaicgeometry.h"
#include "skyposition.h"

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QSize>

#include <functional>
#include <optional>

class FrameBox;
class FramingWindow;
class ImageBox;
class PictureControl;
class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

// A press that drags, on the picture or on the frames over it: whether one
// is going on and where the pointer was last.
struct PointerDrag
{
    bool FDragging = false;
    QPoint FLastPos;
};

// What the frame overlay draws over and asks of the window holding it.
class FrameOverlayHost
{
public:
    // The window itself (its screen and place), the picture area
    // (ScrollBox1) and the picture control in it (Image1).
    virtual QWidget &hostWindow() = 0;
    virtual ImageBox *ScrollBox1Area() const = 0;
    virtual PictureControl *Image1Control() const = 0;
    virtual DisplayedPicture &shown() = 0;
    virtual const DisplayedPicture &shown() const = 0;
    virtual const CameraOpticsData &cameraOptics() const = 0;
    virtual PointerDrag &pointerDrag() = 0;
    virtual QString dataFolder() const = 0;
    // The object line of the info panel (a plan's target name).
    virtual QString objectLine() const = 0;
    virtual void setStatus(int index, const QString &text) = 0;
    // A press, move and release off the frames go to the picture below.
    virtual void Image1MouseDown(Qt::MouseButton button, QPoint pos) = 0;
    virtual void Image1MouseMove(QPoint pos) = 0;
    virtual void Image1MouseUp() = 0;
    virtual void Image1MouseLeave() = 0;
    // "Open Framing...": the plan's picture asked of the pages; and a way
    // back to what is shown now, should it not come.
    virtual void framingPictureWanted(const FramingPlan &plan) = 0;
    virtual std::function<void()> holdShown() = 0;
    // The user's own file shown, as a plan names it: its SHA-256 and the
    // sky coordinates a plate solve gave it (empty: none). Raises
    // KorvaneError when the file is no longer the one shown.
    struct OwnFile
    {
        QByteArray digest;
        QByteArray solvedCards;
    };
    virtual OwnFile ownFileForPlan() const = 0;

protected:
    ~FrameOverlayHost() = default;
};

// The image window's camera frame: the single frame or the turned frames of a
// mosaic drawn over the picture (PaintBox1), the frame controls ("Camera
// FOV", "Rotate Camera", "Center FOV", "Framing...", the frame's size), the
// knob, dragging and turning with the mouse, the framing plans saved, opened
// and drawn into a picture, and the "Framing" window's link to all of it.
// Made with the window's controls; the picture below it, its view and the
// status bar are the window's.
class FrameOverlay : public QObject
{
    Q_OBJECT

public:
    // The frame controls of the window's form, by their designer names.
    struct Controls
    {
        QCheckBox *CheckBox1 = nullptr;   // "Camera FOV"
        QCheckBox *CheckBox2 = nullptr;   // "Rotate Camera"
        QPushButton *Button5 = nullptr;   // "Center FOV"
        QPushButton *FramingButton = nullptr;
        QLabel *Label16 = nullptr;        // the frame's (or mosaic's) size
        FrameBox *PaintBox1 = nullptr;    // the frames over the picture
    };
    FrameOverlay(FrameOverlayHost &window, const Controls &controls);

    QCheckBox *const CheckBox1;
    QCheckBox *const CheckBox2;
    QPushButton *const Button5;
    QPushButton *const FramingButton;
    QLabel *const Label16;
    FrameBox *const PaintBox1;

    // Draws the frames again for the optics, scale and view of now.
    void UpdateFovOverlay();

    // Event handlers; each shows its own error and leaves the window running.
    void CheckBox1Click();
    void CheckBox2Click();
    void Button5Click();
    void FramingButtonClick(); // "Framing...": the angle, mosaic and panel list window
    void PaintBox1MouseDown(Qt::MouseButton button, QPoint pos);
    void PaintBox1MouseMove(QPoint pos);
    void PaintBox1MouseUp();
    void SaveFraming1Click();
    void OpenFraming1Click();
    // Opens the framing plan in `path` as "Open Framing..." does once the
    // file is chosen (also `korvane PLAN.kfp`).
    void openFramingFile(const QString &path);
    void SaveFramedPicture1Click();

    // Framing: the camera angle and mosaic set in the "Framing" window,
    // where the mosaic's centre lies on the picture (picture pixels), and
    // where the rotation knob is drawn (ScrollBox1's coordinates; none at
    // the single unturned frame, which looks as it always did).
    FramingWindow *framingWindow() const { return m_framing; }
    mosaicgeometry::MosaicLayout framingLayout() const;
    QPointF mosaicCentreOnPicture() const;
    std::optional<QPointF> rotationHandle() const;
    // The plan of what is shown, as "Save Framing..." writes it.
    FramingPlan currentPlan() const;
    // Puts the framing of a plan over the picture shown.
    void applyFraming(const FramingPlan &plan);
    // The camera angle set from elsewhere ("Use Picture's Angle").
    void setCameraAngle(double angleDeg);

    // The frames moved from the keyboard: by screen pixels (the arrow keys
    // on the picture), or to a typed sky position (the framing window).
    void moveFramesBy(QPoint step);
    void moveFramesTo(const skyposition::SkyPoint &centre);

    // The picture moves under the frames (dragged, centred): frames held on
    // the picture stay where they are on the screen. heldCentreInBox before
    // the move, keepFramesOnScreen after it.
    std::optional<QPointF> heldCentreInBox() const;
    void keepFramesOnScreen(const std::optional<QPointF> &heldBefore);
    // The wheel's zoom: held frames stay on their sky; the single frame
    // keeps its centre on the screen (`singleTopLeft`).
    void zoomed(QPoint singleTopLeft);
    // The window is closed: the framing window goes with it.
    void windowClosed();

    // Where the frames are, as "Open Framing..." puts them back when the
    // plan's picture does not come.
    struct Placement
    {
        QRect frameBox;
        QSize frameMargin;
        std::optional<mosaicanchor::MosaicAnchor> anchor;
        QPointF frameCentre;
        QPoint laidOutBoxAt;
    };
    Placement placement() const;
    // `pictureSerial`: the picture the placement was on, now shown again as
    // `nowSerial` (what was held on it stays on it).
    void restorePlacement(const Placement &placement, quint64 pictureSerial, quint64 nowSerial);

signals:
    // The framing plan of `path` (absolute) is shown now.
    void planOpened(const QString &path);

private:
    void wireEvents();
    QPoint frameTopLeft() const;
    QPointF angleReference() const;
    double drawnAngleDeg() const;
    bool pictureMirrored() const;
    void layOutFrames(QSize frame);
    // Whether the frames are held on the picture (a mosaic or a typed
    // angle) rather than placed on the screen as the single upright frame.
    bool anchoredLayout() const;
    void settleAnchor(QSize frame);
    std::optional<QPointF> movedBoxCentre() const;
    void anchorAtBox(QPointF inBox);
    void setAnchor(const mosaicanchor::MosaicAnchor &anchor);
    QPointF anchoredCentreInBox() const;
    QPointF pictureToBox(QPointF onPicture) const;
    QPointF boxToPicture(QPointF inBox) const;
    // Draws the held frames again where the picture now is.
    void followPicture();
    void showPanelList();
    bool pressOnFrames(QPoint pos) const;
    void pointerOverFrames(QPoint pos);
    QPoint toImage1(QPoint inPaintBox) const;
    // Why a plan does not fit the picture shown; empty when it does.
    QString planPictureProblem(const FramingPlan &plan) const;

    FrameOverlayHost &m_window;
    FramingWindow *m_framing = nullptr;
    // PaintBox1 reaches this far beyond the frame's rectangle on every side
    // when it draws a turned frame or a mosaic: room for the turned panels
    // and the knob, the same on both sides so the box's middle stays the
    // mosaic's centre (zoom keeps it in place).
    QSize m_frameMargin{0, 0};
    // A mosaic's or turned frame's centre held on the picture; none for the
    // single upright frame, which is placed on the screen.
    std::optional<mosaicanchor::MosaicAnchor> m_anchor;
    // The centre the frames were last drawn about, in ScrollBox1, and
    // where the held frames' box was put then: a box moved since (by the
    // zoom's shift of the single frame's rule, or directly) carries the
    // centre with it.
    QPointF m_frameCentre;
    QPointF drawnFrameCentre() const;
    QPoint m_laidOutBoxAt;
    // What a press on PaintBox1 drags: the frames, the knob (the angle) or,
    // off the frames, the picture below.
    enum class FrameDrag { Frames, Knob, Picture } m_frameDrag = FrameDrag::Frames;
    double m_angleAtPress = 0;
    QPointF m_knobPress; // in ScrollBox1
};
