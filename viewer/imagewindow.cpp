#include "imagewindow.h"

#include "picturesolving.h"
#include "solvefield.h"

#include "accessibility.h"
#include "cachereview.h"
#include "dialogs.h"
#include "filedigest.h"
#include "filedrops.h"
#include "framingwindow.h"
#include "guarded.h"
#include "imagewindowstyle.h"
#include "korvaneerror.h"
#include "localpicture.h"
#include "localpictureopener.h"
#include "openablefile.h"
#include "overlaygeometry.h"
#include "pagebuttons.h"
#include "picturecache.h"
#include "picturefile.h"
#include "programfolder.h"
#include "recentfilesmenu.h"
#include "settings.h"
#include "skyposition.h"
#include "skyprojection.h"
#include "startupfiles.h"
#include "statuspanel.h"
#include "statustexts.h"
#include "viewgeometry.h"
#include "wcsskymapping.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QHideEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QToolButton>

#include <cmath>
#include <utility>

TForm2::TForm2(QWidget *parent, ImageWindowStartupFiles *startupFiles, const CameraOpticsData &optics,
               Controls controls, const QString &dataFolder)
    : QWidget(parent, Qt::Window)
    , CameraOptics(optics)
    , m_dataFolder(dataFolder.isEmpty() ? programfolder::dataFolder() : dataFolder)
{
    if (startupFiles)
        takeStartupFiles(*startupFiles);
    else {
        ImageWindowStartupFiles files(m_dataFolder);
        takeStartupFiles(files);
    }
    if (controls == Controls::AtCreation)
        ensureControls();
}

void TForm2::ensureControls()
{
    if (m_hasControls)
        return;
    m_hasControls = true;
    buildControls();
    showStartupResults();
    emit m_pageNotices.controlsBuilt();
}

void TForm2::setVisible(bool visible)
{
    // However the window comes to be shown, it has its controls first.
    if (visible)
        ensureControls();
    QWidget::setVisible(visible);
}

void TForm2::buildControls()
{
    // The look first: the controls then take the style sheet once, as they
    // are created, instead of being styled a second time.
    applyLook();
    ui.setupUi(this);
    m_pageButtons = new PageButtons(ui.SelectImgSource, 3, ui.Panel2);
    m_pageButtons->setObjectName(QStringLiteral("PageButtons"));
    m_pageButtons->setGeometry(11, 3, 232, 42);
    setWindowTitle(QStringLiteral("Image FOV"));
    move(388, 62);
    Label2 = ui.Label2;
    Label4 = ui.Label4;
    Label6 = ui.Label6;
    Label8 = ui.Label8;
    Label10 = ui.Label10;
    Button4 = ui.Button4;
    SelectImgSource = ui.SelectImgSource;
    ScrollBox1 = ui.ScrollBox1;
    StatusBar1 = ui.StatusBar1;
    Image1 = ui.ScrollBox1->Image1;
    FrameOverlay::Controls frameControls;
    frameControls.CheckBox1 = ui.CheckBox1;
    frameControls.CheckBox2 = ui.CheckBox2;
    frameControls.Button5 = ui.Button5;
    frameControls.FramingButton = ui.FramingButton;
    frameControls.Label16 = ui.Label16;
    frameControls.PaintBox1 = ui.ScrollBox1->PaintBox1;
    m_frames = new FrameOverlay(*this, frameControls);

    buildStatusBar();
    buildPopupMenu();
    wireEvents();
    makeAccessible();
}

