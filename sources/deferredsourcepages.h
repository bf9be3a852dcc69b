#pragma once

#include "pageclock.h"
#include "sourcepages.h"

#include <QDateTime>
#include <QMetaObject>

#include <optional>

class SourcePageHost;

// The six pages of an image window whose controls are built when first
// needed (its controls built when first needed): made as soon as the window
// builds its controls, with their start-up steps at the instant this object
// was made, the program's start-up, as if they had been built then.
class DeferredSourcePages
{
public:
    explicit DeferredSourcePages(SourcePageHost &window, LocalClock clock = systemClock());
    ~DeferredSourcePages();

    DeferredSourcePages(const DeferredSourcePages &) = delete;
    DeferredSourcePages &operator=(const DeferredSourcePages &) = delete;

    // Null until the window has its controls.
    SourcePages *pages() { return m_pages ? &*m_pages : nullptr; }

private:
    std::optional<SourcePages> m_pages;
    QMetaObject::Connection m_whenBuilt;
};
