#pragma once

#include "currentimage.h"
#include "displayedpicture.h"
#include "frameoverlay.h"
#include "framingplan.h"
#include "imagecatalogue.h"
#include "imagewindowlink.h"
#include "localpictureopener.h"
#include "objectcatalogue.h"
#include "picturesink.h"
#include "picturesolving.h"
#include "skyposition.h"
#include "sourcepagehost.h"
#include "startupfiles.h"

#include "ui_imagewindow.h"

#include <QPoint>
#include <QVector>
#include <QWidget>

#include <memory>
#include <optional>

class FileDrops;
class FramingWindow;
class ImageWindowStartupFiles;
class PageButtons;
class RecentFilesMenu;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class QTabWidget;
namespace accessibility {
class SettledAnnouncer;
}

// The image window ("Image FOV"), in three parts. This class is its shell:
// the info panel, the host of the pages of picture sources, the picture area
// and its view (fit, zoom, drag, centre), the status bar, the popup menu, the
// start-up and the main window's notices. The camera frame over the picture
// is the FrameOverlay (frames()); the picture shown, with its sky, origin and
// pointer read-out, is the widget-free DisplayedPicture (shown()). The
// layouts are the .ui forms. Data files are read from the data folder.
class TForm2 : public QWidget, public ImageWindowLink, public SourcePageHost, private FrameOverlayHost
{
    Q_OBJECT

public:
    // When the window's controls (the form, its pages through
    // pageNotices().controlsBuilt, the status bar and menu) are made: with the window, or
    // when first needed (shown, or told that the catalogue changed), which
    // spares the program's start-up a window that may never be opened.
    enum class Controls { AtCreation, WhenFirstNeeded };

    // Construction runs the creation handler's file steps, which take the
    // files from `startupFiles` when the program began reading them early,
    // and read them from `dataFolder` otherwise; their errors are reported
    // now, whenever the controls are built. `optics` is the camera's field
    // of view as the main window last computed it. `dataFolder` is the
    // program's (ProgramFolder::dataPath); empty: programfolder::dataFolder().
    explicit TForm2(QWidget *parent = nullptr, ImageWindowStartupFiles *startupFiles = nullptr,
                    const CameraOpticsData &optics = {}, Controls controls = Controls::AtCreation,
                    const QString &dataFolder = {});

    // Builds the controls if they are not built yet and shows on them what
    // the start-up read, as if they had been there from the start.
    void ensureControls();
    bool hasControls() const override { return m_hasControls; }

    // ImageWindowLink: the main window's notices, "FOV" and "Exit".
    // DallaForm1 decodes its code into the notice it names, then runs
    // opticsChanged or catalogueChanged.
    void DallaForm1(int i, const CameraOpticsData &optics) override;
    void opticsChanged(const CameraOpticsData &optics);
    void catalogueChanged();
    void showImageWindow() override;
    void closeImageWindow() override;

    // PictureSink: a picture source hands over a new picture.
    void showSourcePicture(const SourcePicture &source) override;
    void describeComingPicture(double scaleArcsecPerPixel, const InfoLines &info) override;
    void refreshPictureView(bool fitView) override;

    // SourcePageHost: what the pages of picture sources ask of the window.
    SourcePageNotices &pageNotices() override { return m_pageNotices; }
    QWidget *pageSheet(SourcePage page) override;
    QString dataFolder() const override { return m_dataFolder; }
    const ObjectTables &objectTables() const override { return Objects; }
    void beginCataloguePicture(const InfoLines &info) override;
    void showCataloguePicture(const QString &nomefile, double scaleArcsecPerPixel) override;
    void showPlaceholder() override;
    QSize pictureSize() const override;
    void takeCatalogueSky(std::shared_ptr<const SkyMapping> mapping, double scaleArcsecPerPixel) override;

    // The parts: the camera frame over the picture (only once the controls
    // are built), and the picture shown.
    FrameOverlay &frames() const { return *m_frames; }
    DisplayedPicture &shown() override { return m_shown; }
    const DisplayedPicture &shown() const override { return m_shown; }

    // The routines the sources, the main window and the events call.
    void FormResize();
    void ShowImageInfo();
    void FitImage();
    void showInfoLines(const InfoLines &lines);
    // Shows a picture file of the data folder.
    void loadPicture(const QString &fileName);

    QVector<imgdata> takeStartupCatalogue() override;

    // Event handlers; each shows its own error and leaves the window running.
    void Button4Click();
    void ScrollBox1MouseWheel(int wheelDelta);
    void Image1MouseDown(Qt::MouseButton button, QPoint pos) override;
    void Image1MouseMove(QPoint pos) override;
    void Image1MouseUp() override;
    void Image1MouseLeave() override;
    void Center1Click();
    void SetCoordinate1Click();
    void PictureCache1Click(); // shows the picture cache's size, offers to empty it
    void TrueSky1Click();
    // Opens the framing plan in `path` as "Open Framing..." does once the
    // file is chosen (also `korvane PLAN.kfp`).
    void openFramingFile(const QString &path) { m_frames->openFramingFile(path); }
    // Opens a picture or a framing plan as if it had been chosen in its
    // dialog ("Open Recent", a file dropped on the window); anything else is
    // said, naming the file, and nothing changes.
    void openFile(const QString &path);

