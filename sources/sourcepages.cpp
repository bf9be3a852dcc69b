#include "sourcepages.h"

#include "imagewindow.h"

SourcePages::SourcePages(TForm2 &window, LocalClock clock, const QDateTime &startedAt)
    : images(window)
    , sun(window.ui.TabSheet4, window, clock)
    , moon(window.ui.TabSheet1, window)
    , solSys(window.ui.TabSheet2, window)
    , surveys(window.ui.SkyView, window, window.Objects, foundObject)
    , skyMaps(window.ui.TabSheet3, window, window.Objects, foundObject)
{
    // "Get RA/Dec Coordinates" fills the boxes of the page in front.
    QWidget *surveysSheet = window.ui.SkyView;
    QWidget *skyMapsSheet = window.ui.TabSheet3;
    QObject::connect(&window, &TForm2::skyPositionTaken, &surveys,
                     [this, surveysSheet, skyMapsSheet](QWidget *page, double raHours, double decDeg) {
                         if (page == surveysSheet)
                             surveys.takeSkyPosition(raHours, decDeg);
                         else if (page == skyMapsSheet)
                             skyMaps.takeSkyPosition(raHours, decDeg);
                     });
    window.orderFocus();

    const QDateTime now = startedAt.isValid() ? startedAt : clock();
    moon.FormCreate(now);
    solSys.FormCreate(now);
    skyMaps.FormCreate(now);
    sun.FormCreate(now);
    surveys.FormCreate();
}
