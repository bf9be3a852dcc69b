#pragma once

#include "site.h"
#include "skyposition.h"

#include <QString>

#include <optional>

// What the telescope window asks of the program's other windows. The
// program entry implements it over the image window, its framing window
// and the night windows' sites, so the telescope's library links none of
// their widgets.
class TelescopeLink
{
public:
    virtual ~TelescopeLink() = default;

    // The framed mosaic's centre (J2000) on a picture with sky coordinates.
    virtual std::optional<skyposition::SkyPoint> frameCentre() const = 0;
    // The panel chosen in the framing window's panel list: its number and
    // centre; nullopt when none is chosen (or the whole mosaic is).
    struct Panel
    {
        int number = 0;
        skyposition::SkyPoint centre;
    };
    virtual std::optional<Panel> selectedPanel() const = 0;
    // The framing's camera angle, degrees; and taking one into it.
    virtual double cameraAngle() const = 0;
    virtual void setCameraAngle(double angleDeg) = 0;
    // The current observing site of the night planning, if one is set.
    virtual std::optional<ObservingSite> site() const = 0;
    // Where the mount points (J2000), for the marker on the picture;
    // nullopt: no marker.
    virtual void showMountPosition(const std::optional<skyposition::SkyPoint> &j2000) = 0;
};