    // "Center Image" for a pointer at `pointer` in the scroll box.
    void CenterImageAt(QPoint pointer);

    // The tab order down the window, through every page's controls; again
    // once the pages have their forms.
    void orderFocus() override;

    // The sky position under `pointer` (in Image1): by the picture's own
    // mapping when it brought one, else by the flat mapping about its centre;
    // nullopt without sky coordinates.
    std::optional<skyposition::SkyPoint> pointerSkyAt(QPoint pointer) const;
    // The inverse: where a sky position lies in Image1, through the picture's
    // sky mapping (nullopt without sky coordinates, or off the picture).
    std::optional<QPointF> skyToPointer(const skyposition::SkyPoint &sky) const;
    // Marks where a telescope mount points (J2000) on the picture, when it
    // falls on it; nullopt takes the mark away (imagewindowmount.cpp).
    void setMountPosition(const std::optional<skyposition::SkyPoint> &j2000);
    // The read-out again for a pointer resting over a picture that moved or
    // changed; cleared when the picture has no sky coordinates.
    void redoPointerReadout();
    // "Open Picture...", "Picture Scale..." and the stretch items.
    LocalPictureOpener *localPictures() const { return m_localPictures; }
    // "Solve Picture...", "Use Picture's Angle", "Save Sky Coordinates...".
    PictureSolving *pictureSolving() const { return m_solving; }
    // "Open Recent".
    RecentFilesMenu *recentFiles() const { return m_recentFiles; }
    // For a picture shown without showSourcePicture (the catalogue's).
    void setPictureOrigin(std::optional<PictureSource> origin, const QString &request);
    using SkyReadOut = DisplayedPicture::SkyReadOut;
    // Gives the picture shown its own exact mapping to the sky and the scale
    // that mapping has at its centre (a catalogue picture's world
    // coordinates, a solved picture's): the frames turn with its north, the
    // panel list and plans take their positions from it. Replaced, like any
    // own mapping, by the next picture.
    void takeSkyMapping(std::shared_ptr<const SkyMapping> mapping, double scaleArcsecPerPixel, SkyReadOut readOut);

    // The text of status panel `index` (0 to 6).
    QString statusText(int index) const;

    CameraOpticsData CameraOptics; // from the main window's last notice
    ObjectTables Objects;

    // The shell's controls, by their designer names (null until the
    // controls are built); the frame controls are the overlay's. The pages
    // of picture sources build their own forms on the page sheets.
    QLabel *Label2 = nullptr;  // author
    QLabel *Label4 = nullptr;  // object
    QLabel *Label6 = nullptr;  // equipment
    QLabel *Label8 = nullptr;  // exposure data
    QLabel *Label10 = nullptr; // others/credits
    QPushButton *Button4 = nullptr; // "Fit Image"
    QTabWidget *SelectImgSource = nullptr;
    ImageBox *ScrollBox1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    PictureControl *Image1 = nullptr;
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

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    Ui::TForm2 ui{};
    // FrameOverlayHost: what the frame overlay asks of the window.
    QWidget &hostWindow() override { return *this; }
    ImageBox *ScrollBox1Area() const override { return ScrollBox1; }
    PictureControl *Image1Control() const override { return Image1; }
    const CameraOpticsData &cameraOptics() const override { return CameraOptics; }
    PointerDrag &pointerDrag() override { return m_drag; }
    QString objectLine() const override;
    void framingPictureWanted(const FramingPlan &plan) override;
    std::function<void()> holdShown() override;
    OwnFile ownFileForPlan() const override;

    void buildStatusBar();
    void buildPopupMenu();
    void wireEvents();
    void makeAccessible();
    void applyLook();
    void setStatus(int index, const QString &text) override;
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
    QString m_dataFolder;

    // What "Open Framing..." puts back when the plan's picture does not come.
    struct Snapshot
    {
        QImage picture;
        DisplayedPicture::State shown;
        bool skyItem = false;
        QStringList info;
        QStringList status;
        QRect view;
        FrameOverlay::Placement frames;
        quint64 pictureSerial = 0;
        int page = 0;
        std::shared_ptr<const LocalPictureOpener::Shown> localPicture; // the user's own file, if shown
    };
    Snapshot snapshot() const;
    void restoreSnapshot(const Snapshot &snapshot);

    QLabel *m_statusPanels[7] = {};
    PageButtons *m_pageButtons = nullptr;
    accessibility::SettledAnnouncer *m_pointerAnnouncer = nullptr;
    QVector<imgdata> m_startupCatalogue;
    DisplayedPicture m_shown;
    PointerDrag m_drag;
    FrameOverlay *m_frames = nullptr;
    SourcePageNotices m_pageNotices;
    QPoint m_menuPoint; // where the picture's popup menu was opened, in ScrollBox1
    LocalPictureOpener *m_localPictures = nullptr;
    PictureSolving *m_solving = nullptr;
    RecentFilesMenu *m_recentFiles = nullptr;
    FileDrops *m_fileDrops = nullptr;
    PictureSolving::WindowHooks solvingHooks();

};
