#pragma once

// The second implementation the projection is checked against: Debian's
// wcslib, given the picture as a FITS header would describe it. The tests
// share no code with the program's projection.

#include <QPointF>
#include <QSizeF>

#include <wcs.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>

class WcsReference
{
public:
    // A TAN picture of `picture` pixels, `scale` arc-seconds per pixel,
    // centred on (raDeg, decDeg), north up and east left.
    WcsReference(double raDeg, double decDeg, double scale, QSizeF picture)
        : m_height(picture.height())
    {
        m_wcs.flag = -1;
        if (wcsini(1, 2, &m_wcs) != 0)
            throw std::runtime_error("wcsini failed");
        // FITS pixel centres are whole numbers from 1 and the second axis
        // runs upward: the picture's middle is (w / 2 + 0.5, h / 2 + 0.5).
        m_wcs.crpix[0] = picture.width() / 2 + 0.5;
        m_wcs.crpix[1] = picture.height() / 2 + 0.5;
        m_wcs.cdelt[0] = -scale / 3600; // east to the left
        m_wcs.cdelt[1] = scale / 3600;
        m_wcs.crval[0] = raDeg;
        m_wcs.crval[1] = decDeg;
        std::strcpy(m_wcs.ctype[0], "RA---TAN");
        std::strcpy(m_wcs.ctype[1], "DEC--TAN");
        if (wcsset(&m_wcs) != 0)
            throw std::runtime_error("wcsset failed");
    }
    ~WcsReference() { wcsfree(&m_wcs); }
    WcsReference(const WcsReference &) = delete;
    WcsReference &operator=(const WcsReference &) = delete;

    // (ra, dec) in degrees of a point in picture coordinates (y down, the
    // picture's top-left corner at 0, 0).
    std::pair<double, double> sky(QPointF picture)
    {
        double pixcrd[2] = {picture.x() + 0.5, m_height - picture.y() + 0.5};
        double imgcrd[2], phi, theta, world[2];
        int stat;
        if (wcsp2s(&m_wcs, 1, 2, pixcrd, imgcrd, &phi, &theta, world, &stat) != 0)
            throw std::runtime_error("wcsp2s failed");
        return {world[0], world[1]};
    }

    std::optional<QPointF> pixel(double raDeg, double decDeg)
    {
        double world[2] = {raDeg, decDeg};
        double phi, theta, imgcrd[2], pixcrd[2];
        int stat;
        if (wcss2p(&m_wcs, 1, 2, world, &phi, &theta, imgcrd, pixcrd, &stat) != 0)
            return std::nullopt;
        return QPointF(pixcrd[0] - 0.5, m_height - pixcrd[1] + 0.5);
    }

    // The direction of north at a picture point, counter-clockwise from the
    // picture's up, in degrees: a step of a few milli-arc-seconds north
    // (south, and turned round, at the pole's edge), taken back to pixels.
    double northAngle(QPointF picture)
    {
        const auto [ra, dec] = sky(picture);
        const double step = dec > 89.9999 ? -1e-6 : 1e-6;
        const std::optional<QPointF> moved = pixel(ra, dec + step);
        QPointF d = *moved - picture;
        if (step < 0)
            d = -d;
        return std::atan2(-d.x(), -d.y()) * 180 / 3.141592653589793;
    }

private:
    wcsprm m_wcs{};
    double m_height;
};

// The angle between two sky positions in arc-seconds, by the haversine
// form, which stays exact for tiny separations.
inline double separationArcsec(double ra1, double dec1, double ra2, double dec2)
{
    const double r = 3.141592653589793 / 180;
    const double sDec = std::sin((dec2 - dec1) * r / 2);
    const double sRa = std::sin((ra2 - ra1) * r / 2);
    const double h = sDec * sDec + std::cos(dec1 * r) * std::cos(dec2 * r) * sRa * sRa;
    return 2 * std::asin(std::min(1.0, std::sqrt(h))) / r * 3600;
}

// Two angles in degrees, apart by how much, the short way round.
inline double angleApart(double a, double b)
{
    double d = std::fmod(std::abs(a - b), 360);
    return d > 180 ? 360 - d : d;
}
