#include "backgroundsync.h"

#ifdef Q_OS_LINUX
#include <QByteArray>

#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
// Often enough that little is left at the end, seldom enough that the syncs
// (each one also a journal commit) stay a small cost.
constexpr qint64 SyncEveryBytes = 8 * 1024 * 1024;
} // namespace

BackgroundSync::BackgroundSync(int fd)
{
#ifdef Q_OS_LINUX
    // Opened again rather than dup()ed: a duplicate shares the writer's open
    // file, and a write-back error reported to one sync is not reported
    // again to a later one on the same open file.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    m_fd = fd < 0 ? -1 : ::open(self.constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd >= 0)
        m_thread = std::thread([this] { run(); });
#else
    Q_UNUSED(fd);
#endif
}

BackgroundSync::~BackgroundSync()
{
    if (m_thread.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
#ifdef Q_OS_LINUX
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}

void BackgroundSync::written(qint64 bytes)
{
    if (!m_thread.joinable())
        return;
    m_unsynced += bytes;
    if (m_unsynced < SyncEveryBytes)
        return;
    m_unsynced = 0;
    {
        std::lock_guard lock(m_mutex);
        m_requested = true;
    }
    m_wake.notify_one();
}

void BackgroundSync::run()
{
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_requested || m_stopping; });
            if (m_stopping)
                return;
            m_requested = false;
        }
#ifdef Q_OS_LINUX
        // A failure here changes nothing: the writer's own sync reports it.
        ::fdatasync(m_fd);
#endif
    }
}
