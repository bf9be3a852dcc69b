/*
 * Adds the picture items to a popup menu and carries them out: choosing a file, reading it on a
 * worker thread through readWithProgress, then passing the result to the PictureSink and the
 * window hooks. m_reading is set for the length of a reading; updateItems disables the items while
 * it is set, and openPicture and StretchClick return early then. The picture last shown is kept in
 * m_shown. pictureReplaced clears it, held and restore copy it out and back, and updateItems
 * enables the scale and stretch items from it. A new stretch rereads the kept FITS file and swaps
 * only the pixels, unless the file changed on disk.
 */
#include "localpictureopener.h"

#include "dialogs.h"
#include "guarded.h"
#include "localpicture.h"
#include "ownpicture.h"

#include <QAction>
#include <QActionGroup>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMenu>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <exception>
#include <new>

namespace {

// Wider than any real picture's scale (an all-sky fisheye is some 600"/px).
constexpr double MaxTypedScale = 36000;

// The group is exclusive, so checking only the linear item decides the stretch; anything else
// counts as automatic.
StretchKind stretchOf(const QAction *linear)
{
    return linear->isChecked() ? StretchKind::Linear : StretchKind::Automatic;
}

} // namespace

LocalPictureOpener::LocalPictureOpener(QWidget *window, QMenu *menu, PictureSink &sink, WindowHooks hooks,
                                       QObject *parent)
    : QObject(parent)
    , m_sink(sink)
    , m_hooks(std::move(hooks))
    , m_lastFolder(QDir::homePath())
    , m_window(window)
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

    // Exclusive: checking one stretch item unchecks the other, so exactly one stays checked from
    // the setChecked below onward.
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
    // With no m_shown yet, only Open Picture ends up enabled.
    updateItems();
}

LocalPictureOpener::~LocalPictureOpener() = default;

void LocalPictureOpener::OpenPicture1Click()
{
    // Returns rather than start a second worker and a second progress loop beside the first.
    if (m_reading)
        return;
    FileDialogOptions options;
    options.title = QStringLiteral("Open Picture");
    options.initialFolder = m_lastFolder;
    // The filter string joins several filters with ";;"; the dialog takes them as a list.
    options.nameFilters = localPictureFilter().split(QStringLiteral(";;"));
    const std::optional<QString> path = dialogs().openFile(options);
    if (path)
        openPicture(*path);
}

