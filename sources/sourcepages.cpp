#include "sourcepages.h"

#include "sourcefetch.h"
#include "dialogs.h"
#include "imagewindow.h"
#include "settings.h"

namespace {
// A saved framing's picture asked for again, only ever from its service's
// own host, with what the plan says about it.
void fetchFramingPicture(const FramingPlan &plan, PictureSink &sink)
{
    const QString problem = pictureRequestProblem(plan.source, plan.request, settings());
    if (!problem.isEmpty()) {
        dialogs().message(problem);
        return;
    }
    SourcePicture shown;
    shown.scaleArcsecPerPixel = plan.scaleArcsecPerPixel;
    shown.sky = plan.hasSkyCoordinates ? SourcePicture::Sky::Centre : SourcePicture::Sky::None;
    shown.centreRaDeg = plan.centreRaDeg;
    shown.centreDecDeg = plan.centreDecDeg;
    shown.info.object = plan.targetName;
    shown.info.credits = pictureSourceName(plan.source);
    // Your Sky's map is a GIF taken whatever the reply's status, its
    // failures raised; the other services' JPEGs say theirs.
    FetchRequest request = throughCache(pictureRequest(plan.request), Freshness::Lasting);
    if (plan.source == PictureSource::YourSky) {
        request.picture = PictureFormat::Gif;
        request.anyStatus = true;
        request.onFailure = {FailureReport::Raise, FailureWording::Bare};
    }
    if (!fetchSourcePicture(request, shown))
        return;
    shown.origin = plan.source;
    shown.request = plan.request;
    sink.showSourcePicture(shown);
}
} // namespace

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
    // "Open Framing...": the plan's picture, from the catalogue or its service.
    QObject::connect(&window, &TForm2::framingPictureWanted, &images, [this, &window](const FramingPlan &plan) {
        if (plan.source == PictureSource::Catalogue) {
            if (!images.showCataloguePicture(plan.request))
                dialogs().message(QStringLiteral("The picture catalogue has no picture \"%1\".").arg(plan.request));
            return;
        }
        fetchFramingPicture(plan, window);
    });
    window.orderFocus();

    const QDateTime now = startedAt.isValid() ? startedAt : clock();
    moon.FormCreate(now);
    solSys.FormCreate(now);
    skyMaps.FormCreate(now);
    sun.FormCreate(now);
    surveys.FormCreate();
}