// The names of the controls are in the .ui forms; here what the forms cannot
// reach: the status panels, the tab bar and the tab order across the pages.
void TForm2::makeAccessible()
{
    accessibility::installResultLabels();
    const char *const panelCaptions[] = {"Image resolution", "Image scale", "Image field of view"};
    for (int i = 0; i < 3; ++i)
        accessibility::setResultCaption(m_statusPanels[i], QString::fromLatin1(panelCaptions[i]));
    // The pointer read-out changes with every move: it is announced once the
    // pointer rests.
    m_pointerAnnouncer = new accessibility::SettledAnnouncer(m_statusPanels[3], QStringLiteral("Pointer position"));

    QTabBar *tabs = ui.SelectImgSource->tabBar();
    tabs->setAccessibleName(QStringLiteral("Picture source pages"));
    // The tab bar's scroll arrows: the arrow keys scroll the tabs already,
    // so Tab passes them by.
    if (auto *left = tabs->findChild<QToolButton *>(QStringLiteral("ScrollLeftButton"))) {
        left->setAccessibleName(QStringLiteral("Earlier picture source pages"));
        left->setFocusPolicy(Qt::NoFocus);
    }
    if (auto *right = tabs->findChild<QToolButton *>(QStringLiteral("ScrollRightButton"))) {
        right->setAccessibleName(QStringLiteral("Later picture source pages"));
        right->setFocusPolicy(Qt::NoFocus);
    }
    orderFocus();
}

void TForm2::orderFocus()
{
    // Down the left column: the frame controls row by row, the page buttons, the
    // controls of each page in its own order, then the picture.
    QList<QWidget *> order{ui.CheckBox1, ui.FramingButton, ui.Button4, ui.CheckBox2, ui.Button5};
    for (QAbstractButton *button : m_pageButtons->buttons())
        order << button;
    for (int page = 0; page < ui.SelectImgSource->count(); ++page)
        order << accessibility::focusOrderWithin(ui.SelectImgSource->widget(page));
    order << Image1;
    accessibility::setTabOrder(order);
}

void TForm2::buildStatusBar()
{
    for (int i = 0; i < 7; ++i) {
        m_statusPanels[i] = new StatusPanel(StatusPanelWidths[i],
                                            i < WrittenStatusPanels ? longestStatusText(i) : QString(),
                                            ui.StatusBar1);
        m_statusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // The status bar would show (and so style) each panel as it takes
        // it; they are shown with the window instead (showEvent).
        m_statusPanels[i]->hide();
        ui.StatusBar1->addWidget(m_statusPanels[i]);
    }
}

void TForm2::buildPopupMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Center1 = PopupMenu1->addAction(QStringLiteral("&Center Image"));
    Center1->setObjectName(QStringLiteral("Center1"));
    SetCoordinate1 = PopupMenu1->addAction(QStringLiteral("Get &RA/Dec Coordinates"));
    SetCoordinate1->setObjectName(QStringLiteral("SetCoordinate1"));
    SetCoordinate1->setEnabled(false);
    TrueSky1 = PopupMenu1->addAction(QStringLiteral("True Sk&y Positions"));
    TrueSky1->setObjectName(QStringLiteral("TrueSky1"));
    TrueSky1->setCheckable(true);
    TrueSky1->setChecked(settings().trueSkyPositions.trimmed() == QLatin1String("1"));
    PopupMenu1->addSeparator();
    PanelList1 = PopupMenu1->addAction(QStringLiteral("Pa&nel List..."));
    PanelList1->setObjectName(QStringLiteral("PanelList1"));
    SaveFraming1 = PopupMenu1->addAction(QStringLiteral("Sa&ve Framing..."));
    SaveFraming1->setObjectName(QStringLiteral("SaveFraming1"));
    OpenFraming1 = PopupMenu1->addAction(QStringLiteral("Open Fra&ming..."));
    OpenFraming1->setObjectName(QStringLiteral("OpenFraming1"));
    SaveFramedPicture1 = PopupMenu1->addAction(QStringLiteral("Save &Framed Picture..."));
    SaveFramedPicture1->setObjectName(QStringLiteral("SaveFramedPicture1"));
    PopupMenu1->addSeparator();
    PictureCache1 = PopupMenu1->addAction(QStringLiteral("&Picture Cache..."));
    PictureCache1->setObjectName(QStringLiteral("PictureCache1"));
    LocalPictureOpener::WindowHooks hooks;
    hooks.showNote = [this](const QString &note) { showCacheNote(note); };
    hooks.replacePixels = [this](const QImage &picture, const std::vector<QImage> &reduced) {
        Image1->setPicture(picture, reduced);
    };
    m_localPictures = new LocalPictureOpener(this, PopupMenu1, *this, std::move(hooks), this);
    // Right after "Open Picture...".
    const auto open = [this](const QString &path) { openFile(path); };
    m_recentFiles = new RecentFilesMenu(PopupMenu1, m_localPictures->PictureScale1, open, this);
    m_fileDrops = new FileDrops(this, open, this);
    m_solving = new PictureSolving(this, PopupMenu1, solvingHooks(), this);
}