std::optional<LocalPicture>
LocalPictureOpener::readWithProgress(const QString &fileName, const std::function<LocalPicture(ReadProgress *)> &read)
{
    // Shared with the worker lambda, so each side holds them for as long as it uses them.
    auto progress = std::make_shared<ReadProgress>();
    struct Outcome
    {
        std::optional<LocalPicture> picture;
        std::exception_ptr error;
    };
    auto outcome = std::make_shared<Outcome>();
    // The worker owns nothing of the window: it reads into the outcome,
    // which the window takes once it has ended.
    std::unique_ptr<QThread> worker(QThread::create([progress, outcome, read, fileName] {
        // A cancelled read leaves the outcome empty, and the caller learns of it from
        // progress->cancelled. Any other exception is carried across the thread in outcome->error
        // and rethrown on the calling thread.
        try {
            outcome->picture = read(progress.get());
        } catch (const PictureReadCancelled &) {
        } catch (const std::bad_alloc &) {
            // Out of memory becomes a KorvaneError that names the file.
            outcome->error = std::make_exception_ptr(
                KorvaneError(QStringLiteral("Error loading picture %1: there is not enough memory to read it")
                                 .arg(fileName)));
        } catch (...) {
            outcome->error = std::current_exception();
        }
    }));
    // Set before the worker starts, so the items are disabled and cancelReading has a reading to
    // stop even before the box appears.
    m_reading = progress;
    updateItems();
    worker->start();
    emit readingStarted();
    // A small file is read before the window would be seen to wait; a large
    // one gets the progress box, the window painting and answering behind it.
    if (!worker->wait(QDeadlineTimer(m_quietWaitMs))) {
        // Reached only when the worker is still running after m_quietWaitMs (50 by default). The
        // range 0 to 1000 matches progress->permille. Auto close and reset are off so the box
        // stays up until the thread has really ended.
        QProgressDialog box(QStringLiteral("Reading %1...").arg(fileName), QStringLiteral("Cancel"), 0, 1000,
                            m_window);
        box.setObjectName(QStringLiteral("PictureProgress"));
        box.setWindowTitle(QStringLiteral("Open Picture"));
        box.setWindowModality(Qt::ApplicationModal);
        box.setMinimumDuration(0);
        box.setAutoClose(false);
        box.setAutoReset(false);
        // Keeps the window painting while it waits. Cancel only sets the flag, and the loop quits
        // on the worker's finished signal alone.
        QEventLoop loop;
        connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
        connect(&box, &QProgressDialog::canceled, &loop, [this] { cancelReading(); });
        QTimer tick;
        tick.setInterval(50);
        // Polled every 50 ms, because the worker only writes the atomic and sends no signal.
        connect(&tick, &QTimer::timeout, &box, [&box, progress] { box.setValue(progress->permille.load()); });
        tick.start();
        box.show();
        // The worker may have ended before the connect above. finished would then never reach the
        // loop, so exec() is skipped.
        if (!worker->isFinished())
            loop.exec();
    }
    // Both paths wait here, so the thread has ended before outcome is read and before the
    // unique_ptr destroys the QThread.
    worker->wait();
    m_reading.reset();
    updateItems();
    // The cancel flag is checked first, so a picture that was read in full but cancelled at the
    // last moment is still dropped.
    if (progress->cancelled.load())
        return std::nullopt;
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return std::move(outcome->picture);
}

void LocalPictureOpener::cancelReading()
{
    // Only raises the shared flag. The reading stops once read looks at it, and until then the
    // progress loop keeps waiting.
    if (m_reading)
        m_reading->cancelled.store(true);
}

LocalPictureOpener::Shown LocalPictureOpener::shownOf(LocalPicture picture, const QString &extraNote)
{
    Shown shown;
    // m_typedScale carries a scale typed for an earlier picture over to this one.
    shown.picture = ownSourcePicture(picture, m_typedScale);
    shown.hasSkyCoordinates = picture.wcs.hasSkyCoordinates();
    shown.skyNote = skyCoordinatesNote(picture.wcs);
    shown.note = shown.skyNote;
    if (!extraNote.isEmpty())
        shown.note = shown.note.isEmpty() ? extraNote : extraNote + QLatin1Char(' ') + shown.note;
    // The window holds the displayed picture; this keeps the rest (the
    // open FITS file, the file's identity) for a new stretch.
    picture.image = QImage();
    picture.reducedCopies.clear();
    // Shared and const, so copies made by held() and a restretch's worker lambda can all hold the
    // same file after m_shown changes.
    shown.file = std::make_shared<const LocalPicture>(std::move(picture));
    return shown;
}

void LocalPictureOpener::openPicture(const QString &path)
{
    if (m_reading)
        return;
    guarded([&] {
        // Remembered before reading, so the next dialog starts in this folder even if the read
        // fails or is cancelled.
        m_lastFolder = QFileInfo(path).absolutePath();
        // Read from the menu on this thread and captured by value; the worker never touches the
        // action.
        const StretchKind stretch = stretchOf(LinearStretch1);
        std::optional<LocalPicture> picture = readWithProgress(
            QFileInfo(path).fileName(),
            [path, stretch](ReadProgress *progress) { return openLocalPicture(path, stretch, progress); });
        if (!picture)
            return; // cancelled: nothing changed
        show(shownOf(std::move(*picture)));
        emit pictureOpened(QFileInfo(path).absoluteFilePath());
    });
}

