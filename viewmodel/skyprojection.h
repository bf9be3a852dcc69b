#pragma once

#include "currentimage.h"
#include "skymapping.h"

#include <QSize>
#include <QSizeF>

#include <optional>

// The gnomonic (TAN) projection of a picture about its centre: the tangent
// point is the picture's middle, (width / 2, height / 2) in picture
// coordinates, at the picture's centre position on the sky; one picture
// pixel is `scale` arc-seconds of the tangent plane there; north is up and
// east to the left at the tangent point. SkyView, the SDSS cutout, the
// Pan-STARRS1 cutout and hips2fits (asked for projection=TAN) deliver their
// pictures this way.
//
// The projection is exact at every point of the plane, across right
// ascension 0/24 h and at the poles. With the tangent point just off the
// north pole the centre's hour circle runs down the picture; on the pole
// itself it runs up, as FITS world coordinates have it by default there.
class TanProjection : public SkyMapping
{
public:
    enum class Accuracy { Exact, Approximate };

    TanProjection(const skyposition::SkyPoint &centre, double scaleArcsecPerPixel, QSizeF picture,
                  Accuracy accuracy = Accuracy::Exact);

    // The projection of the picture shown, nullopt when it has no sky
    // coordinates, no scale or no pixels.
    static std::optional<TanProjection> forImage(const CurrentImageData &image,
                                                 Accuracy accuracy = Accuracy::Exact);

    std::optional<skyposition::SkyPoint> pixelToSky(QPointF picture) const override;
    std::optional<QPointF> skyToPixel(const skyposition::SkyPoint &sky) const override;
    std::optional<double> northAngleDeg(QPointF picture) const override;
    bool isApproximate() const override { return m_accuracy == Accuracy::Approximate; }

    skyposition::SkyPoint centre() const { return m_centre; }
    QPointF tangentPixel() const { return m_tangent; }
    double scaleArcsecPerPixel() const { return m_scale; }

private:
    // Standard coordinates (xi towards east, eta towards north) in radians
    // of the tangent plane, from picture coordinates.
    QPointF standardFromPicture(QPointF picture) const;

    skyposition::SkyPoint m_centre;
    double m_scale;
    QPointF m_tangent;
    Accuracy m_accuracy;
    double m_sinDec0;
    double m_cosDec0;
    double m_radiansPerPixel;
    double m_raZero; // the right ascension of the picture's up at the centre
};

// Whether east lies clockwise of north at `picture` as the picture is shown
// (a mirrored picture, as many cameras' own FITS files are), so that
// position angles turn the other way on the screen; nullopt where the
// mapping cannot tell (a pole, off its sky).
std::optional<bool> eastIsClockwise(const SkyMapping &mapping, QPointF picture);

// The picture point under a point of the picture control, which shows the
// whole picture stretched to `displayed`; and back.
QPointF displayedToPicture(QPointF displayedPoint, QSize picture, QSize displayed);
QPointF pictureToDisplayed(QPointF picturePoint, QSize picture, QSize displayed);

// The true sky position under a point of the picture control (the pointer
// read-out's projected choice beside its flat mapping): nullopt
// without sky coordinates, scale or pixels, or with a control of no size.
std::optional<skyposition::SkyPoint> projectedPointerSky(const CurrentImageData &image, QSize displayed,
                                                         QPointF pointer,
                                                         TanProjection::Accuracy accuracy
                                                         = TanProjection::Accuracy::Exact);
