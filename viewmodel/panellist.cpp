#include "panellist.h"

#include "sexagesimal.h"
#include "skyprojection.h"

#include <QStringList>

namespace panellist {

namespace {
QString table(const PanelList &list, QLatin1Char separator)
{
    const QStringList header = list.approximate
                                   ? QStringList{QStringLiteral("Panel"), QStringLiteral("RA (approximate)"),
                                                 QStringLiteral("Dec (approximate)"), QStringLiteral("Angle")}
                                   : QStringList{QStringLiteral("Panel"), QStringLiteral("RA"),
                                                 QStringLiteral("Dec"), QStringLiteral("Angle")};
    QString text = header.join(separator) + QLatin1Char('\n');
    for (const PanelPosition &row : list.rows)
        text += QStringList{panelLabel(row.number), sexagesimal::raText(row.centre.raDeg),
                            sexagesimal::decText(row.centre.decDeg), sexagesimal::angleText(row.angleDeg)}
                    .join(separator)
                + QLatin1Char('\n');
    return text;
}

std::optional<PanelPosition> position(int number, QPointF picturePoint, double cameraAngle, bool mirrored,
                                      const SkyMapping &mapping)
{
    const std::optional<skyposition::SkyPoint> sky = mapping.pixelToSky(picturePoint);
    if (!sky)
        return std::nullopt;
    // The frame's up points `cameraAngle` counter-clockwise of the
    // picture's up; north here points northAngle that way: the position
    // angle is the difference. A panel on a pole keeps the camera's angle.
    // On a mirrored picture east is clockwise of north: the angle is
    // counted the other way.
    const double north = mapping.northAngleDeg(picturePoint).value_or(0);
    return PanelPosition{number, *sky,
                         sexagesimal::normalisedAngle(mirrored ? north - cameraAngle : cameraAngle - north)};
}
} // namespace

std::optional<PanelList> computePanelList(const mosaicgeometry::MosaicLayout &layout,
                                          const overlaygeometry::FrameSides &panelSides, bool rotated,
                                          QPointF mosaicCentre, double scaleArcsecPerPixel,
                                          const SkyMapping &mapping)
{
    if (!(scaleArcsecPerPixel > 0))
        return std::nullopt;
    // "Rotate Camera" is a quarter turn towards east, which on a mirrored
    // picture is clockwise.
    const bool mirrored = eastIsClockwise(mapping, mosaicCentre).value_or(false);
    // Unrounded: on a turned picture the layout's angle carries the
    // picture's north, and only each panel's angle is rounded.
    const double cameraAngle = mirrored ? layout.angleDeg - (rotated ? 90 : 0) : layout.angleDeg + (rotated ? 90 : 0);
    // Arc-minutes to picture pixels at the picture's scale.
    const QSizeF panelSize(panelSides.across * 60 / scaleArcsecPerPixel, panelSides.upDown * 60 / scaleArcsecPerPixel);

    PanelList list;
    list.approximate = mapping.isApproximate();
    const std::optional<PanelPosition> whole = position(0, mosaicCentre, cameraAngle, mirrored, mapping);
    if (!whole)
        return std::nullopt;
    list.rows.push_back(*whole);
    for (const mosaicgeometry::Panel &panel : mosaicgeometry::panels(layout, panelSize, mosaicCentre)) {
        const std::optional<PanelPosition> row = position(panel.number, panel.centre, cameraAngle, mirrored, mapping);
        if (!row)
            return std::nullopt;
        list.rows.push_back(*row);
    }
    return list;
}

QString panelLabel(int number)
{
    return number == 0 ? QStringLiteral("Mosaic") : QString::number(number);
}

QString csvText(const PanelList &list)
{
    return table(list, QLatin1Char(','));
}

QString clipboardText(const PanelList &list)
{
    return table(list, QLatin1Char('\t'));
}

} // namespace panellist
