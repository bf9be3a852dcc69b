#include "imagewindow.h"

#include "picturesolving.h"
#include "solvefield.h"

#include "accessibility.h"
#include "cachereview.h"
#include "dialogs.h"
#include "framingwindow.h"
#include "guarded.h"
#include "imagewindowstyle.h"
#include "localpictureopener.h"
#include "overlaygeometry.h"
#include "pagebuttons.h"
#include "picturecache.h"
#include "picturefile.h"
#include "settings.h"
#include "skyposition.h"
#include "skyprojection.h"
#include "startupfiles.h"
#include "statuspanel.h"
#include "statustexts.h"
#include "viewgeometry.h"

#include <QAction>
#include <QCursor>
#include <QDir>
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

namespace {

QString workingFolder()
{
    return QDir::currentPath();
}

} // namespace

TForm2::TForm2(QWidget *parent, ImageWindowStartupFiles *startupFiles, const CameraOpticsData &optics,
               Controls controls)
    : QWidget(parent, Qt::Window)
    , CameraOptics(optics)
{
    if (startupFiles)
        takeStartupFiles(*startupFiles);
    else {
        ImageWindowStartupFiles files(workingFolder());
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
    emit controlsBuilt();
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
    Image1 = ui.ScrollBox1->Image1;
    PaintBox1 = ui.ScrollBox1->PaintBox1;
    m_framing = new FramingWindow(this);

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
    TrueSky1 = PopupMenu1->addAction(QStringLiteral("&True Sky Positions"));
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
    m_solving = new PictureSolving(this, PopupMenu1, solvingHooks(), this);
}

PictureSolving::WindowHooks TForm2::solvingHooks()
{
    PictureSolving::WindowHooks hooks;
    hooks.picture = [this] { return Image1->picture(); };
    hooks.hints = [this] {
        solvefield::SolveHints hints;
        // The picture's own scale, else the one the camera and telescope give.
        hints.scaleArcsecPerPixel = CurrentImage.ScaleArcsecPerPixel > 0 ? CurrentImage.ScaleArcsecPerPixel : 0;
        if (CurrentImage.HasSkyCoordinates) {
            hints.centre = SkyPoint{CurrentImage.CentreRaDeg, CurrentImage.CentreDecDeg};
            const QSize size = Image1->pictureSize();
            // Twice the picture's half-diagonal, at least a degree.
            hints.radiusDeg = std::max(1.0, std::hypot(size.width(), size.height()) * hints.scaleArcsecPerPixel / 3600);
        }
        return hints;
    };
    hooks.mapping = [this] { return m_ownSkyMapping ? skyMapping() : nullptr; };
    hooks.takeSky = [this](std::shared_ptr<const SkyMapping> mapping, double scale) {
        takeSkyMapping(std::move(mapping), scale, SkyReadOut::Always);
    };
    hooks.setCameraAngle = [this](double angle) {
        mosaicgeometry::MosaicLayout layout = framingLayout();
        layout.angleDeg = angle;
        m_framing->setLayout(layout);
    };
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
    connect(ui.Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(ui.Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    // The check boxes act on every change of their state: a screen reader's
    // Toggle and the program change it without the clicked signal.
    connect(ui.CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    connect(ui.CheckBox2, &QCheckBox::toggled, this, [this] { CheckBox2Click(); });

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
    connect(PaintBox1, &FrameBox::contextMenuAt, this, popUp);
    connect(PaintBox1, &FrameBox::mousePressed, this, [this](Qt::MouseButton b, QPoint p) { PaintBox1MouseDown(b, p); });
    connect(PaintBox1, &FrameBox::mouseMoved, this, [this](QPoint p) { PaintBox1MouseMove(p); });
    connect(PaintBox1, &FrameBox::mouseReleased, this, [this] { PaintBox1MouseUp(); });
    connect(PaintBox1, &FrameBox::mouseLeft, this, [this] { Image1MouseLeave(); });

    connect(Center1, &QAction::triggered, this, [this] { Center1Click(); });
    connect(SetCoordinate1, &QAction::triggered, this, [this] { SetCoordinate1Click(); });
    connect(PictureCache1, &QAction::triggered, this, [this] { PictureCache1Click(); });

    connect(ui.FramingButton, &QPushButton::clicked, this, [this] { FramingButtonClick(); });
    connect(TrueSky1, &QAction::triggered, this, [this] {
        TrueSky1Click();
        if (m_ownSkyMapping && m_ownSkyReadOut == SkyReadOut::WhenTrueSky)
            SetCoordinate1->setEnabled(TrueSky1->isChecked());
    });
    connect(PanelList1, &QAction::triggered, this, [this] { FramingButtonClick(); });
    connect(SaveFraming1, &QAction::triggered, this, [this] { SaveFraming1Click(); });
    connect(OpenFraming1, &QAction::triggered, this, [this] { OpenFraming1Click(); });
    connect(SaveFramedPicture1, &QAction::triggered, this, [this] { SaveFramedPicture1Click(); });
    connect(m_framing, &FramingWindow::layoutChanged, this, [this] { UpdateFovOverlay(); });
    connect(m_framing, &FramingWindow::centreTyped, this,
            [this](const skyposition::SkyPoint &centre) { moveFramesTo(centre); });
    connect(Image1, &PictureControl::framesMovedByKey, this, [this](QPoint step) { moveFramesBy(step); });
    connect(m_framing, &FramingWindow::openChanged, this, [this] { UpdateFovOverlay(); });
}

// ---------------------------------------------------------------------------
// Start-up, size and notices

void TForm2::FormCreate()
{
    ImageWindowStartupFiles files(workingFolder());
    takeStartupFiles(files);
    if (m_hasControls)
        showStartupResults();
}

// The file steps of the creation handler, in its order. The start-up stops
// at the first file that fails; the window is created all the same.
void TForm2::takeStartupFiles(ImageWindowStartupFiles &files)
{
    m_startupOptics = CameraOptics;
    CurrentImage.ScaleArcsecPerPixel = 1.0;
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
        Button5Click();
    UpdateFovOverlay();
    CameraOptics = latest;
    UpdateFovOverlay();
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
    if (!event->spontaneous() && m_framing)
        m_framing->hide();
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
    if (i == 1) {
        CameraOptics = optics;
        // Controls built later draw the frame from CameraOptics then.
        if (m_hasControls)
            UpdateFovOverlay();
    } else if (i == 2) {
        // The "Images" page reads the catalogue again and reports its errors
        // now: it needs its controls.
        ensureControls();
        emit catalogueChanged();
    }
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
    CurrentImage.ScaleArcsecPerPixel = source.scaleArcsecPerPixel;
    m_ownSkyMapping = source.skyMapping;
    m_ownSkyReadOut = SkyReadOut::Always;
    m_pictureOrigin = source.origin;
    m_pictureRequest = source.request;
    if (source.sky == SourcePicture::Sky::Centre) {
        CurrentImage.CentreRaDeg = source.centreRaDeg;
        CurrentImage.CentreDecDeg = source.centreDecDeg;
        CurrentImage.HasSkyCoordinates = true;
        SetCoordinate1->setEnabled(true);
    } else if (source.sky == SourcePicture::Sky::None) {
        CurrentImage.HasSkyCoordinates = false;
        SetCoordinate1->setEnabled(false);
    }
    showInfoLines(source.info);
    showCacheNote(source.cacheNote);
    if (source.fitView)
        FitImage();
    ShowImageInfo();
    UpdateFovOverlay();
}

std::shared_ptr<const SkyMapping> TForm2::skyMapping() const
{
    if (!CurrentImage.HasSkyCoordinates)
        return nullptr;
    if (m_ownSkyMapping)
        return m_ownSkyMapping;
    const auto accuracy = m_pictureOrigin && skyAccuracy(*m_pictureOrigin) == SkyAccuracy::Approximate
                              ? TanProjection::Accuracy::Approximate
                              : TanProjection::Accuracy::Exact;
    const auto projection = TanProjection::forImage(CurrentImage, accuracy);
    if (!projection)
        return nullptr;
    return std::make_shared<TanProjection>(*projection);
}

void TForm2::setPictureOrigin(std::optional<PictureSource> origin, const QString &request)
{
    m_ownSkyMapping.reset();
    m_pictureOrigin = origin;
    m_pictureRequest = request;
}

void TForm2::takeSkyMapping(std::shared_ptr<const SkyMapping> mapping, double scaleArcsecPerPixel, SkyReadOut readOut)
{
    const QSize picture = Image1->pictureSize();
    const auto centre = mapping ? mapping->pixelToSky(QPointF(picture.width() / 2.0, picture.height() / 2.0))
                                : std::nullopt;
    if (!centre || !(scaleArcsecPerPixel > 0))
        return;
    m_ownSkyMapping = std::move(mapping);
    m_ownSkyReadOut = readOut;
    CurrentImage.ScaleArcsecPerPixel = scaleArcsecPerPixel;
    CurrentImage.CentreRaDeg = centre->raDeg;
    CurrentImage.CentreDecDeg = centre->decDeg;
    CurrentImage.HasSkyCoordinates = true;
    // Without the read-out there is no pointed position to copy.
    SetCoordinate1->setEnabled(readOut == SkyReadOut::Always || (TrueSky1 && TrueSky1->isChecked()));
    ShowImageInfo();
    UpdateFovOverlay();
}

void TForm2::describeComingPicture(double scaleArcsecPerPixel, const InfoLines &info)
{
    CurrentImage.ScaleArcsecPerPixel = scaleArcsecPerPixel;
    showInfoLines(info);
    // The note said where the picture described before came from; it does
    // not describe the one asked for, even when that one never comes.
    showCacheNote({});
    UpdateFovOverlay();
}

void TForm2::refreshPictureView(bool fitView)
{
    if (fitView)
        FitImage();
    ShowImageInfo();
    UpdateFovOverlay();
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
    showPicture(readPictureFile(QDir(workingFolder()).filePath(fileName)));
}

void TForm2::showPicture(const QImage &picture)
{
    if (m_localPictures)
        m_localPictures->pictureReplaced();
    Image1->setPicture(picture);
    showCacheNote({});
    UpdateFovOverlay();
}

// ---------------------------------------------------------------------------
// View

void TForm2::ShowImageInfo()
{
    const QSize picture = Image1->pictureSize();
    setViewGeometry(viewgeometry::shapeToPicture(Image1->geometry(), picture, ui.ScrollBox1->size()));
    CurrentImage.PixelWidth = picture.width();
    CurrentImage.FovWidthDeg = picture.width() * CurrentImage.ScaleArcsecPerPixel / 3600;
    CurrentImage.PixelHeight = picture.height();
    CurrentImage.FovHeightDeg = picture.height() * CurrentImage.ScaleArcsecPerPixel / 3600;
    setStatus(0, statustexts::resolutionText(picture.width(), picture.height()));
    // A picture without a scale (one of the user's, none typed) has no field
    // to show either.
    setStatus(2, CurrentImage.ScaleArcsecPerPixel > 0
                     ? statustexts::pictureFovText(CurrentImage.FovWidthDeg, CurrentImage.FovHeightDeg)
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
    UpdateFovOverlay();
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
        viewgeometry::wheelZoom(wheelDelta, Image1->geometry(), ui.ScrollBox1->size(), PaintBox1->geometry());
    if (!step.changed)
        return;
    // Held frames stay on their sky; the single frame keeps its centre on
    // the screen.
    if (!m_anchor)
        PaintBox1->move(step.overlayTopLeft);
    setViewGeometry(step.view);
}

void TForm2::Image1MouseDown(Qt::MouseButton button, QPoint pos)
{
    if (button != Qt::LeftButton)
        return;
    FDragging = true;
    FLastPos = pos;
}

void TForm2::Image1MouseMove(QPoint pos)
{
    if (FDragging) {
        const std::optional<QPointF> held = heldCentreInBox();
        Image1->move(viewgeometry::dragged(Image1->pos(), pos, FLastPos));
        keepFramesOnScreen(held);
        return;
    }
    const auto sky = pointerSkyAt(pos);
    if (!sky) {
        setStatus(3, QString());
        return;
    }
    PointerSky = *sky;
    const std::shared_ptr<const SkyMapping> mapping = pointerMapping();
    setStatus(3, mapping && !mapping->isApproximate() ? skyposition::exactPointerText(*sky, Image1->width())
                                                      : skyposition::pointerText(*sky, Image1->width()));
}

std::shared_ptr<const SkyMapping> TForm2::pointerMapping() const
{
    // A picture's own mapping is the only one it has; the projection about
    // the centre replaces the flat mapping only when the user asks for it.
    return m_ownSkyMapping || (TrueSky1 && TrueSky1->isChecked()) ? skyMapping() : nullptr;
}

std::optional<skyposition::SkyPoint> TForm2::pointerSkyAt(QPoint pointer) const
{
    const bool trueSky = TrueSky1 && TrueSky1->isChecked();
    // A catalogue picture reads out its sky only when asked, as it never
    // did before it had a mapping.
    if (m_ownSkyMapping && m_ownSkyReadOut == SkyReadOut::WhenTrueSky && !trueSky)
        return std::nullopt;
    const std::shared_ptr<const SkyMapping> mapping = pointerMapping();
    if (mapping && !Image1->size().isEmpty()) {
        // The sky under the middle of the screen pixel pointed at, not its
        // top-left corner.
        const QPointF middle = QPointF(pointer) + QPointF(0.5, 0.5);
        return mapping->pixelToSky(displayedToPicture(middle, Image1->pictureSize(), Image1->size()));
    }
    return skyposition::pointerSky(CurrentImage, Image1->size(), pointer);
}

void TForm2::redoPointerReadout()
{
    if (!m_hasControls || FDragging)
        return;
    // The picture moved or changed under a resting pointer: the read-out
    // is of what lies under it now.
    const QPoint global = QCursor::pos();
    const QPoint onPicture = Image1->mapFromGlobal(global);
    if (isVisible() && ui.ScrollBox1->rect().contains(ui.ScrollBox1->mapFromGlobal(global))
        && Image1->rect().contains(onPicture))
        Image1MouseMove(onPicture);
    else if (!CurrentImage.HasSkyCoordinates)
        setStatus(3, QString());
}

void TForm2::Image1MouseUp()
{
    FDragging = false;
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
    const std::optional<QPointF> held = heldCentreInBox();
    Image1->move(viewgeometry::centreImageAt(Image1->geometry(), ui.ScrollBox1->size(), pointer));
    keepFramesOnScreen(held);
}

void TForm2::SetCoordinate1Click()
{
    emit skyPositionTaken(ui.SelectImgSource->currentWidget(), PointerSky.raDeg / 15, PointerSky.decDeg);
}
