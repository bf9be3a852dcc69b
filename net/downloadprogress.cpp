/*
 * Shows download progress and holds the user interface while a download runs. `started` keeps the
 * cancel callback, snapshots the visible windows, installs an application-wide event filter and
 * arms a single-shot timer that creates the dialog; `progressed` updates it no more often than
 * UpdateIntervalMs; `finished` undoes all of this. The filter swallows user input to any window
 * but the dialog or a modal box opened after the start. Calls go started, progressed any number of
 * times, finished.
 */
#include "downloadprogress.h"

#include <QApplication>
#include <QEvent>
#include <QLocale>
#include <QProgressBar>
#include <QProgressDialog>
#include <QWidget>
#include <QWindow>

namespace {

// Only these event types are held back; painting, timers and other events pass, so windows keep
// redrawing.
bool isUserInput(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
        return true;
    case QEvent::Close:
        // The user closing a window; the program's own close() is not spontaneous.
        return event->spontaneous();
    default:
        return false;
    }
}

} // namespace

DownloadProgress::DownloadProgress(QObject *parent)
    : QObject(parent)
{
    // Single-shot: the dialog is created once, ShowDelayMs after the start, and a download that
    // finishes sooner never shows it.
    m_delay.setSingleShot(true);
    m_delay.setInterval(ShowDelayMs);
    connect(&m_delay, &QTimer::timeout, this, &DownloadProgress::showDialog);
}

DownloadProgress::~DownloadProgress()
{
    // `m_cancel` is set only between started and finished, so this undoes the filter and dialog of
    // a download still running.
    if (m_cancel)
        finished();
}

void DownloadProgress::started(std::function<void()> cancel)
{
    m_cancel = std::move(cancel);
    m_received = 0;
    m_total = -1;
    // Invalidated so the first progress report after a start always reaches the dialog.
    m_sinceUpdate.invalidate();
    m_windowsAtStart.clear();
    // The snapshot lets the filter tell boxes that were already open from ones raised during the
    // download.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            m_windowsAtStart.append(window);
    }
    qApp->installEventFilter(this);
    m_delay.start();
}

void DownloadProgress::progressed(qint64 received, qint64 total)
{
    m_received = received;
    m_total = total;
    // A fast transfer reports many times a second; the dialog (whose every
    // update also runs the event loop) follows ten times a second at most.
    if (m_sinceUpdate.isValid() && m_sinceUpdate.elapsed() < UpdateIntervalMs)
        return;
    m_sinceUpdate.start();
    updateDialog();
}

void DownloadProgress::finished()
{
    // Cleared first so a Cancel signal arriving after this point does nothing.
    m_cancel = nullptr;
    m_delay.stop();
    qApp->removeEventFilter(this);
    m_windowsAtStart.clear();
    // Null when no dialog was shown or it was already destroyed; deleting null does nothing.
    delete m_dialog.data();
}

void DownloadProgress::showDialog()
{
    auto *dialog = new QProgressDialog;
    dialog->setObjectName(QLatin1String(DialogName));
    dialog->setWindowTitle(QStringLiteral("Korvane"));
    dialog->setWindowModality(Qt::ApplicationModal);
    // With both off, reaching the maximum neither resets nor hides the dialog; only `finished`
    // removes it.
    dialog->setAutoReset(false);
    dialog->setAutoClose(false);
    // Zero because `m_delay` has already waited before this runs.
    dialog->setMinimumDuration(0);
    dialog->setCancelButtonText(QStringLiteral("Cancel"));
    if (auto *bar = dialog->findChild<QProgressBar *>())
        bar->setAccessibleName(QStringLiteral("Download progress"));
    connect(dialog, &QProgressDialog::canceled, this, [this] {
        if (m_cancel)
            m_cancel();
    });
    m_dialog = dialog;
    // Filled before showing, so it opens with the current counts.
    updateDialog();
    dialog->show();
}

void DownloadProgress::updateDialog()
{
    if (!m_dialog)
        return;
    const QLocale locale;
    if (m_total > 0) {
        m_dialog->setRange(0, 1000);
        // Scaled to thousandths: 250,000 of 1,000,000 bytes gives 250; the bound keeps a count
        // past the announced total at 1000.
        m_dialog->setValue(int(qBound(qint64(0), m_received * 1000 / m_total, qint64(1000))));
        m_dialog->setLabelText(QStringLiteral("Downloading... %1 of %2 bytes")
                                   .arg(locale.toString(m_received), locale.toString(m_total)));
    } else {
        // Used when the total is unknown (negative) or zero.
        m_dialog->setRange(0, 0); // busy indicator
        m_dialog->setLabelText(
            QStringLiteral("Downloading... %1 bytes").arg(locale.toString(m_received)));
    }
}

bool DownloadProgress::belongsToDialog(QObject *object) const
{
    if (!m_dialog)
        return false;
    // Any child widget of the dialog counts as the dialog.
    if (auto *widget = qobject_cast<QWidget *>(object))
        return widget->window() == m_dialog;
    if (auto *window = qobject_cast<QWindow *>(object))
        return window == m_dialog->windowHandle();
    return false;
}

// A modal window that was not open when the download started: a box the
// program raised meanwhile (an error, a question). The windows open before
// it, the program's own included, stay held.
bool DownloadProgress::isBoxOpenedSinceStart(QObject *object) const
{
    QWidget *window = nullptr;
    if (auto *widget = qobject_cast<QWidget *>(object)) {
        window = widget->window();
    } else if (auto *handle = qobject_cast<QWindow *>(object)) {
        // A QWindow is matched back to its top-level widget, since only widgets carry modality.
        for (QWidget *topLevel : QApplication::topLevelWidgets()) {
            if (topLevel->windowHandle() == handle) {
                window = topLevel;
                break;
            }
        }
    }
    // Non-modal windows, objects with no window and the progress dialog itself are not boxes.
    if (!window || !window->isModal() || window == m_dialog)
        return false;
    for (const QPointer<QWidget> &before : m_windowsAtStart) {
        if (before == window)
            return false;
    }
    return true;
}

bool DownloadProgress::eventFilter(QObject *watched, QEvent *event)
{
    if (isUserInput(event) && !belongsToDialog(watched) && !isBoxOpenedSinceStart(watched)) {
        event->ignore(); // a refused close leaves the window open
        return true;     // swallowed: the download holds the user interface
    }
    return QObject::eventFilter(watched, event);
}
