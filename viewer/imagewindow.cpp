#include "imagewindow.h"

#include "accessibility.h"
#include "cachenote.h"
#include "dialogs.h"
#include "framedpicture.h"
#include "framingwindow.h"
#include "guarded.h"
#include "interfacefont.h"
#include "korvaneerror.h"
#include "localpictureopener.h"
#include "numberbox.h"
#include "overlaygeometry.h"
#include "pagebuttons.h"
#include "picturecache.h"
#include "picturefile.h"
#include "savefile.h"
#include "settings.h"
#include "skyposition.h"
#include "skyprojection.h"
#include "startupfiles.h"
#include "statustexts.h"
#include "viewgeometry.h"

#include <QAction>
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

// Panel widths of the status bar. The first four describe the picture and
// the pointer; the fifth says when the picture came from the picture cache.
constexpr int StatusPanelWidths[7] = {150, 120, 180, 200, 150, 100, 150};
constexpr int WrittenStatusPanels = 4;

// The longest text each written panel must show whole, in the program's own
// words: a picture of five-digit sides, a scale of four integer digits, a
// field of view of three, and the pointer at the south pole of a picture
// shown at the largest zoom.
QString longestStatusText(int panel)
{
    switch (panel) {
    case 0:
        return statustexts::resolutionText(88888, 88888);
    case 1:
        return overlaygeometry::scalePanelText(8888.888);
    case 2:
        return statustexts::pictureFovText(888.8, 888.8);
    case 3:
        return skyposition::pointerText(skyposition::SkyPoint{23.999 * 15, -89.999}, 9478);
    default:
        return QString();
    }
}

// A status panel as wide as its design width while the bar has room. The
// seven design widths add up to more than the window's 999 pixels: the
// panels that are never written give way, down to nothing, so that the
// written ones, never narrower than their longest text, are seen whole.
// A written panel measures that text in its own font and margins, which the
// style sheet gives it when the window is first shown (not at start).
class StatusPanel : public QLabel
{
public:
    StatusPanel(int designWidth, const QString &longestText, QWidget *parent)
        : QLabel(parent)
        , m_designWidth(designWidth)
        , m_longestText(longestText)
    {
        if (!m_longestText.isEmpty())
            setFixedWidth(m_designWidth);
    }
    // The status bar, 19 pixels high, sets the height; asking the label
    // would style it while the window is built instead of when it is shown.
    QSize sizeHint() const override { return {m_designWidth, PanelHeight}; }
    QSize minimumSizeHint() const override { return {0, PanelHeight}; }

protected:
    bool event(QEvent *event) override
    {
        const bool handled = QLabel::event(event);
        if (event->type() == QEvent::Polish && !m_longestText.isEmpty()) {
            const QMargins margins = contentsMargins();
            // a pixel to spare on either side
            const int needed = fontMetrics().horizontalAdvance(m_longestText) + margins.left() + margins.right()
                               + 2 * margin() + 2;
            setFixedWidth(std::max(m_designWidth, needed));
        }
        return handled;
    }

private:
    static constexpr int PanelHeight = 17;
    int m_designWidth;
    QString m_longestText;
};
constexpr int CacheNotePanel = 4;

QString workingFolder()
{
    return QDir::currentPath();
}

