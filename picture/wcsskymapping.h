#pragma once

#include "picturewcs.h"
#include "skymapping.h"

// A FITS picture's own world coordinates as the window's sky mapping: every
// position is the header's, exact at every point, and north is worked out
// where it is asked for, since a wide or strongly projected picture turns
// north across its width.
class WcsSkyMapping : public SkyMapping
{
public:
    // `wcs` must have sky coordinates.
    explicit WcsSkyMapping(PictureWcs wcs);

    std::optional<skyposition::SkyPoint> pixelToSky(QPointF picture) const override;
    std::optional<QPointF> skyToPixel(const skyposition::SkyPoint &sky) const override;
    std::optional<double> northAngleDeg(QPointF picture) const override;
    bool isApproximate() const override { return false; }

    const PictureWcs &wcs() const { return m_wcs; }

private:
    PictureWcs m_wcs;
};