PictureSolving::WindowHooks TForm2::solvingHooks()
{
    PictureSolving::WindowHooks hooks;
    hooks.picture = [this] { return Image1->picture(); };
    hooks.hints = [this] {
        PictureSolving::Hints hints;
        solvefield::SolveHints &sure = hints.sure;
        // The picture's own (or typed) scale.
        const CurrentImageData &image = m_shown.CurrentImage;
        sure.scaleArcsecPerPixel = image.ScaleArcsecPerPixel > 0 ? image.ScaleArcsecPerPixel : 0;
        const QSize size = Image1->pictureSize();
        // Twice the picture's half-diagonal, at least a degree.
        const auto around = [size](double scale) {
            return std::max(1.0, std::hypot(size.width(), size.height()) * scale / 3600);
        };
        if (image.HasSkyCoordinates) {
            sure.centre = SkyPoint{image.CentreRaDeg, image.CentreDecDeg};
            sure.radiusDeg = around(sure.scaleArcsecPerPixel);
        } else if (const auto pointed = m_shown.pointing()) {
            // Where the file says the telescope pointed: the frame is
            // near there, a mount's pointing error away at most; without a
            // scale, the widest field the index files serve.
            sure.centre = SkyPoint{pointed->raDeg, pointed->decDeg};
            sure.radiusDeg = sure.scaleArcsecPerPixel > 0 ? std::max(2.0, around(sure.scaleArcsecPerPixel)) : 10.0;
        }
        // Guesses: the frame was taken with the main window's camera and
        // telescope, at the target last looked at (the Surveys page's, a
        // plan's, a solved frame's).
        solvefield::SolveHints guessed = sure;
        if (!(guessed.scaleArcsecPerPixel > 0) && CameraOptics.pixelScaleArcsec > 0)
            guessed.scaleArcsecPerPixel = CameraOptics.pixelScaleArcsec;
        if (!guessed.centre && m_shown.lastSkyCentre()) {
            guessed.centre = SkyPoint{m_shown.lastSkyCentre()->raDeg, m_shown.lastSkyCentre()->decDeg};
            guessed.radiusDeg = guessed.scaleArcsecPerPixel > 0 ? std::max(5.0, around(guessed.scaleArcsecPerPixel)) : 10.0;
        }
        if (guessed.scaleArcsecPerPixel != sure.scaleArcsecPerPixel || guessed.centre.has_value() != sure.centre.has_value())
            hints.guessed = guessed;
        return hints;
    };
    hooks.mapping = [this] { return m_shown.ownSkyMapping() ? m_shown.skyMapping() : nullptr; };
    hooks.takeSky = [this](std::shared_ptr<const SkyMapping> mapping, double scale) {
        takeSkyMapping(std::move(mapping), scale, SkyReadOut::Always);
    };
    hooks.setCameraAngle = [this](double angle) { m_frames->setCameraAngle(angle); };
    hooks.showStatus = [this](const QString &text) { showCacheNote(text); };
    hooks.pictureFile = [] { return QString(); };
    return hooks;
}

void TForm2::applyLook()
{
    setStyleSheet(imageWindowStyleSheet());
    setAutoFillBackground(true);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, Qt::black);
    setPalette(dark);
}

