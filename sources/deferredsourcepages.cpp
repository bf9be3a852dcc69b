#include "deferredsourcepages.h"

#include "imagewindow.h"

DeferredSourcePages::DeferredSourcePages(TForm2 &window, LocalClock clock)
{
    const QDateTime startedAt = clock();
    if (window.hasControls()) {
        m_pages.emplace(window, std::move(clock), startedAt);
        return;
    }
    m_whenBuilt = QObject::connect(&window, &TForm2::controlsBuilt, &window,
                                   [this, &window, clock = std::move(clock), startedAt] {
                                       m_pages.emplace(window, clock, startedAt);
                                   });
}

DeferredSourcePages::~DeferredSourcePages()
{
    QObject::disconnect(m_whenBuilt);
}
