/*
 * Connects the night windows and the main window's notices to the image window, its deferred
 * source pages and the main window's optics. ProgramNightLink reads the image window only once its
 * controls exist. It reaches the Surveys page through DeferredSourcePages, which may not have
 * built its pages yet. ImageWindowNotices stands between the main window and the image window: it
 * forwards each call and also tells the night windows when a notice is an optics change.
 */
#include "nightlinks.h"

#include "deferredsourcepages.h"
#include "framingwindow.h"
#include "imagewindow.h"
#include "mosaicgeometry.h"
#include "nightwindows.h"
#include "overlaygeometry.h"

ProgramNightLink::ProgramNightLink(const CameraOpticsData &optics, TForm2 &imageWindow, DeferredSourcePages &pages)
    : m_optics(optics)
    , m_imageWindow(imageWindow)
    , m_pages(pages)
{
}

std::optional<SkyTarget> ProgramNightLink::framedTarget() const
{
    // The framed centre counts only on a picture with sky coordinates. A missing mapping, or a
    // centre the mapping cannot place, falls through to the Surveys page.
    if (m_imageWindow.hasControls() && m_imageWindow.shown().CurrentImage.HasSkyCoordinates) {
        if (const std::shared_ptr<const SkyMapping> mapping = m_imageWindow.shown().skyMapping()) {
            if (const auto centre = mapping->pixelToSky(m_imageWindow.frames().mosaicCentreOnPicture()))
                return SkyTarget{QStringLiteral("Framed centre"), centre->raDeg, centre->decDeg};
        }
    }
    if (SourcePages *pages = m_pages.pages()) {
        const Ui::SurveysPage &page = pages->surveys.form();
        // The first box holds RA in hours (takeTarget divides by 15), so 5.575 h becomes 83.625°.
        return SkyTarget{QStringLiteral("Surveys RA/Dec"), page.NumberBox1->value() * 15.0, page.NumberBox2->value()};
    }
    return std::nullopt;
}

CameraFrame ProgramNightLink::cameraFrame() const
{
    CameraFrame frame;
    frame.fovXArcmin = m_optics.FovXArcmin;
    frame.fovYArcmin = m_optics.FovYArcmin;
    frame.mosaicXArcmin = frame.fovXArcmin;
    frame.mosaicYArcmin = frame.fovYArcmin;
    // Without a framing window the mosaic is one panel, the camera's own field.
    if (m_imageWindow.hasControls() && m_imageWindow.frames().framingWindow()) {
        const overlaygeometry::FrameSides panel{m_optics.FovXArcmin, m_optics.FovYArcmin};
        const overlaygeometry::FrameSides whole = mosaicgeometry::mosaicField(m_imageWindow.frames().framingLayout(), panel);
        frame.mosaicXArcmin = whole.across;
        frame.mosaicYArcmin = whole.upDown;
    }
    return frame;
}

void ProgramNightLink::takeTarget(const SkyTarget &target)
{
    // The Surveys page exists once the image window has its controls.
    m_imageWindow.ensureControls();
    if (SourcePages *pages = m_pages.pages())
        pages->surveys.takeSkyPosition(target.raDeg / 15.0, target.decDeg);
}

ImageWindowNotices::ImageWindowNotices(ImageWindowLink &imageWindow, NightWindows &night)
    : m_imageWindow(imageWindow)
    , m_night(night)
{
}

void ImageWindowNotices::DallaForm1(int i, const CameraOpticsData &optics)
{
    m_imageWindow.DallaForm1(i, optics);
    // The image window is told first; only optics-change notices go on to the night windows.
    if (noticeOf(i) == Notice::OpticsChanged)
        m_night.opticsChanged();
}

void ImageWindowNotices::showImageWindow()
{
    m_imageWindow.showImageWindow();
}

void ImageWindowNotices::closeImageWindow()
{
    m_imageWindow.closeImageWindow();
}
