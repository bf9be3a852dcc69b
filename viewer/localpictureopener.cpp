#include "localpictureopener.h"

#include "dialogs.h"
#include "fitspicture.h"
#include "guarded.h"
#include "localpicture.h"
#include "ownpicture.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QWidget>

namespace {

// A large FITS file takes a second or two to read and stretch.
class BusyCursor
{
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

// Wider than any real picture's scale (an all-sky fisheye is some 600"/px).
constexpr double MaxTypedScale = 36000;

} // namespace

LocalPictureOpener::LocalPictureOpener(QWidget *window, QMenu *menu, PictureSink &sink, WindowHooks hooks,
                                       QObject *parent)
    : QObject(parent)
    , m_sink(sink)
    , m_hooks(std::move(hooks))
    , m_lastFolder(QDir::homePath())
{
    menu->addSeparator();
    OpenPicture1 = menu->addAction(QStringLiteral("&Open Picture..."));
    OpenPicture1->setObjectName(QStringLiteral("OpenPicture1"));
    OpenPicture1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    OpenPicture1->setShortcutContext(Qt::WindowShortcut);
    // The menu shows the key; the window makes it work while no menu is open.
    window->addAction(OpenPicture1);
    PictureScale1 = menu->addAction(QStringLiteral("Picture &Scale..."));
    PictureScale1->setObjectName(QStringLiteral("PictureScale1"));

    m_stretchGroup = new QActionGroup(this);
    m_stretchGroup->setExclusive(true);
    AutomaticStretch1 = menu->addAction(QStringLiteral("&Automatic Stretch"));
    AutomaticStretch1->setObjectName(QStringLiteral("AutomaticStretch1"));
    LinearStretch1 = menu->addAction(QStringLiteral("&Linear Stretch"));
    LinearStretch1->setObjectName(QStringLiteral("LinearStretch1"));
    for (QAction *item : {AutomaticStretch1, LinearStretch1}) {
        item->setCheckable(true);
        m_stretchGroup->addAction(item);
    }
    AutomaticStretch1->setChecked(true);

    connect(OpenPicture1, &QAction::triggered, this, [this] { OpenPicture1Click(); });
    connect(PictureScale1, &QAction::triggered, this, [this] { PictureScale1Click(); });
    // Only a choice the user makes restretches; setChecked from the program
    // gives no triggered.
    connect(m_stretchGroup, &QActionGroup::triggered, this, [this] { StretchClick(); });
    updateItems();
}

LocalPictureOpener::~LocalPictureOpener() = default;

void LocalPictureOpener::OpenPicture1Click()
{
    FileDialogOptions options;
    options.title = QStringLiteral("Open Picture");
    options.initialFolder = m_lastFolder;
    options.nameFilters = localPictureFilter().split(QStringLiteral(";;"));
    const std::optional<QString> path = dialogs().openFile(options);
    if (path)
        openPicture(*path);
}

void LocalPictureOpener::openPicture(const QString &path)
{
    guarded([&] {
        m_lastFolder = QFileInfo(path).absolutePath();
        const StretchKind stretch = LinearStretch1->isChecked() ? StretchKind::Linear : StretchKind::Automatic;
        Shown shown;
        {
            const BusyCursor busy;
            const LocalPicture picture = openLocalPicture(path, stretch);
            shown.picture = ownSourcePicture(picture, m_typedScale);
            shown.fitsFile = picture.fitsFile;
            shown.hasSkyCoordinates = picture.wcs.hasSkyCoordinates();
            shown.note = skyCoordinatesNote(picture.wcs);
        }
        show(shown);
    });
}

void LocalPictureOpener::show(const Shown &shown)
{
    // The window forgets the picture this showed before (pictureReplaced).
    m_sink.showSourcePicture(shown.picture);
    m_shown = std::make_unique<Shown>(shown);
    m_hooks.showNote(shown.note);
    updateItems();
}

void LocalPictureOpener::PictureScale1Click()
{
    if (!m_shown || m_shown->hasSkyCoordinates)
        return;
    NumberInputOptions options;
    options.title = QStringLiteral("Picture Scale");
    options.label = QStringLiteral("Arc-seconds per pixel (0: none):");
    options.value = m_shown->picture.scaleArcsecPerPixel;
    options.minimum = 0;
    options.maximum = MaxTypedScale;
    options.decimals = 3;
    const std::optional<double> typed = dialogs().inputNumber(options);
    if (!typed)
        return;
    m_typedScale = *typed > 0 ? *typed : 0;
    m_shown->picture.scaleArcsecPerPixel = m_typedScale;
    m_sink.describeComingPicture(m_typedScale, m_shown->picture.info);
    m_hooks.showNote(m_shown->note); // the same picture, with the same note
    m_sink.refreshPictureView(false);
}

void LocalPictureOpener::StretchClick()
{
    if (!m_shown || !m_shown->fitsFile)
        return;
    guarded([this] {
        const StretchKind stretch = LinearStretch1->isChecked() ? StretchKind::Linear : StretchKind::Automatic;
        QImage picture;
        {
            const BusyCursor busy;
            picture = stretchedFitsPicture(*m_shown->fitsFile, stretch);
        }
        m_shown->picture.picture = picture;
        m_hooks.replacePixels(picture);
    });
}

void LocalPictureOpener::pictureReplaced()
{
    m_shown.reset();
    updateItems();
}

void LocalPictureOpener::updateItems()
{
    PictureScale1->setEnabled(m_shown && !m_shown->hasSkyCoordinates);
    const bool fits = m_shown && m_shown->fitsFile;
    AutomaticStretch1->setEnabled(fits);
    LinearStretch1->setEnabled(fits);
}
