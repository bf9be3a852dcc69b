#pragma once

#include <QByteArray>
#include <QPointF>
#include <QString>

#include <memory>
#include <optional>

// A sky position, J2000 (ICRS) degrees: right ascension 0 <= ra < 360,
// declination -90..90.
struct SkyPoint
{
    double raDeg = 0;
    double decDeg = 0;
};

// The sky coordinates a FITS header gives its picture, through wcslib: any
// projection wcslib reads, CD or PC + CDELT matrices (CROTA2 too), with the
// picture's rotation and flip.
//
// Picture coordinates are the displayed picture's (QImage's): x to the
// right, y down, (0, 0) the top-left corner of the top-left pixel, so pixel
// (i, j) has its centre at (i + 0.5, j + 0.5). FITS row 1 is the bottom row
// as displayed: picture (x, y) is FITS pixel (x + 0.5, height - y + 0.5).
//
// Copies share one wcslib structure; calls are serialised on it, since
// wcslib's transformations write into the structure they are given.
// wcslib's header parser is re-entrant and its only global settings
// (wcsnpv, wcsnps) are never changed, so pictures may be read on any thread.
class PictureWcs
{
public:
    // No sky coordinates, with the reason (empty for "none in the file").
    PictureWcs() = default;
    static PictureWcs none(const QString &reason);

    // The WCS of a header of 80-character cards (FitsImageFile::headerCards)
    // for a picture of width x height pixels. A header without celestial axes,
    // with a singular matrix, an unknown projection, a frame other than
    // equatorial J2000, or whose picture centre lies outside its projection
    // gives none, with the reason.
    static PictureWcs fromHeader(const QByteArray &cards, qint64 width, qint64 height);

    bool hasSkyCoordinates() const { return bool(m_impl); }
    // Why there are none ("" when the file simply carries none).
    const QString &reason() const { return m_reason; }

    // Nothing where the projection has no sky (beyond a SIN disc's edge) or
    // the sky point has no picture position (behind the projection).
    std::optional<SkyPoint> pixelToSky(QPointF picturePoint) const;
    std::optional<QPointF> skyToPixel(SkyPoint sky) const;

    // The sky at the picture's centre (width / 2, height / 2).
    SkyPoint centre() const;
    // Arc-seconds per picture pixel at the centre: the square root of the
    // area one pixel covers there, so it holds for rotated and sheared axes.
    double scaleArcsecPerPixel() const;
    // The direction of north at the centre as displayed, in degrees
    // counter-clockwise from straight up: 0 for a north-up picture, 90 when
    // north points left. -180 < angle <= 180.
    double northAngleDeg() const;
    // True when east lies 90 degrees counter-clockwise from north on the
    // display, as on the sky seen from the ground (north up, east left);
    // false for a mirrored picture.
    bool eastIsCounterClockwise() const;

private:
    struct Impl;
    std::shared_ptr<Impl> m_impl;
    QString m_reason;
};
