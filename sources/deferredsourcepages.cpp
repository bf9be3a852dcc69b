/*
 * Makes the window's pages at once when its controls already exist, otherwise when the window
 * announces controlsBuilt, passing in either case the clock reading taken here.
 */
#include "deferredsourcepages.h"

#include "sourcepagehost.h"

DeferredSourcePages::DeferredSourcePages(SourcePageHost &window, LocalClock clock)
{
    const QDateTime startedAt = clock();
    if (window.hasControls()) {
        m_pages.emplace(window, std::move(clock), startedAt);
        return;
    }
    // The lambda holds this, so the destructor disconnects it.
    m_whenBuilt = QObject::connect(&window.pageNotices(), &SourcePageNotices::controlsBuilt, &window.pageNotices(),
                                   [this, &window, clock = std::move(clock), startedAt] {
                                       m_pages.emplace(window, clock, startedAt);
                                   });
}

DeferredSourcePages::~DeferredSourcePages()
{
    QObject::disconnect(m_whenBuilt);
}
