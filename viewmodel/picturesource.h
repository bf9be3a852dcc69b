#pragma once

#include "settings.h"

#include <QString>

#include <optional>

// Where the picture of a framing came from, by the name its service has in
// korvane.ini's [Hosts] (the catalogue: a picture of images.lst). A saved
// plan names it, so the picture can be asked for again, and only ever from
// that service's own host.
enum class PictureSource {
    Catalogue,
    SkyView,
    SkyServer,
    PanStarrs,
    Hips2Fits,
    Soho,
    SolarSystemSimulator,
    YourSky,
    DialAMoon,
    // The user's own picture file, named by its path and known by its
    // digest; never fetched.
    File,
};

// How a source's pictures map to the sky.
enum class SkyAccuracy {
    // The gnomonic projection about the picture centre: the four survey
    // services. Pan-STARRS1 cuts its pictures out of sky cells projected
    // about the cell's centre, which for a cutout of a few degrees differs
    // from its own centre's projection by well under a pixel.
    Exact,
    // The Your Sky maps: a drawn chart whose projection the service does not
    // state, aimed at a position of the date asked for; positions on it
    // are near the truth, not exact, and are marked so.
    Approximate,
    // No sky coordinates (the catalogue, the Sun, planets, the Moon).
    None,
};

QString pictureSourceName(PictureSource source);
std::optional<PictureSource> pictureSourceFromName(const QString &name);
SkyAccuracy skyAccuracy(PictureSource source);

// Empty when `request` may be asked for again for this source: a web
// address on the source's own host (with its port, as the settings give it)
// by http or https, without user name or fragment; for the catalogue a
// plain picture name of images.lst; for the user's own file an absolute
// path. Otherwise the reason, for the user.
QString pictureRequestProblem(PictureSource source, const QString &request, const Settings &settings);

// The host (with any port) the settings give the source; empty for the
// catalogue, which is read from the program folder.
QString pictureSourceHost(PictureSource source, const Settings &settings);
