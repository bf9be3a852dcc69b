#pragma once

#include "cameraoptics.h"
#include "imagewindowlink.h"
#include "nightlink.h"

class DeferredSourcePages;
class NightWindows;
class TForm2;

// The night windows' view of the main and image windows: the target the
// image window frames (the framed mosaic's centre on a picture with sky
// coordinates, else the Surveys page's RA/Dec), the camera's frame and
// mosaic, and the Surveys page taking a chosen object's position.
class ProgramNightLink : public NightLink
{
public:
    // `optics` is the main window's, current after every computation.
    ProgramNightLink(const CameraOpticsData &optics, TForm2 &imageWindow, DeferredSourcePages &pages);

    std::optional<SkyTarget> framedTarget() const override;
    CameraFrame cameraFrame() const override;
    void takeTarget(const SkyTarget &target) override;

private:
    const CameraOpticsData &m_optics;
    TForm2 &m_imageWindow;
    DeferredSourcePages &m_pages;
};

// What the main window tells the image window, passed on, with the night
// windows told of every optics change as well.
class ImageWindowNotices : public ImageWindowLink
{
public:
    ImageWindowNotices(ImageWindowLink &imageWindow, NightWindows &night);

    void DallaForm1(int i, const CameraOpticsData &optics) override;
    void showImageWindow() override;
    void closeImageWindow() override;

private:
    ImageWindowLink &m_imageWindow;
    NightWindows &m_night;
};
