/*
 * One process-wide observer pointer; installing returns the previous one so a caller can put it
 * back.
 */
#include "downloadobserver.h"

namespace {
DownloadObserver *g_observer = nullptr;
}

DownloadObserver *downloadObserver()
{
    return g_observer;
}

DownloadObserver *installDownloadObserver(DownloadObserver *observer)
{
    DownloadObserver *previous = g_observer;
    g_observer = observer;
    return previous;
}
