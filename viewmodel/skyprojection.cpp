#include "skyprojection.h"

#include <cmath>

namespace {
constexpr double Pi = 3.141592653589793;
constexpr double DegreesPerRadian = 180 / Pi;

double radians(double degrees)
{
    return degrees / DegreesPerRadian;
}

// 0 <= a < 360; the sum of an angle and a rounding crumb of -360 can
// otherwise come out as 360 itself.
double normalisedRa(double degrees)
{
    double a = std::fmod(degrees, 360);
    if (a < 0)
        a += 360;
    return a >= 360 ? 0 : a;
}
} // namespace

TanProjection::TanProjection(const skyposition::SkyPoint &centre, double scaleArcsecPerPixel, QSizeF picture,
                             Accuracy accuracy)
    : m_centre(centre)
    , m_scale(scaleArcsecPerPixel)
    , m_tangent(picture.width() / 2, picture.height() / 2)
    , m_accuracy(accuracy)
    , m_sinDec0(std::sin(radians(centre.decDeg)))
    , m_cosDec0(std::cos(radians(centre.decDeg)))
    , m_radiansPerPixel(radians(scaleArcsecPerPixel / 3600))
    // FITS world coordinates, which the services' headers use, put the
    // centre's hour circle up the picture when the tangent point is the
    // north pole itself (LONPOLE 0 by default there, 180 everywhere else):
    // the picture is turned half a turn from the one just off the pole.
    , m_raZero(centre.decDeg >= 90 ? centre.raDeg + 180 : centre.raDeg)
{
}

std::optional<TanProjection> TanProjection::forImage(const CurrentImageData &image, Accuracy accuracy)
{
    if (!image.HasSkyCoordinates || !(image.ScaleArcsecPerPixel > 0) || image.PixelWidth <= 0
        || image.PixelHeight <= 0)
        return std::nullopt;
    return TanProjection({image.CentreRaDeg, image.CentreDecDeg}, image.ScaleArcsecPerPixel,
                         QSizeF(image.PixelWidth, image.PixelHeight), accuracy);
}

QPointF TanProjection::standardFromPicture(QPointF picture) const
{
    // East is to the left and north up, while picture x grows to the right
    // and y downward.
    return QPointF((m_tangent.x() - picture.x()) * m_radiansPerPixel,
                   (m_tangent.y() - picture.y()) * m_radiansPerPixel);
}

std::optional<skyposition::SkyPoint> TanProjection::pixelToSky(QPointF picture) const
{
    const QPointF standard = standardFromPicture(picture);
    const double xi = standard.x();
    const double eta = standard.y();
    // The inverse in its two-argument form: no division by the distance from
    // the tangent point, and exact at a tangent point on a pole.
    const double towardsPole = m_cosDec0 - eta * m_sinDec0;
    // On a pole the right ascension has no value; the centre's is as good
    // as any.
    if (xi == 0 && towardsPole == 0)
        return skyposition::SkyPoint{normalisedRa(m_centre.raDeg), m_centre.decDeg};
    const double ra = m_raZero + std::atan2(xi, towardsPole) * DegreesPerRadian;
    const double dec = std::atan2(m_sinDec0 + eta * m_cosDec0, std::hypot(xi, towardsPole)) * DegreesPerRadian;
    return skyposition::SkyPoint{normalisedRa(ra), dec};
}

std::optional<QPointF> TanProjection::skyToPixel(const skyposition::SkyPoint &sky) const
{
    const double dRa = radians(sky.raDeg - m_raZero);
    const double dec = radians(sky.decDeg);
    const double sinDec = std::sin(dec);
    const double cosDec = std::cos(dec);
    const double cosDistance = sinDec * m_sinDec0 + cosDec * m_cosDec0 * std::cos(dRa);
    // 90 degrees or more from the tangent point: the plane has no image of it
    // (a few arc-seconds short of 90 the image is some million pixels away).
    if (!(cosDistance > 1e-9))
        return std::nullopt;
    const double xi = cosDec * std::sin(dRa) / cosDistance;
    const double eta = (sinDec * m_cosDec0 - cosDec * m_sinDec0 * std::cos(dRa)) / cosDistance;
    return QPointF(m_tangent.x() - xi / m_radiansPerPixel, m_tangent.y() - eta / m_radiansPerPixel);
}

std::optional<double> TanProjection::northAngleDeg(QPointF picture) const
{
    // Hour circles are straight lines of the plane through the image of the
    // pole at (0, cot dec0); north at a point runs along its line towards the
    // north pole's image, or away from the south pole's when that is the one
    // on this side. Multiplied through by sin dec0, both cases are one
    // direction, which for dec0 = 0 is straight up.
    const QPointF standard = standardFromPicture(picture);
    const double towardsEast = -standard.x() * m_sinDec0;
    const double towardsNorth = m_cosDec0 - standard.y() * m_sinDec0;
    if (std::hypot(towardsEast, towardsNorth) < 1e-12)
        return std::nullopt;
    // East is to the left: a lean towards east is counter-clockwise.
    return std::atan2(towardsEast, towardsNorth) * DegreesPerRadian;
}

std::optional<bool> eastIsClockwise(const SkyMapping &mapping, QPointF picture)
{
    const std::optional<skyposition::SkyPoint> here = mapping.pixelToSky(picture);
    const std::optional<skyposition::SkyPoint> up = mapping.pixelToSky(picture + QPointF(0, -1));
    const std::optional<skyposition::SkyPoint> left = mapping.pixelToSky(picture + QPointF(-1, 0));
    if (!here || !up || !left)
        return std::nullopt;
    // Each step as (towards east, towards north) on the sky.
    const double cosDec = std::cos(here->decDeg / DegreesPerRadian);
    if (cosDec < 1e-9) // on a pole
        return std::nullopt;
    const auto step = [&](const skyposition::SkyPoint &to) {
        const double dRa = std::remainder(to.raDeg - here->raDeg, 360.0);
        return QPointF(dRa * cosDec, to.decDeg - here->decDeg);
    };
    const QPointF towardsUp = step(*up);
    const QPointF towardsLeft = step(*left);
    // North up and east left turn the one way; mirrored, the other.
    const double turn = towardsUp.x() * towardsLeft.y() - towardsUp.y() * towardsLeft.x();
    if (!(std::abs(turn) > 1e-18))
        return std::nullopt;
    return turn > 0;
}

QPointF displayedToPicture(QPointF displayedPoint, QSize picture, QSize displayed)
{
    if (displayed.width() <= 0 || displayed.height() <= 0)
        return QPointF();
    return QPointF(displayedPoint.x() * picture.width() / displayed.width(),
                   displayedPoint.y() * picture.height() / displayed.height());
}

QPointF pictureToDisplayed(QPointF picturePoint, QSize picture, QSize displayed)
{
    if (picture.width() <= 0 || picture.height() <= 0)
        return QPointF();
    return QPointF(picturePoint.x() * displayed.width() / picture.width(),
                   picturePoint.y() * displayed.height() / picture.height());
}

std::optional<skyposition::SkyPoint> projectedPointerSky(const CurrentImageData &image, QSize displayed,
                                                         QPointF pointer, TanProjection::Accuracy accuracy)
{
    const std::optional<TanProjection> projection = TanProjection::forImage(image, accuracy);
    if (!projection || displayed.width() <= 0 || displayed.height() <= 0)
        return std::nullopt;
    return projection->pixelToSky(
        displayedToPicture(pointer, QSize(image.PixelWidth, image.PixelHeight), displayed));
}