QString imageWindowStyleSheet()
{
    // Segoe UI, or where it is missing a face of close widths, as in the main
    // window: the window's captions are laid out for those widths.
    static const QString family = fontFamilyDeclaration(
        {QStringLiteral("Segoe UI"), QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"),
         QStringLiteral("Arial")});
    return QStringLiteral(R"(
QWidget { %1 font-size: 12px; color: yellow; background-color: black; }
QLabel, QCheckBox { background-color: transparent; color: yellow; }
QCheckBox::indicator { width: 11px; height: 11px; border: 1px solid #a0a0a0; background-color: black; }
QCheckBox::indicator:checked { background-color: yellow; }
QCheckBox::indicator:disabled { border-color: #505050; }
QLabel#Label1, QLabel#Label3, QLabel#Label5, QLabel#Label7, QLabel#Label9 { color: red; font-weight: bold; }
QFrame#Panel3 { border: 1px solid #404040; }
QListWidget, QComboBox, QLineEdit { background-color: black; color: yellow; border: 1px solid #505050; }
QListWidget::item:selected { background-color: #3060a0; color: white; }
QListWidget::indicator { width: 11px; height: 11px; border: 1px solid #a0a0a0; background-color: black; }
QListWidget::indicator:checked { background-color: yellow; }
QPushButton { background-color: #202020; color: #e0e0e0; border: 1px solid #505050; padding: 0px; }
QPushButton:disabled { color: #707070; }
QPushButton:checked { background-color: #606060; color: white; }
QPushButton:hover { background-color: #383838; }
QTabWidget::pane { border: 1px solid #505050; }
QTabBar::tab { background-color: #303030; color: #e0e0e0; border: 1px solid #505050; padding: 2px 3px; margin: 1px; }
QTabBar::tab:selected { background-color: #606060; color: white; }
QStatusBar, QStatusBar QLabel { background-color: #202020; color: #e0e0e0; font-size: 11px; }
QStatusBar QLabel { border-right: 1px solid #505050; padding-left: 2px; }
QMenu { background-color: #303030; color: #f0f0f0; }
QMenu::item:selected { background-color: #606060; }
QMenu::item:disabled { color: #808080; }
ImageBox { background-color: #202020; }
)").arg(family);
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
    PanelList1 = PopupMenu1->addAction(QStringLiteral("Panel &List..."));
    PanelList1->setObjectName(QStringLiteral("PanelList1"));
    SaveFraming1 = PopupMenu1->addAction(QStringLiteral("&Save Framing..."));
    SaveFraming1->setObjectName(QStringLiteral("SaveFraming1"));
    OpenFraming1 = PopupMenu1->addAction(QStringLiteral("&Open Framing..."));
    OpenFraming1->setObjectName(QStringLiteral("OpenFraming1"));
    SaveFramedPicture1 = PopupMenu1->addAction(QStringLiteral("Save &Framed Picture..."));
    SaveFramedPicture1->setObjectName(QStringLiteral("SaveFramedPicture1"));
    PopupMenu1->addSeparator();
    PictureCache1 = PopupMenu1->addAction(QStringLiteral("&Picture Cache..."));
    PictureCache1->setObjectName(QStringLiteral("PictureCache1"));
    LocalPictureOpener::WindowHooks hooks;
    hooks.showNote = [this](const QString &note) { showCacheNote(note); };
    hooks.replacePixels = [this](const QImage &picture) { Image1->setPicture(picture); };
    m_localPictures = new LocalPictureOpener(this, PopupMenu1, *this, std::move(hooks), this);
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
    connect(Image1, &PictureControl::contextMenuAt, this, [this](QPoint global) {
        m_menuPoint = ui.ScrollBox1->mapFromGlobal(global);
        PopupMenu1->popup(global);
    });
    connect(PaintBox1, &FrameBox::mousePressed, this, [this](Qt::MouseButton b, QPoint p) { PaintBox1MouseDown(b, p); });
    connect(PaintBox1, &FrameBox::mouseMoved, this, [this](QPoint p) { PaintBox1MouseMove(p); });
    connect(PaintBox1, &FrameBox::mouseReleased, this, [this] { PaintBox1MouseUp(); });

    connect(Center1, &QAction::triggered, this, [this] { Center1Click(); });
    connect(SetCoordinate1, &QAction::triggered, this, [this] { SetCoordinate1Click(); });
    connect(PictureCache1, &QAction::triggered, this, [this] { PictureCache1Click(); });

    connect(ui.FramingButton, &QPushButton::clicked, this, [this] { FramingButtonClick(); });
    connect(TrueSky1, &QAction::triggered, this, [this] { TrueSky1Click(); });
    connect(PanelList1, &QAction::triggered, this, [this] { FramingButtonClick(); });
    connect(SaveFraming1, &QAction::triggered, this, [this] { SaveFraming1Click(); });
    connect(OpenFraming1, &QAction::triggered, this, [this] { OpenFraming1Click(); });
    connect(SaveFramedPicture1, &QAction::triggered, this, [this] { SaveFramedPicture1Click(); });
    connect(m_framing, &FramingWindow::layoutChanged, this, [this] { UpdateFovOverlay(); });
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
    Image1->setPicture(source.picture);
    CurrentImage.ScaleArcsecPerPixel = source.scaleArcsecPerPixel;
    m_ownSkyMapping = source.skyMapping;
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

void TForm2::describeComingPicture(double scaleArcsecPerPixel, const InfoLines &info)
{
    CurrentImage.ScaleArcsecPerPixel = scaleArcsecPerPixel;
    showInfoLines(info);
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
    setStatus(CacheNotePanel, note);
}

void TForm2::PictureCache1Click()
{
    guarded([] {
        PictureCache *cache = pictureCache();
        if (!cache) {
            dialogs().message(QStringLiteral("The picture cache is off."));
            return;
        }
        const CacheUsage usage = cache->usage();
        const QString summary = cachenote::summary(usage, cache->limitBytes(), cache->folder());
        if (usage.entries == 0) {
            dialogs().message(summary);
            return;
        }
        if (dialogs().confirm(summary + QStringLiteral("\n\nEmpty the picture cache?")) && !cache->clear())
            dialogs().message(QStringLiteral("Some pictures could not be removed from the picture cache (%1).")
                                  .arg(cache->folder()));
    });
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
    setStatus(2, statustexts::pictureFovText(CurrentImage.FovWidthDeg, CurrentImage.FovHeightDeg));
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
        Image1->move(viewgeometry::dragged(Image1->pos(), pos, FLastPos));
        return;
    }
    const auto sky = pointerSkyAt(pos);
    if (!sky) {
        setStatus(3, QString());
        return;
    }
    PointerSky = *sky;
    setStatus(3, skyposition::pointerText(*sky, Image1->width()));
}

std::optional<skyposition::SkyPoint> TForm2::pointerSkyAt(QPoint pointer) const
{
    // A picture's own mapping is the only one it has; the projection about
    // the centre replaces the flat mapping only when the user asks for it.
    const std::shared_ptr<const SkyMapping> mapping =
        m_ownSkyMapping || (TrueSky1 && TrueSky1->isChecked()) ? skyMapping() : nullptr;
    if (mapping && !Image1->size().isEmpty())
        return mapping->pixelToSky(displayedToPicture(QPointF(pointer), Image1->pictureSize(), Image1->size()));
    return skyposition::pointerSky(CurrentImage, Image1->size(), pointer);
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
    Image1->move(viewgeometry::centreImageAt(Image1->geometry(), ui.ScrollBox1->size(), pointer));
}

void TForm2::SetCoordinate1Click()
{
    emit skyPositionTaken(ui.SelectImgSource->currentWidget(), PointerSky.raDeg / 15, PointerSky.decDeg);
}

// ---------------------------------------------------------------------------
// Camera frame

void TForm2::UpdateFovOverlay()
{
    setStatus(1, overlaygeometry::scalePanelText(CurrentImage.ScaleArcsecPerPixel));
    const auto sides = overlaygeometry::frameSides(CameraOptics, ui.CheckBox2->isChecked());
    const mosaicgeometry::MosaicLayout layout = framingLayout();
    ui.Label16->setText(layout.across * layout.down > 1 ? mosaicgeometry::mosaicSizeText(layout, sides)
                                                        : overlaygeometry::frameSizeText(sides));
    if (!ui.CheckBox1->isChecked()) {
        PaintBox1->setOn(false);
        showPanelList();
        return;
    }
    PaintBox1->setOn(true);
    // Without a scale or pixels the frame has no size and nothing is drawn.
    const auto size = overlaygeometry::frameSize(sides, CurrentImage.ScaleArcsecPerPixel, Image1->pictureSize(),
                                                 Image1->size());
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
    return PaintBox1->pos() + QPoint(m_frameMargin.width(), m_frameMargin.height());
}

QPointF TForm2::mosaicCentreOnPicture() const
{
    const QSize frame = PaintBox1->size() - 2 * m_frameMargin;
    const QPointF inView = mosaicgeometry::frameCentre(frameTopLeft(), frame) - QPointF(Image1->pos());
    const QSize picture = Image1->pictureSize();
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
        if (const auto north = mapping->northAngleDeg(middle))
            angle += *north;
    }
    angle = std::fmod(angle, 360);
    return angle < 0 ? angle + 360 : angle;
}

void TForm2::layOutFrames(QSize frame)
{
    const QPoint topLeft = frameTopLeft();
    mosaicgeometry::MosaicLayout drawn = framingLayout();
    drawn.angleDeg = drawnAngleDeg();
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
    const int marginX = std::max(0, int(std::ceil(reachX - frame.width() / 2.0)) + 2);
    const int marginY = std::max(0, int(std::ceil(reachY - frame.height() / 2.0)) + 2);
    m_frameMargin = QSize(marginX, marginY);
    const QPointF offset(marginX, marginY);
    PaintBox1->setGeometry(QRect(topLeft - QPoint(marginX, marginY), frame + 2 * m_frameMargin));
    PaintBox1->setMosaic(mosaicgeometry::panels(drawn, panel, centre + offset), handle + offset,
                         (edge[0] + edge[1]) / 2 + offset);
}

bool TForm2::pictureMirrored() const
{
    const std::shared_ptr<const SkyMapping> mapping = skyMapping();
    const QSize picture = Image1->pictureSize();
    return mapping && eastIsClockwise(*mapping, QPointF(picture.width() / 2.0, picture.height() / 2.0)).value_or(false);
}

std::optional<QPointF> TForm2::rotationHandle() const
{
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
            const QRect screenArea = screen() ? screen()->availableGeometry() : QRect();
            const QPoint beside = frameGeometry().topRight() + QPoint(1, 0);
            if (screenArea.contains(QRect(beside, m_framing->size())))
                m_framing->move(beside);
            else
                m_framing->move(ui.ScrollBox1->mapToGlobal(
                    QPoint(ui.ScrollBox1->width() - m_framing->width() - 8, 8)));
            m_framing->setProperty("placed", true);
        }
        m_framing->show();
    }
    m_framing->raise();
    m_framing->activateWindow();
    showPanelList();
}

void TForm2::TrueSky1Click()
{
    guarded([this] {
        changeSetting(&Settings::trueSkyPositions,
                      TrueSky1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

void TForm2::CheckBox1Click()
{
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
    PaintBox1->move(overlaygeometry::centredFrame(ui.ScrollBox1->size(), size)
                    - QPoint(m_frameMargin.width(), m_frameMargin.height()));
    showPanelList();
}

QPoint TForm2::toImage1(QPoint inPaintBox) const
{
    return PaintBox1->pos() + inPaintBox - Image1->pos();
}

bool TForm2::pressOnFrames(QPoint pos) const
{
    if (!PaintBox1->hasMosaic())
        return true;
    // Within the mosaic's outline, its pen included: the rest of the box
    // is picture.
    mosaicgeometry::MosaicLayout drawn = framingLayout();
    drawn.angleDeg = drawnAngleDeg();
    const QSize frame = PaintBox1->size() - 2 * m_frameMargin;
    const QPointF centre(PaintBox1->width() / 2.0, PaintBox1->height() / 2.0);
    const QPolygonF edge = mosaicgeometry::outline(drawn, QSizeF(frame) + QSizeF(4, 4), centre);
    return edge.containsPoint(QPointF(pos), Qt::OddEvenFill);
}

void TForm2::PaintBox1MouseDown(Qt::MouseButton button, QPoint pos)
{
    if (!ui.CheckBox1->isChecked() || button != Qt::LeftButton)
        return;
    const QPointF inBox = QPointF(PaintBox1->pos() + pos);
    if (const std::optional<QPointF> knob = rotationHandle();
        knob && mosaicgeometry::hitsHandle(*knob, inBox, mosaicgeometry::HandleRadius + 2)) {
        m_frameDrag = FrameDrag::Knob;
        m_angleAtPress = framingLayout().angleDeg;
        m_knobPress = inBox;
    } else if (!pressOnFrames(pos)) {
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
        const double turned = mosaicgeometry::draggedAngleDeg(0, centre, m_knobPress, QPointF(PaintBox1->pos() + pos));
        layout.angleDeg = m_angleAtPress + (pictureMirrored() ? -turned : turned);
        m_framing->setLayout(layout);
        return;
    }
    PaintBox1->move(viewgeometry::dragged(PaintBox1->pos(), pos, FLastPos));
}

void TForm2::PaintBox1MouseUp()
{
    if (m_frameDrag == FrameDrag::Picture) {
        m_frameDrag = FrameDrag::Frames;
        Image1MouseUp();
        return;
    }
    if (ui.CheckBox1->isChecked()) {
        FDragging = false;
        showPanelList();
    }
}

// ---------------------------------------------------------------------------
// Picture catalogue

QVector<imgdata> TForm2::takeStartupCatalogue()
{
    return std::exchange(m_startupCatalogue, {});
}

// ---------------------------------------------------------------------------
// Framing plans

FramingPlan TForm2::currentPlan() const
{
    FramingPlan plan;
    // The object line names the target; its first line is the name.
    plan.targetName = ui.Label4->text().section(QLatin1Char('\n'), 0, 0).trimmed().left(200);
    if (m_pictureOrigin)
        plan.source = *m_pictureOrigin;
    plan.request = m_pictureRequest;
    plan.hasSkyCoordinates = CurrentImage.HasSkyCoordinates;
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
    ui.CheckBox1->setChecked(true);
    m_framing->setLayout(plan.layout);
    UpdateFovOverlay();
    // The mosaic's centre from the picture's pixels to where the picture
    // is shown now.
    const QSize picture = Image1->pictureSize();
    if (picture.isEmpty())
        return;
    const QPointF centre(Image1->x() + plan.mosaicCentre.x() * Image1->width() / picture.width(),
                         Image1->y() + plan.mosaicCentre.y() * Image1->height() / picture.height());
    const QSize frame = PaintBox1->size() - 2 * m_frameMargin;
    const QPoint topLeft(int(std::lround(centre.x() - frame.width() / 2.0)),
                         int(std::lround(centre.y() - frame.height() / 2.0)));
    PaintBox1->move(topLeft - QPoint(m_frameMargin.width(), m_frameMargin.height()));
    UpdateFovOverlay();
}

namespace {
FileDialogOptions planDialog(const QString &title)
{
    FileDialogOptions options;
    options.title = title;
    options.defaultSuffix = QStringLiteral("kfp");
    options.nameFilters = {QStringLiteral("Framing Plans (*.kfp)"), QStringLiteral("All Files (*)")};
    return options;
}
} // namespace

void TForm2::SaveFraming1Click()
{
    guarded([this] {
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
        framingplan::writePlan(*path, plan);
    });
}

void TForm2::OpenFraming1Click()
{
    guarded([this] {
        const std::optional<QString> path = dialogs().openFile(planDialog(QStringLiteral("Open Framing")));
        if (!path)
            return;
        // Read and checked whole before anything changes.
        const FramingPlan plan = framingplan::readPlan(*path, settings());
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
        if (Image1->picture().isNull())
            return;
        FileDialogOptions options;
        options.title = QStringLiteral("Save Framed Picture");
        options.defaultSuffix = QStringLiteral("png");
        options.nameFilters = {QStringLiteral("PNG Pictures (*.png)"), QStringLiteral("All Files (*)")};
        options.confirmOverwrite = true;
        const std::optional<QString> path = dialogs().saveFile(options);
        if (!path)
            return;
        FramingPlan plan = currentPlan();
        // The frames as drawn: turned with the picture's north.
        plan.layout.angleDeg = drawnAngleDeg();
        const std::vector<mosaicgeometry::Panel> panels =
            ui.CheckBox1->isChecked() ? framedpicture::planPanels(plan) : std::vector<mosaicgeometry::Panel>();
        plan.layout = framingLayout();
        const QImage framed = framedpicture::framedPicture(Image1->picture(), panels, framedpicture::captionLines(plan));
        writeFileAtomically(*path, framedpicture::framedPicturePng(framed));
    });
}