void TForm2::wireEvents()
{
    // The frame controls and the frames themselves are wired by the overlay.
    connect(ui.Button4, &QPushButton::clicked, this, [this] { Button4Click(); });

    connect(ui.ScrollBox1, &ImageBox::wheelTurned, this, [this](int delta) { ScrollBox1MouseWheel(delta); });
    connect(Image1, &PictureControl::mousePressed, this, [this](Qt::MouseButton b, QPoint p) { Image1MouseDown(b, p); });
    connect(Image1, &PictureControl::mouseMoved, this, [this](QPoint p) { Image1MouseMove(p); });
    connect(Image1, &PictureControl::mouseReleased, this, [this] { Image1MouseUp(); });
    connect(Image1, &PictureControl::mouseLeft, this, [this] { Image1MouseLeave(); });
    // The picture's popup menu, over the picture or over the frames on it.
    const auto popUp = [this](QPoint global) {
        m_menuPoint = ui.ScrollBox1->mapFromGlobal(global);
        PopupMenu1->popup(global);
    };
    connect(Image1, &PictureControl::contextMenuAt, this, popUp);
    connect(m_frames->PaintBox1, &FrameBox::contextMenuAt, this, popUp);

    connect(Center1, &QAction::triggered, this, [this] { Center1Click(); });
    connect(SetCoordinate1, &QAction::triggered, this, [this] { SetCoordinate1Click(); });
    connect(PictureCache1, &QAction::triggered, this, [this] { PictureCache1Click(); });

    connect(TrueSky1, &QAction::triggered, this, [this] {
        TrueSky1Click();
        if (m_shown.ownSkyMapping() && m_shown.ownSkyReadOut() == SkyReadOut::WhenTrueSky)
            SetCoordinate1->setEnabled(TrueSky1->isChecked());
    });
    // The framing items are the overlay's.
    connect(PanelList1, &QAction::triggered, m_frames, [this] { m_frames->FramingButtonClick(); });
    connect(SaveFraming1, &QAction::triggered, m_frames, [this] { m_frames->SaveFraming1Click(); });
    connect(OpenFraming1, &QAction::triggered, m_frames, [this] { m_frames->OpenFraming1Click(); });
    connect(SaveFramedPicture1, &QAction::triggered, m_frames, [this] { m_frames->SaveFramedPicture1Click(); });
    // What opened, however it was chosen, is a recent file.
    connect(m_localPictures, &LocalPictureOpener::pictureOpened, m_recentFiles, &RecentFilesMenu::opened);
    connect(m_frames, &FrameOverlay::planOpened, m_recentFiles, &RecentFilesMenu::opened);
}

void TForm2::openFile(const QString &path)
{
    const OpenableFile file = openablefile::classify(path);
    if (file.kind == OpenableFile::Kind::Picture)
        m_localPictures->openPicture(file.path);
    else if (file.kind == OpenableFile::Kind::Plan)
        openFramingFile(file.path);
    else if (file.kind == OpenableFile::Kind::Refused)
        dialogs().message(file.problem);
}

