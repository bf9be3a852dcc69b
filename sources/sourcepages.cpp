#include "sourcepages.h"

#include "sourcefetch.h"
#include "dialogs.h"
#include "sourcepagehost.h"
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
    // Fetched as its page fetches it: Your Sky's map is a GIF, the other
    // services' pictures JPEGs, and a reply with an error status is said
    // with its reason whatever its body.
    const PictureFormat format = plan.source == PictureSource::YourSky ? PictureFormat::Gif : PictureFormat::Jpeg;
    const FetchRequest request = throughCache(pictureRequest(plan.request, format), Freshness::Lasting);
    if (!fetchSourcePicture(request, shown))
        return;
    shown.origin = plan.source;
    shown.request = plan.request;
    sink.showSourcePicture(shown);
}
} // namespace

SourcePages::SourcePages(SourcePageHost &window, LocalClock clock, const QDateTime &startedAt)
    : images(window)
    , sun(window.pageSheet(SourcePage::Sun), window, clock)
    , moon(window.pageSheet(SourcePage::Moon), window)
    , solSys(window.pageSheet(SourcePage::SolSys), window)
    , surveys(window.pageSheet(SourcePage::Surveys), window, window.objectTables(), foundObject)
    , skyMaps(window.pageSheet(SourcePage::SkyMaps), window, window.objectTables(), foundObject)
{
    // "Get RA/Dec Coordinates" fills the boxes of the page in front.
    QObject::connect(&window.pageNotices(), &SourcePageNotices::skyPositionTaken, &surveys,
                     [this](SourcePage page, double raHours, double decDeg) {
                         if (page == SourcePage::Surveys)
                             surveys.takeSkyPosition(raHours, decDeg);
                         else if (page == SourcePage::SkyMaps)
                             skyMaps.takeSkyPosition(raHours, decDeg);
                     });
    // "Open Framing...": the plan's picture, from the catalogue or its service.
    QObject::connect(&window.pageNotices(), &SourcePageNotices::framingPictureWanted, &images,
                     [this, &window](const FramingPlan &plan) {
                         if (plan.source == PictureSource::Catalogue) {
                             if (const QString problem = images.showCataloguePicture(plan.request);
                                 !problem.isEmpty())
                                 dialogs().message(problem);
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
