#pragma once

#include "currentimage.h"
#include "framingplan.h"
#include "mosaicanchor.h"
#include "mosaicgeometry.h"
#include "imagecatalogue.h"
#include "imagewindowlink.h"
#include "objectcatalogue.h"
#include "picturesink.h"
#include "picturesolving.h"
#include "skyposition.h"
#include "startupfiles.h"

#include "ui_imagewindow.h"

#include <QPoint>
#include <QVector>
#include <QWidget>

#include <memory>
#include <optional>

class FramingWindow;
class ImageWindowStartupFiles;
class LocalPictureOpener;
class PageButtons;
class QAction;
class QLabel;
class QMenu;
namespace accessibility {
class SettledAnnouncer;
}

// The image window ("Image FOV"): the info panel of the picture shown, the
// camera frame controls, the pages of picture sources, the picture area and
// the status bar. The layouts are the .ui forms; this class wires their
// events to the view, overlay, pointer and catalogue routines. Data files
// are read from the working directory.
class TForm2 : public QWidget, public ImageWindowLink, public PictureSink
{
    Q_OBJECT

public:
    // When the window's controls (the form, its pages through
    // controlsBuilt, the status bar and menu) are made: with the window, or
    // when first needed (shown, or told that the catalogue changed), which
    // spares the program's start-up a window that may never be opened.
    enum class Controls { AtCreation, WhenFirstNeeded };

    // Construction runs the creation handler's file steps (FormCreate),
    // which take the files from `startupFiles` when the program began
    // reading them early, and read them otherwise; their errors are
    // reported now, whenever the controls are built. `optics` is the
    // camera's field of view as the main window last computed it.
    explicit TForm2(QWidget *parent = nullptr, ImageWindowStartupFiles *startupFiles = nullptr,
                    const CameraOpticsData &optics = {}, Controls controls = Controls::AtCreation);

    // Builds the controls if they are not built yet and shows on them what
    // the start-up read, as if they had been there from the start.
    void ensureControls();
    bool hasControls() const { return m_hasControls; }

    // ImageWindowLink: the main window's notices, "FOV" and "Exit".
    void DallaForm1(int i, const CameraOpticsData &optics) override;
    void showImageWindow() override;
    void closeImageWindow() override;

    // PictureSink: a picture source hands over a new picture.
    void showSourcePicture(const SourcePicture &source) override;
    void describeComingPicture(double scaleArcsecPerPixel, const InfoLines &info) override;
    void refreshPictureView(bool fitView) override;

    // The routines the sources, the main window and the events call.
    void FormCreate();
    void FormResize();
    void ShowImageInfo();
    void FitImage();
    void UpdateFovOverlay();
    void showInfoLines(const InfoLines &lines);
    // Shows a picture file of the working directory.
    void loadPicture(const QString &fileName);

    // The picture catalogue the start-up read, handed once to the
    // "Images" page (empty when that step failed or did not run).
    QVector<imgdata> takeStartupCatalogue();

    // Event handlers; each shows its own error and leaves the window running.
    void Button4Click();
    void Button5Click();
    void CheckBox1Click();
    void CheckBox2Click();
    void ScrollBox1MouseWheel(int wheelDelta);
    void Image1MouseDown(Qt::MouseButton button, QPoint pos);
    void Image1MouseMove(QPoint pos);
    void Image1MouseUp();
    void Image1MouseLeave();
    void PaintBox1MouseDown(Qt::MouseButton button, QPoint pos);
    void PaintBox1MouseMove(QPoint pos);
    void PaintBox1MouseUp();
    void Center1Click();
    void SetCoordinate1Click();
    void PictureCache1Click(); // shows the picture cache's size, offers to empty it
    void FramingButtonClick();   // "Framing...": the angle, mosaic and panel list window
    void TrueSky1Click();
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

    // The frames moved from the keyboard: by screen pixels (the arrow keys
    // on the picture), or to a typed sky position (the framing window).
    void moveFramesBy(QPoint step);
    void moveFramesTo(const skyposition::SkyPoint &centre);

    // "Center Image" for a pointer at `pointer` in the scroll box.
    void CenterImageAt(QPoint pointer);

    // The tab order down the window, through every page's controls; again
    // once the pages have their forms.
    void orderFocus();