void TForm2::TrueSky1Click()
{
    guarded([this] {
        changeSetting(&Settings::trueSkyPositions,
                      TrueSky1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

// ---------------------------------------------------------------------------
// Start-up, size and notices

// The file steps of the creation handler, in its order. The start-up stops
// at the first file that fails; the window is created all the same.
void TForm2::takeStartupFiles(ImageWindowStartupFiles &files)
{
    m_startupOptics = CameraOptics;
    m_shown.CurrentImage.ScaleArcsecPerPixel = 1.0;
    // The date pickers, the survey data sets and the sky-map options are
    // set by their pages.
    m_startupReached = StartupReached::Nothing;
    guarded([this, &files] {
        m_startupPlaceholder = files.takePlaceholder();
        m_startupReached = StartupReached::Placeholder;
        m_startupCatalogue = files.takeImageCatalogue();
        files.takeObjectTables(Objects);
        m_startupReached = StartupReached::AllFiles;
    });
}

// The steps of the creation handler on the controls, as far as its files
// came: "Camera FOV" off, the placeholder with its size and field of view,
// the frame centred. None of them reports an error.
void TForm2::showStartupResults()
{
    // With the optics of the start-up (the frame is centred at its size
    // then); the main window's notices since are applied after, as they
    // would have been to controls built at start.
    const CameraOpticsData latest = std::exchange(CameraOptics, m_startupOptics);
    ui.CheckBox1->setChecked(false);
    if (m_startupReached != StartupReached::Nothing) {
        showPicture(std::exchange(m_startupPlaceholder, {}).picture());
        ShowImageInfo();
    }
    if (m_startupReached == StartupReached::AllFiles)
        m_frames->Button5Click();
    m_frames->UpdateFovOverlay();
    CameraOptics = latest;
    m_frames->UpdateFovOverlay();
}

void TForm2::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    for (QLabel *panel : m_statusPanels)
        panel->show();
}

void TForm2::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // The framing window belongs to the picture: it goes when the window
    // is closed (not when it is only minimised).
    if (!event->spontaneous() && m_frames)
        m_frames->windowClosed();
}

void TForm2::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The picture area keeps its margins and grows with the window; the
    // status bar runs along the bottom.
    ui.ScrollBox1->setGeometry(257, 8, qMax(0, width() - 257 - 4), qMax(0, height() - 8 - 25));
    ui.StatusBar1->setGeometry(0, height() - 19, width(), 19);
    FormResize();
}

void TForm2::FormResize()
{
    const QScreen *current = screen();
    if (!current)
        return;
    const QRect workArea = current->availableGeometry();
    setMaximumHeight(workArea.height() + 7);
    setMaximumWidth(workArea.width() + 7);
}

void TForm2::DallaForm1(int i, const CameraOpticsData &optics)
{
    const std::optional<Notice> notice = noticeOf(i);
    if (notice == Notice::OpticsChanged)
        opticsChanged(optics);
    else if (notice == Notice::CatalogueChanged)
        catalogueChanged();
}

void TForm2::opticsChanged(const CameraOpticsData &optics)
{
    CameraOptics = optics;
    // Controls built later draw the frame from CameraOptics then.
    if (m_hasControls)
        m_frames->UpdateFovOverlay();
}

void TForm2::catalogueChanged()
{
    // The "Images" page reads the catalogue again and reports its errors
    // now: it needs its controls.
    ensureControls();
    emit m_pageNotices.catalogueChanged();
}

void TForm2::showImageWindow()
{
    ensureControls();
    showNormal();
    raise();
    activateWindow();
}

void TForm2::closeImageWindow()
{
    close();
}

void TForm2::showSourcePicture(const SourcePicture &source)
{
    if (m_localPictures)
        m_localPictures->pictureReplaced();
    Image1->setPicture(source.picture, source.reducedCopies);
    if (const std::optional<bool> skyItem = m_shown.take(source))
        SetCoordinate1->setEnabled(*skyItem);
    showInfoLines(source.info);
    showCacheNote(source.cacheNote);
    if (source.fitView)
        FitImage();
    ShowImageInfo();
    m_frames->UpdateFovOverlay();
}

void TForm2::setPictureOrigin(std::optional<PictureSource> origin, const QString &request)
{
    m_shown.setOrigin(origin, request);
}

void TForm2::takeSkyMapping(std::shared_ptr<const SkyMapping> mapping, double scaleArcsecPerPixel, SkyReadOut readOut)
{
    if (!m_shown.takeSkyMapping(std::move(mapping), scaleArcsecPerPixel, readOut, Image1->pictureSize()))
        return;
    // Without the read-out there is no pointed position to copy.
    SetCoordinate1->setEnabled(m_shown.readOutShown(TrueSky1 && TrueSky1->isChecked()));
    ShowImageInfo();
    m_frames->UpdateFovOverlay();
}

void TForm2::describeComingPicture(double scaleArcsecPerPixel, const InfoLines &info)
{
    m_shown.CurrentImage.ScaleArcsecPerPixel = scaleArcsecPerPixel;
    showInfoLines(info);
    // The note said where the picture described before came from; it does
    // not describe the one asked for, even when that one never comes.
    showCacheNote({});
    m_frames->UpdateFovOverlay();
}

void TForm2::refreshPictureView(bool fitView)
{
    if (fitView)
        FitImage();
    ShowImageInfo();
    m_frames->UpdateFovOverlay();
}

// ---------------------------------------------------------------------------
// The pages' host

QWidget *TForm2::pageSheet(SourcePage page)
{
    switch (page) {
    case SourcePage::Images:
        return ui.Images;
    case SourcePage::Sun:
        return ui.TabSheet4;
    case SourcePage::Moon:
        return ui.TabSheet1;
    case SourcePage::SolSys:
        return ui.TabSheet2;
    case SourcePage::Surveys:
        return ui.SkyView;
    case SourcePage::SkyMaps:
        return ui.TabSheet3;
    }
    return nullptr;
}

QVector<imgdata> TForm2::takeStartupCatalogue()
{
    return std::exchange(m_startupCatalogue, {});
}

void TForm2::beginCataloguePicture(const InfoLines &info)
{
    showInfoLines(info);
    FitImage();
    m_frames->Button5Click();
}

void TForm2::showCataloguePicture(const QString &nomefile, double scaleArcsecPerPixel)
{
    loadPicture(nomefile + QLatin1String(imagecatalogue::PictureExtension));
    setPictureOrigin(PictureSource::Catalogue, nomefile);
    m_shown.CurrentImage.ScaleArcsecPerPixel = scaleArcsecPerPixel;
    m_shown.CurrentImage.HasSkyCoordinates = false;
    SetCoordinate1->setEnabled(false);
    ShowImageInfo();
    m_frames->UpdateFovOverlay();
}

void TForm2::showPlaceholder()
{
    loadPicture(QStringLiteral("fov.jpg"));
    setPictureOrigin(std::nullopt, {});
    ShowImageInfo();
}

QSize TForm2::pictureSize() const
{
    return Image1->pictureSize();
}

void TForm2::takeCatalogueSky(std::shared_ptr<const SkyMapping> mapping, double scaleArcsecPerPixel)
{
    takeSkyMapping(std::move(mapping), scaleArcsecPerPixel, SkyReadOut::WhenTrueSky);
}

TForm2::Snapshot TForm2::snapshot() const
{
    Snapshot shown;
    shown.picture = Image1->picture();
    shown.shown = m_shown.state();
    shown.skyItem = SetCoordinate1->isEnabled();
    for (const QLabel *label : {ui.Label2, ui.Label4, ui.Label6, ui.Label8, ui.Label10})
        shown.info << label->text();
    for (int i = 0; i <= CacheNotePanel; ++i)
        shown.status << statusText(i);
    shown.view = Image1->geometry();
    shown.frames = m_frames->placement();
    shown.pictureSerial = Image1->pictureSerial();
    shown.page = ui.SelectImgSource->currentIndex();
    if (m_localPictures)
        shown.localPicture = m_localPictures->held();
    return shown;
}

QString TForm2::objectLine() const
{
    return ui.Label4->text();
}

void TForm2::framingPictureWanted(const FramingPlan &plan)
{
    if (plan.source != PictureSource::File) {
        emit m_pageNotices.framingPictureWanted(plan);
        return;
    }
    // The user's own file, read again, with the sky a solve gave it.
    m_localPictures->openPicture(plan.request);
    if (plan.solvedCards.isEmpty() || m_shown.origin() != PictureSource::File || m_shown.request() != plan.request)
        return;
    const QSize size = Image1->pictureSize();
    PictureWcs wcs = PictureWcs::fromHeader(plan.solvedCards, size.width(), size.height());
    if (!wcs.hasSkyCoordinates()) {
        dialogs().message(QStringLiteral("its solved sky coordinates do not map the picture: %1").arg(wcs.reason()));
        m_shown.setOrigin(std::nullopt, QString()); // not the plan's picture
        return;
    }
    const double scale = wcs.scaleArcsecPerPixel();
    const auto mapping = std::make_shared<WcsSkyMapping>(std::move(wcs));
    takeSkyMapping(mapping, scale, SkyReadOut::Always);
    m_solving->adoptSolution(mapping, plan.solvedCards, size);
}

FrameOverlayHost::OwnFile TForm2::ownFileForPlan() const
{
    const auto held = m_localPictures ? m_localPictures->held() : nullptr;
    if (!held || !held->file || m_shown.origin() != PictureSource::File)
        throw KorvaneError(QStringLiteral("The picture shown is not one of your files."));
    const LocalPicture &file = *held->file;
    const QString name = QFileInfo(file.path).fileName();
    if (fileIdentity(file.path) != file.identity)
        throw KorvaneError(QStringLiteral("%1 has changed on disk since it was opened: open it again to save a framing "
                                          "on it.")
                               .arg(name));
    const std::optional<QByteArray> digest = fileSha256(file.path);
    if (!digest)
        throw KorvaneError(QStringLiteral("%1 cannot be read.").arg(name));
    return {*digest, m_solving->solutionCardsShown()};
}

std::function<void()> TForm2::holdShown()
{
    return [this, before = snapshot()] { restoreSnapshot(before); };
}

void TForm2::restoreSnapshot(const Snapshot &shown)
{
    if (Image1->pictureSerial() != shown.pictureSerial)
        Image1->setPicture(shown.picture);
    m_shown.restore(shown.shown);
    if (m_localPictures)
        m_localPictures->restore(shown.localPicture);
    SetCoordinate1->setEnabled(shown.skyItem);
    QLabel *const labels[] = {ui.Label2, ui.Label4, ui.Label6, ui.Label8, ui.Label10};
    for (int i = 0; i < 5; ++i)
        labels[i]->setText(shown.info.value(i));
    for (int i = 0; i < CacheNotePanel; ++i)
        setStatus(i, shown.status.value(i));
    showCacheNote(shown.status.value(CacheNotePanel));
    Image1->setGeometry(shown.view);
    m_frames->restorePlacement(shown.frames, shown.pictureSerial, Image1->pictureSerial());
    ui.SelectImgSource->setCurrentIndex(shown.page);
    m_frames->UpdateFovOverlay();
}

void TForm2::showCacheNote(const QString &note)
{
    // The note with its age, and with "(offline, out of date)", is wider
    // than the panel's usual width: the panel grows to show all of it.
    QLabel *panel = m_statusPanels[CacheNotePanel];
    panel->setFixedWidth(qMax(StatusPanelWidths[CacheNotePanel], panel->fontMetrics().horizontalAdvance(note) + 8));
    // Beyond the window's width the bar cuts it: the whole text on hover.
    panel->setToolTip(note);
    setStatus(CacheNotePanel, note);
}

void TForm2::PictureCache1Click()
{
    guarded([] { reviewPictureCache(pictureCache()); });
}

QString TForm2::statusText(int index) const
{
    return m_statusPanels[index]->text();
}

void TForm2::setStatus(int index, const QString &text)
{
    m_statusPanels[index]->setText(text);
    if (index == 3 && m_pointerAnnouncer)
        m_pointerAnnouncer->textChanged();
}

void TForm2::showInfoLines(const InfoLines &lines)
{
    // The lines are written as accelerator captions: a doubled "&&" (as in
    // "University of Massachusetts && IPAC/Caltech") shows one ampersand.
    const auto caption = [](QString text) { return text.replace(QLatin1String("&&"), QLatin1String("&")); };
    // The lines come from images.lst or a server's reply: plain text, never
    // markup that could make the label load a resource the text names.
    for (QLabel *label : {ui.Label2, ui.Label4, ui.Label6, ui.Label8, ui.Label10})
        label->setTextFormat(Qt::PlainText);
    ui.Label2->setText(caption(lines.author));
    ui.Label4->setText(caption(lines.object));
    ui.Label6->setText(caption(lines.equipment));
    ui.Label8->setText(caption(lines.exposure));
    ui.Label10->setText(caption(lines.credits));
}

void TForm2::loadPicture(const QString &fileName)
{
    showPicture(readPictureFile(QDir(m_dataFolder).filePath(fileName)));
}

void TForm2::showPicture(const QImage &picture)
{
    if (m_localPictures)
        m_localPictures->pictureReplaced();
    Image1->setPicture(picture);
    showCacheNote({});
    m_frames->UpdateFovOverlay();
}

// ---------------------------------------------------------------------------
// View

void TForm2::ShowImageInfo()
{
    const QSize picture = Image1->pictureSize();
    setViewGeometry(viewgeometry::shapeToPicture(Image1->geometry(), picture, ui.ScrollBox1->size()));
    CurrentImageData &image = m_shown.CurrentImage;
    image.PixelWidth = picture.width();
    image.FovWidthDeg = picture.width() * image.ScaleArcsecPerPixel / 3600;
    image.PixelHeight = picture.height();
    image.FovHeightDeg = picture.height() * image.ScaleArcsecPerPixel / 3600;
    setStatus(0, statustexts::resolutionText(picture.width(), picture.height()));
    // A picture without a scale (one of the user's, none typed) has no field
    // to show either.
    setStatus(2, image.ScaleArcsecPerPixel > 0 ? statustexts::pictureFovText(image.FovWidthDeg, image.FovHeightDeg)
                                               : QString());
}

void TForm2::FitImage()
{
    setViewGeometry(viewgeometry::fitImage(ui.ScrollBox1->size()));
}

void TForm2::setViewGeometry(const QRect &view)
{
    Image1->setGeometry(view);
    // The frame follows every change of the picture's displayed size.
    m_frames->UpdateFovOverlay();
    redoPointerReadout();
}

void TForm2::Button4Click()
{
    FitImage();
    ShowImageInfo();
}

void TForm2::ScrollBox1MouseWheel(int wheelDelta)
{
    const viewgeometry::ZoomStep step =
        viewgeometry::wheelZoom(wheelDelta, Image1->geometry(), ui.ScrollBox1->size(), m_frames->PaintBox1->geometry());
    if (!step.changed)
        return;
    m_frames->zoomed(step.overlayTopLeft);
    setViewGeometry(step.view);
}

void TForm2::Image1MouseDown(Qt::MouseButton button, QPoint pos)
{
    if (button != Qt::LeftButton)
        return;
    m_drag.FDragging = true;
    m_drag.FLastPos = pos;
}

void TForm2::Image1MouseMove(QPoint pos)
{
    if (m_drag.FDragging) {
        const std::optional<QPointF> held = m_frames->heldCentreInBox();
        Image1->move(viewgeometry::dragged(Image1->pos(), pos, m_drag.FLastPos));
        m_frames->keepFramesOnScreen(held);
        return;
    }
    setStatus(3, m_shown.pointerReadout(pos, Image1->size(), Image1->pictureSize(), TrueSky1 && TrueSky1->isChecked()));
}

std::optional<skyposition::SkyPoint> TForm2::pointerSkyAt(QPoint pointer) const
{
    return m_shown.pointerSkyAt(pointer, Image1->size(), Image1->pictureSize(), TrueSky1 && TrueSky1->isChecked());
}

void TForm2::redoPointerReadout()
{
    if (!m_hasControls || m_drag.FDragging)
        return;
    // The picture moved or changed under a resting pointer: the read-out
    // is of what lies under it now.
    const QPoint global = QCursor::pos();
    const QPoint onPicture = Image1->mapFromGlobal(global);
    if (isVisible() && ui.ScrollBox1->rect().contains(ui.ScrollBox1->mapFromGlobal(global))
        && Image1->rect().contains(onPicture))
        Image1MouseMove(onPicture);
    else if (!m_shown.CurrentImage.HasSkyCoordinates)
        setStatus(3, QString());
}

void TForm2::Image1MouseUp()
{
    m_drag.FDragging = false;
}

void TForm2::Image1MouseLeave()
{
    setStatus(3, QString());
}

void TForm2::Center1Click()
{
    // The point the menu was opened on: by the time the item is chosen the
    // pointer is on the menu (or anywhere, when the keyboard opened it).
    CenterImageAt(m_menuPoint);
}

void TForm2::CenterImageAt(QPoint pointer)
{
    const std::optional<QPointF> held = m_frames->heldCentreInBox();
    Image1->move(viewgeometry::centreImageAt(Image1->geometry(), ui.ScrollBox1->size(), pointer));
    m_frames->keepFramesOnScreen(held);
}

void TForm2::SetCoordinate1Click()
{
    for (const SourcePage page : {SourcePage::Images, SourcePage::Sun, SourcePage::Moon, SourcePage::SolSys,
                                  SourcePage::Surveys, SourcePage::SkyMaps})
        if (pageSheet(page) == ui.SelectImgSource->currentWidget())
            emit m_pageNotices.skyPositionTaken(page, m_shown.PointerSky.raDeg / 15, m_shown.PointerSky.decDeg);
}
