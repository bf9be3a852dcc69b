#pragma once

#include "mosaicgeometry.h"
#include "overlaygeometry.h"
#include "skymapping.h"

#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

// The sky position of every panel of a mosaic, as the user takes it to the
// telescope: centre right ascension and declination (J2000) and the camera
// angle, first for the whole mosaic and then panel by panel.
namespace panellist {

struct PanelPosition
{
    int number = 0; // 0: the whole mosaic; else the panel's number
    skyposition::SkyPoint centre;
    double angleDeg = 0; // position angle from north through east, 0.0 to 359.9

    bool operator==(const PanelPosition &) const = default;
};

struct PanelList
{
    bool approximate = false; // the picture's sky mapping is not exact
    std::vector<PanelPosition> rows;

    bool operator==(const PanelList &) const = default;
};

// The panel list of a mosaic centred on `mosaicCentre` (picture
// coordinates) over a picture of `scaleArcsecPerPixel`, for a frame of
// `panelSides` (overlaygeometry::frameSides, so with "Rotate Camera"'s
// exchange already made; `rotated` adds its quarter turn to the angles): the panel offsets
// are laid out in the picture's pixels at that scale and each centre is
// taken to the sky through `mapping`. Each panel's angle is the camera's
// angle measured from north at that panel, which on a wide picture leans
// from the centre's as hour circles converge; on a mirrored picture (east
// clockwise of north) the layout's angle counts clockwise from north, as the
// window draws it. nullopt when the mapping
// gives no sky position for a panel centre, or without a scale.
std::optional<PanelList> computePanelList(const mosaicgeometry::MosaicLayout &layout,
                                          const overlaygeometry::FrameSides &panelSides, bool rotated,
                                          QPointF mosaicCentre, double scaleArcsecPerPixel,
                                          const SkyMapping &mapping);

// "Mosaic" for the whole, else the panel's number.
QString panelLabel(int number);

// CSV, one header line "Panel,RA,Dec,Angle" and one line per row, lines
// ended by a line feed: Panel as panelLabel, RA "hh:mm:ss.s", Dec
// "+dd:mm:ss", Angle in degrees with one decimal. Positions on a picture
// whose mapping is approximate have the header
// "Panel,RA (approximate),Dec (approximate),Angle".
QString csvText(const PanelList &list);

// The same columns separated by tabs, for the clipboard (a spreadsheet
// takes them as cells, an editor as aligned text).
QString clipboardText(const PanelList &list);

} // namespace panellist
