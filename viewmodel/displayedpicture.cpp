/*
 * Holds the image window's picture state and answers its sky questions. take and takeSkyMapping
 * set the scale, centre and own mapping. setOrigin drops the own mapping for a picture shown
 * without a hand-over. skyMapping and pointerMapping choose between that mapping and a gnomonic
 * projection about CurrentImage's centre. pointerSkyAt and pointerReadout use that choice for the
 * status bar, and state and restore copy all fields together.
 */
#include "displayedpicture.h"

#include "skyprojection.h"

#include <utility>

std::optional<bool> DisplayedPicture::take(const SourcePicture &source)
{
    // Every hand-over replaces scale, mapping, origin, request and pointing, and resets the
    // read-out to Always, so no mapping of the previous picture survives.
    CurrentImage.ScaleArcsecPerPixel = source.scaleArcsecPerPixel;
    m_ownMapping = source.skyMapping;
    m_ownReadOut = SkyReadOut::Always;
    m_origin = source.origin;
    m_request = source.request;
    m_pointing = source.pointing;
    // A known centre is also kept as lastSkyCentre, which outlasts later pictures without sky.
    if (source.sky == SourcePicture::Sky::Centre) {
        CurrentImage.CentreRaDeg = source.centreRaDeg;
        CurrentImage.CentreDecDeg = source.centreDecDeg;
        CurrentImage.HasSkyCoordinates = true;
        m_lastSkyCentre = skyposition::SkyPoint{source.centreRaDeg, source.centreDecDeg};
        return true;
    }
    if (source.sky == SourcePicture::Sky::None) {
        // Only the flag is cleared. The old centre values stay, but skyMapping answers null while
        // the flag is false.
        CurrentImage.HasSkyCoordinates = false;
        return false;
    }
    // Any other Sky value leaves the flag and the centre as they were; the caller learns this from
    // nullopt.
    return std::nullopt;
}

std::shared_ptr<const SkyMapping> DisplayedPicture::skyMapping() const
{
    if (!CurrentImage.HasSkyCoordinates)
        return nullptr;
    if (m_ownMapping)
        return m_ownMapping;
    // Only an origin rated Approximate marks the projection approximate; with no origin it counts
    // as exact.
    const auto accuracy = m_origin && skyAccuracy(*m_origin) == SkyAccuracy::Approximate
                              ? TanProjection::Accuracy::Approximate
                              : TanProjection::Accuracy::Exact;
    const auto projection = TanProjection::forImage(CurrentImage, accuracy);
    if (!projection)
        return nullptr;
    // A new shared projection is built from CurrentImage on each call.
    return std::make_shared<TanProjection>(*projection);
}

std::shared_ptr<const SkyMapping> DisplayedPicture::pointerMapping(bool trueSky) const
{
    // A picture's own mapping is the only one it has; the projection about
    // the centre replaces the flat mapping only when the user asks for it.
    return m_ownMapping || trueSky ? skyMapping() : nullptr;
}

std::optional<skyposition::SkyPoint> DisplayedPicture::pointerSkyAt(QPoint pointer, QSize displayed, QSize pixels,
                                                                    bool trueSky) const
{
    // A catalogue picture reads out its sky only when asked, as it never
    // did before it had a mapping.
    if (m_ownMapping && m_ownReadOut == SkyReadOut::WhenTrueSky && !trueSky)
        return std::nullopt;
    // A null mapping or an empty displayed size falls through to the flat read-out about the
    // centre.
    const std::shared_ptr<const SkyMapping> mapping = pointerMapping(trueSky);
    if (mapping && !displayed.isEmpty()) {
        // The sky under the middle of the screen pixel pointed at, not its
        // top-left corner.
        const QPointF middle = QPointF(pointer) + QPointF(0.5, 0.5);
        // Pointer (10, 4) is read at (10.5, 4.5) on screen before displayedToPicture turns it into
        // picture pixels.
        return mapping->pixelToSky(displayedToPicture(middle, pixels, displayed));
    }
    return skyposition::pointerSky(CurrentImage, displayed, pointer);
}

QString DisplayedPicture::pointerReadout(QPoint pointer, QSize displayed, QSize pixels, bool trueSky)
{
    const auto sky = pointerSkyAt(pointer, displayed, pixels, trueSky);
    if (!sky)
        return QString();
    // PointerSky changes only when a sky is read, so an empty read-out keeps the last position for
    // Get RA/Dec Coordinates.
    PointerSky = *sky;
    const std::shared_ptr<const SkyMapping> mapping = pointerMapping(trueSky);
    // Exact text needs a mapping that is not approximate; the flat mapping and approximate
    // projections get pointerText.
    return mapping && !mapping->isApproximate() ? skyposition::exactPointerText(*sky, displayed.width())
                                                : skyposition::pointerText(*sky, displayed.width());
}

void DisplayedPicture::setOrigin(std::optional<PictureSource> origin, const QString &request)
{
    // The own mapping and the pointing belonged to the previous picture. CurrentImage and
    // lastSkyCentre are kept.
    m_ownMapping.reset();
    m_pointing.reset();
    m_origin = origin;
    m_request = request;
}

bool DisplayedPicture::takeSkyMapping(std::shared_ptr<const SkyMapping> mapping, double scaleArcsecPerPixel,
                                      SkyReadOut readOut, QSize pixels)
{
    // The mapping is tested at the picture's middle: for 1024 x 1024 pixels, at (512, 512).
    const auto centre = mapping ? mapping->pixelToSky(QPointF(pixels.width() / 2.0, pixels.height() / 2.0))
                                : std::nullopt;
    // !(scale > 0) also refuses NaN.
    if (!centre || !(scaleArcsecPerPixel > 0))
        return false;
    // The fields are written only once both checks pass, so a refusal changes nothing.
    m_ownMapping = std::move(mapping);
    m_ownReadOut = readOut;
    CurrentImage.ScaleArcsecPerPixel = scaleArcsecPerPixel;
    CurrentImage.CentreRaDeg = centre->raDeg;
    CurrentImage.CentreDecDeg = centre->decDeg;
    CurrentImage.HasSkyCoordinates = true;
    m_lastSkyCentre = *centre;
    return true;
}

void DisplayedPicture::restore(const State &state)
{
    // CurrentImage is copied whole, so sizes, centre and sky flag return together with the
    // mapping.
    CurrentImage = state.image;
    m_ownMapping = state.ownMapping;
    m_origin = state.origin;
    m_request = state.request;
    m_pointing = state.pointing;
    m_lastSkyCentre = state.lastSkyCentre;
}
