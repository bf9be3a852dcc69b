#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <mutex>
#include <thread>

// Syncs a file to disk on a thread of its own while the file is still being
// written, so that the sync that must come before the file replaces its
// target finds almost nothing left to do: on a disk whose flush costs time
// in proportion to what was written since the last one, a 200 MB download
// otherwise waits about a tenth of a second for that last sync.
//
// Only an accelerator: the writer still makes its own full sync at the end
// and relies on that one alone. The syncs here go through a descriptor of
// their own (Linux: the file opened again), so a write-back error they meet
// is still reported to the writer's final sync; and they never block the
// writer. On other systems, or when the file cannot be opened again, it
// does nothing.
class BackgroundSync
{
public:
    // `fd`: the descriptor the file is written through.
    explicit BackgroundSync(int fd);
    // Waits for a sync still running (the final one would wait for it too).
    ~BackgroundSync();

    // `bytes` more were written; each few megabytes start another sync.
    void written(qint64 bytes);

    BackgroundSync(const BackgroundSync &) = delete;
    BackgroundSync &operator=(const BackgroundSync &) = delete;

private:
    void run();

    int m_fd = -1; // ours, on the same file
    qint64 m_unsynced = 0; // written since the last request, writer's side only
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_requested = false;
    bool m_stopping = false;
    std::thread m_thread;
};