void LocalPictureOpener::show(const Shown &shown)
{
    // The window forgets the picture this showed before (pictureReplaced).
    m_sink.showSourcePicture(shown.picture);
    // Set only after showSourcePicture, so a pictureReplaced made during that call clears the old
    // Shown, not this one.
    m_shown = std::make_unique<Shown>(shown);
    m_hooks.showNote(shown.note);
    updateItems();
    // The status bar cuts a long reason at the window's width: it is said
    // whole once, over the picture it is about.
    if (!shown.skyNote.isEmpty())
        dialogs().message(QStringLiteral("%1: %2").arg(QFileInfo(shown.file->path).fileName(), shown.skyNote));
}

void LocalPictureOpener::PictureScale1Click()
{
    // A picture with sky coordinates takes its scale from them, and the item is disabled for it as
    // well.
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
    // The stored scale also applies to later pictures without sky coordinates, through shownOf.
    m_typedScale = *typed > 0 ? *typed : 0;
    m_shown->picture.scaleArcsecPerPixel = m_typedScale;
    m_sink.describeComingPicture(m_typedScale, m_shown->picture.info);
    m_hooks.showNote(m_shown->note); // the same picture, with the same note
    m_sink.refreshPictureView(false);
}

void LocalPictureOpener::StretchClick()
{
    if (!m_shown || !m_shown->file || !m_shown->file->fitsFile || m_reading)
        return;
    guarded([this] {
        const StretchKind stretch = stretchOf(LinearStretch1);
        // A copy of the pointer, so the file stays alive even if m_shown is replaced while the
        // progress loop runs.
        const std::shared_ptr<const LocalPicture> file = m_shown->file;
        // Written on the worker through the reference, and read only after readWithProgress has
        // waited for the thread to end.
        bool readAnew = false;
        std::optional<LocalPicture> picture = readWithProgress(
            QFileInfo(file->path).fileName(), [file, stretch, &readAnew](ReadProgress *progress) {
                return restretchedLocalPicture(*file, stretch, readAnew, progress);
            });
        if (!picture)
            return;
        if (readAnew) {
            // Other pixels, and maybe another header: shown as a new picture.
            show(shownOf(std::move(*picture),
                         QStringLiteral("%1 had changed on disk since it was opened: it was read anew.")
                             .arg(QFileInfo(file->path).fileName())));
            return;
        }
        // Same file, same header: only the pixels change, and the view, scale and sky stay as they
        // are.
        m_shown->picture.picture = picture->image;
        m_shown->picture.reducedCopies = picture->reducedCopies;
        m_hooks.replacePixels(picture->image, picture->reducedCopies);
        // A note of an earlier reading is over.
        if (m_shown->note != m_shown->skyNote) {
            m_shown->note = m_shown->skyNote;
            m_hooks.showNote(m_shown->note);
        }
    });
}

void LocalPictureOpener::pictureReplaced()
{
    m_shown.reset();
    updateItems();
}

std::shared_ptr<const LocalPictureOpener::Shown> LocalPictureOpener::held() const
{
    // A deep copy, so a later restretch of m_shown leaves the held Shown as it was.
    return m_shown ? std::make_shared<const Shown>(*m_shown) : nullptr;
}

void LocalPictureOpener::restore(const std::shared_ptr<const Shown> &held)
{
    m_shown = held ? std::make_unique<Shown>(*held) : nullptr;
    updateItems();
}

void LocalPictureOpener::updateItems()
{
    // Every item is off while a reading runs; the stretch items need a FITS file kept open.
    const bool idle = !m_reading;
    OpenPicture1->setEnabled(idle);
    PictureScale1->setEnabled(idle && m_shown && !m_shown->hasSkyCoordinates);
    const bool fits = idle && m_shown && m_shown->file && m_shown->file->fitsFile;
    AutomaticStretch1->setEnabled(fits);
    LinearStretch1->setEnabled(fits);
}
