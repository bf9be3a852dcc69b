#pragma once

#include <QtGlobal>

#include <functional>

// What the user sees of a running download. The transport tells the
// installed observer when a download starts, how far it has got and when it
// is over; the program installs its progress dialog, while tests and tools
// run with none and downloads then go unseen. Installed like the dialogs.
class DownloadObserver
{
public:
    virtual ~DownloadObserver() = default;

    // A download begins. Calling `cancel` ends it as canceled by the user;
    // it may be called until finished().
    virtual void started(std::function<void()> cancel) = 0;
    // Bytes of the current reply's body received so far and its total,
    // negative when the server did not announce it.
    virtual void progressed(qint64 received, qint64 total) = 0;
    // The download is over, whatever its outcome.
    virtual void finished() = 0;
};

// The installed observer, or none. Installing one returns the previous.
DownloadObserver *downloadObserver();
DownloadObserver *installDownloadObserver(DownloadObserver *observer);
