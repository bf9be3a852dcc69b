#include "filedrops.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

FileDrops::FileDrops(QWidget *window, std::function<void(const QString &)> open, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_open(std::move(open))
{
    // A drag goes to the widget under the pointer that takes drops, or to
    // the nearest of its parents that does: the window takes them, and the
    // application's filter sees them first wherever they go, so a text field
    // does not take the file's name as text.
    m_window->setAcceptDrops(true);
    qApp->installEventFilter(this);
}

FileDrops::~FileDrops()
{
    qApp->removeEventFilter(this);
}

std::optional<QString> FileDrops::droppedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return std::nullopt;
    const QString path = urls.first().toLocalFile();
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

bool FileDrops::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != m_window)
        return false;
    auto *drop = static_cast<QDropEvent *>(event);
    // A drag of text, not of files, is a text field's own business.
    if (!drop->mimeData() || !drop->mimeData()->hasUrls())
        return false;
    const std::optional<QString> file = droppedFile(drop->mimeData());
    if (!file) {
        drop->ignore(); // several files, or a file elsewhere than on this computer
        return true;
    }
    // The file is read, not moved: a copy where the program dragging offers it.
    if (drop->possibleActions() & Qt::CopyAction)
        drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop)
        QTimer::singleShot(0, this, [this, path = *file] { m_open(path); });
    return true;
}
