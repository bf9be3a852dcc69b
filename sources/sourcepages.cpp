#include "sourcepages.h"

#include "tform2.h"

SourcePages::SourcePages(TForm2 &window, LocalClock clock)
    : sun(window.sun, window, clock)
    , moon(window.moon, window)
    , solSys(window.solSys, window)
    , surveys(window.surveys, window, window.FoundObject)
    , skyMaps(window.skyMaps, window)
{
    const QDateTime now = clock();
    moon.FormCreate(now);
    solSys.FormCreate(now);
    skyMaps.FormCreate(now);
    sun.FormCreate(now);
    surveys.FormCreate();
}
