#pragma once

// A picture mirrored left to right, as a camera's own FITS file often is:
// north up and east to the right. Made from the gnomonic projection of the
// same picture, flipped.

#include "skyprojection.h"

class MirroredMapping : public SkyMapping
{
public:
    explicit MirroredMapping(TanProjection projection, double pictureWidth)
        : m_projection(std::move(projection))
        , m_width(pictureWidth)
    {
    }

    std::optional<skyposition::SkyPoint> pixelToSky(QPointF picture) const override
    {
        return m_projection.pixelToSky(flipped(picture));
    }
    std::optional<QPointF> skyToPixel(const skyposition::SkyPoint &sky) const override
    {
        const auto pixel = m_projection.skyToPixel(sky);
        return pixel ? std::optional<QPointF>(flipped(*pixel)) : std::nullopt;
    }
    std::optional<double> northAngleDeg(QPointF picture) const override
    {
        const auto north = m_projection.northAngleDeg(flipped(picture));
        return north ? std::optional<double>(-*north) : std::nullopt;
    }
    bool isApproximate() const override { return false; }

private:
    QPointF flipped(QPointF p) const { return QPointF(m_width - p.x(), p.y()); }

    TanProjection m_projection;
    double m_width;
};
