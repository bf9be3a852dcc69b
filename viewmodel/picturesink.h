#pragma once

#include "infolines.h"
#include "picturesource.h"
#include "skymapping.h"
#include "skyposition.h"

#include <QImage>

#include <memory>
#include <optional>
#include <vector>

// What an image source hands the image window for a new picture: the
// picture, its scale, what it says about sky coordinates and the five info
// lines. The window then fits the view (unless told not to) and describes
// the picture (ShowImageInfo). Sources depend on this interface only;
// tests give them a recording fake.
struct SourcePicture
{
    enum class Sky {
        Unchanged, // the source says nothing about sky coordinates (Sun, planets)
        None,      // the picture has none (catalogue, Moon)
        Centre,    // centreRaDeg/centreDecDeg belong to the picture (surveys, sky maps)
    };

    QImage picture;
    double scaleArcsecPerPixel = 1;
    Sky sky = Sky::Unchanged;
    double centreRaDeg = 0;
    double centreDecDeg = 0;
    InfoLines info;
    bool fitView = true; // false: keep the view's place, only reshape it (Moon)
    // Empty for a picture fetched now; for one the picture cache answered,
    // its age ("from cache, 3 days old"), shown in the status bar.
    QString cacheNote;
    // The service and the request that gave the picture, so that a saved
    // framing can ask for it again; nullopt for a picture no service gave
    // (the user's own file).
    std::optional<PictureSource> origin;
    QString request;
    // The picture's own mapping to the sky, for a picture that carries one
    // (a FITS file's world coordinates). Without it a picture with a sky
    // centre maps by the gnomonic projection about that centre.
    std::shared_ptr<const SkyMapping> skyMapping;
    // For a large 8-bit grey picture, its reduced copies (reducedcopies.h)
    // when the source made them (on the worker that read it); the window
    // makes any it needs otherwise.
    std::vector<QImage> reducedCopies;
    // Where the telescope pointed, as the user's file says (a FITS header's
    // RA/DEC or OBJCTRA/OBJCTDEC): a position hint for the plate solver,
    // never sky coordinates to draw or read with.
    std::optional<skyposition::SkyPoint> pointing;
};

class PictureSink
{
public:
    virtual ~PictureSink() = default;
    virtual void showSourcePicture(const SourcePicture &source) = 0;

    // For sources that describe their picture before fetching it (Sun,
    // planets, Moon): the scale and the info lines, written while the
    // picture shown stays. After a failed fetch they stay too.
    virtual void describeComingPicture(double scaleArcsecPerPixel, const InfoLines &info) = 0;

    // After such a fetch, whatever its outcome: FitImage (when asked), then
    // ShowImageInfo for the picture shown.
    virtual void refreshPictureView(bool fitView) = 0;
};
