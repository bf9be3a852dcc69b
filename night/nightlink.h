#pragma once

#include "targettable.h"

#include <optional>

// What the night windows ask of the program's other windows. The program
// entry implements it over the main and image windows, so the night
// windows' library links neither of theirs.
class NightLink
{
public:
    virtual ~NightLink() = default;

    // The target the image window frames: the framed mosaic's centre when
    // its picture has sky coordinates, else the Surveys page's RA/Dec;
    // nullopt when there is neither.
    virtual std::optional<SkyTarget> framedTarget() const = 0;

    // The camera's field (one panel) and the framed mosaic, arc-minutes.
    virtual CameraFrame cameraFrame() const = 0;

    // An object chosen in "Targets Tonight": the Surveys page takes its
    // RA/Dec.
    virtual void takeTarget(const SkyTarget &target) = 0;
};