    // How the picture shown maps to the sky: its own mapping when it came
    // with one, else the gnomonic projection about its centre (marked
    // approximate for the sky maps); null without sky coordinates.
    std::shared_ptr<const SkyMapping> skyMapping() const;
    // The sky position under `pointer` (in Image1): by the picture's own
    // mapping when it brought one, else by the flat mapping about its centre;
    // nullopt without sky coordinates.
    std::optional<skyposition::SkyPoint> pointerSkyAt(QPoint pointer) const;
    // The inverse: where a sky position lies in Image1, through skyMapping()
    // (nullopt without sky coordinates, or off the picture).
    std::optional<QPointF> skyToPointer(const skyposition::SkyPoint &sky) const;
    // Marks where a telescope mount points (J2000) on the picture, when it
    // falls on it; nullopt takes the mark away (imagewindowmount.cpp).
    void setMountPosition(const std::optional<skyposition::SkyPoint> &j2000);
    // The mapping the read-out takes (null: the flat mapping about the centre).
    std::shared_ptr<const SkyMapping> pointerMapping() const;
    // The read-out again for a pointer resting over a picture that moved or
    // changed; cleared when the picture has no sky coordinates.
    void redoPointerReadout();
    // "Open Picture...", "Picture Scale..." and the stretch items.
    LocalPictureOpener *localPictures() const { return m_localPictures; }
    // "Solve Picture...", "Use Picture's Angle", "Save Sky Coordinates...".
    PictureSolving *pictureSolving() const { return m_solving; }
    // The service and request of the picture shown (nullopt: none recorded).
    std::optional<PictureSource> pictureOrigin() const { return m_pictureOrigin; }
    QString pictureRequest() const { return m_pictureRequest; }
    // For a picture shown without showSourcePicture (the catalogue's).
    void setPictureOrigin(std::optional<PictureSource> origin, const QString &request);
    // When the picture's own mapping gives the pointer read-out.
    enum class SkyReadOut {
        Always,        // a picture that carries its sky (a solved picture)
        WhenTrueSky,   // a catalogue picture: only with "True Sky Positions"
    };
    // Gives the picture shown its own exact mapping to the sky and the scale
    // that mapping has at its centre (a catalogue picture's world
    // coordinates, a solved picture's): the frames turn with its north, the
    // panel list and plans take their positions from it. Replaced, like any
    // own mapping, by the next picture.
    void takeSkyMapping(std::shared_ptr<const SkyMapping> mapping, double scaleArcsecPerPixel, SkyReadOut readOut);

    // The text of status panel `index` (0 to 6).
    QString statusText(int index) const;

    CurrentImageData CurrentImage;
    CameraOpticsData CameraOptics; // from the main window's last notice
    ObjectTables Objects;
    skyposition::SkyPoint PointerSky;
    bool FDragging = false;
    QPoint FLastPos;

    // The window's form, by its designer names (null until the controls are
    // built). The pages of picture sources build their own forms on the
    // window's pages.
    Ui::TForm2 ui{};

    PictureControl *Image1 = nullptr;
    FrameBox *PaintBox1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Center1 = nullptr;
    QAction *PictureCache1 = nullptr;
    QAction *SetCoordinate1 = nullptr;
    QAction *TrueSky1 = nullptr;
    QAction *PanelList1 = nullptr;
    QAction *SaveFraming1 = nullptr;
    QAction *OpenFraming1 = nullptr;
    QAction *SaveFramedPicture1 = nullptr;

    void setVisible(bool visible) override;

signals:
    // The controls exist now: the picture-source pages are built on them.
    void controlsBuilt();
    // DallaForm1(2): the picture catalogue changed on disk.
    void catalogueChanged();
    // "Get RA/Dec Coordinates": the sky position under the pointer, for the
    // page in front.
    void skyPositionTaken(QWidget *page, double raHours, double decDeg);
    // "Open Framing...": the plan's picture is wanted (the catalogue's, or
    // asked for again from its service); the pages show it, if they can.
    void framingPictureWanted(const FramingPlan &plan);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildStatusBar();
    void buildPopupMenu();
    void wireEvents();
    void makeAccessible();
    void applyLook();
    void setStatus(int index, const QString &text);
    void showCacheNote(const QString &note);
    void setViewGeometry(const QRect &view);
    void showPicture(const QImage &picture);
    void buildControls();
    void takeStartupFiles(ImageWindowStartupFiles &files);
    void showStartupResults();

    // How far the start-up's file steps came; the steps on the controls
    // (placeholder shown, frame centred) follow the same point.
    enum class StartupReached { Nothing, Placeholder, AllFiles };
    StartupReached m_startupReached = StartupReached::Nothing;
    StartupPlaceholder m_startupPlaceholder; // read at start, shown when the controls are built
    CameraOpticsData m_startupOptics; // the main window's optics when the files were taken
    bool m_hasControls = false;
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
    // Held frames stay where they are on the screen while the picture is
    // dragged or centred under them.
    std::optional<QPointF> heldCentreInBox() const;
    void keepFramesOnScreen(const std::optional<QPointF> &heldBefore);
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

    // What "Open Framing..." puts back when the plan's picture does not come.
    struct ShownPicture
    {
        QImage picture;
        CurrentImageData image;
        std::shared_ptr<const SkyMapping> ownMapping;
        std::optional<PictureSource> origin;
        QString request;
        bool skyItem = false;
        QStringList info;
        QStringList status;
        QRect view;
        QRect frameBox;
        QSize frameMargin;
        std::optional<mosaicanchor::MosaicAnchor> anchor;
        QPointF frameCentre;
        QPoint laidOutBoxAt;
        quint64 pictureSerial = 0;
        int page = 0;
    };
    ShownPicture shownPicture() const;
    void restoreShownPicture(const ShownPicture &shown);
    // Why a plan does not fit the picture shown; empty when it does.
    QString planPictureProblem(const FramingPlan &plan) const;

    QLabel *m_statusPanels[7] = {};
    PageButtons *m_pageButtons = nullptr;
    accessibility::SettledAnnouncer *m_pointerAnnouncer = nullptr;
    QVector<imgdata> m_startupCatalogue;
    std::shared_ptr<const SkyMapping> m_ownSkyMapping; // the picture's own, if any
    SkyReadOut m_ownSkyReadOut = SkyReadOut::Always;
    std::optional<PictureSource> m_pictureOrigin;
    QString m_pictureRequest;
    QPoint m_menuPoint; // where the picture's popup menu was opened, in ScrollBox1
    LocalPictureOpener *m_localPictures = nullptr;
    PictureSolving *m_solving = nullptr;
    PictureSolving::WindowHooks solvingHooks();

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
