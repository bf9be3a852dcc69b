#include "picturewcs.h"

#include <wcslib/wcs.h>
#include <wcslib/wcshdr.h>
#include <wcslib/wcsmath.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <numbers>

struct PictureWcs::Impl
{
    std::mutex mutex;
    wcsprm wcs{};
    bool initialised = false;
    // Which FITS pixel axis (1 or 2) feeds each axis of the celestial WCS.
    std::array<int, 2> pixelAxis{1, 2};
    double height = 0;
    SkyPoint centre;
    double scale = 0;
    double north = 0;
    bool eastCcw = true;

    ~Impl()
    {
        if (initialised)
            wcsfree(&wcs);
    }

    // Caller holds the mutex (or is the only user, while building).
    std::optional<SkyPoint> toSky(QPointF point)
    {
        const double fits[2] = {point.x() + 0.5, height - point.y() + 0.5};
        double pixel[2] = {fits[pixelAxis[0] - 1], fits[pixelAxis[1] - 1]};
        double image[2], phi, theta, world[2];
        int stat = 0;
        if (wcsp2s(&wcs, 1, 2, pixel, image, &phi, &theta, world, &stat) != 0 || stat != 0)
            return std::nullopt;
        SkyPoint sky{world[wcs.lng], world[wcs.lat]};
        if (!std::isfinite(sky.raDeg) || !std::isfinite(sky.decDeg))
            return std::nullopt;
        sky.raDeg = std::fmod(sky.raDeg, 360.0);
        if (sky.raDeg < 0)
            sky.raDeg += 360;
        if (sky.raDeg >= 360)
            sky.raDeg = 0;
        return sky;
    }

    std::optional<QPointF> toPixel(SkyPoint sky)
    {
        double world[2];
        world[wcs.lng] = sky.raDeg;
        world[wcs.lat] = sky.decDeg;
        double phi, theta, image[2], pixel[2];
        int stat = 0;
        if (wcss2p(&wcs, 1, 2, world, &phi, &theta, image, pixel, &stat) != 0 || stat != 0)
            return std::nullopt;
        double fits[2];
        fits[pixelAxis[0] - 1] = pixel[0];
        fits[pixelAxis[1] - 1] = pixel[1];
        if (!std::isfinite(fits[0]) || !std::isfinite(fits[1]))
            return std::nullopt;
        return QPointF(fits[0] - 0.5, height - fits[1] + 0.5);
    }
};

namespace {

struct Vector
{
    double x, y, z;
};

Vector unitVector(SkyPoint sky)
{
    const double ra = sky.raDeg * std::numbers::pi / 180;
    const double dec = sky.decDeg * std::numbers::pi / 180;
    return {std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
}

double dot(const Vector &a, const Vector &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

double degrees(double radians)
{
    return radians * 180 / std::numbers::pi;
}

// wcslib's header parser trusts the cards' form: a quoted value that runs
// past the end of its card is read on into the next cards and overruns
// wcslib's buffers. Bytes outside printable ASCII (which no FITS header
// holds) become blanks, and a card whose string value is not closed within
// it is blanked whole, so wcslib sees only cards it can read safely.
void keepWellFormedCards(QByteArray &header)
{
    for (char &c : header) {
        if (c < 32 || c > 126)
            c = ' ';
    }
    for (qsizetype start = 0; start + 80 <= header.size(); start += 80) {
        char *card = header.data() + start;
        if (card[8] != '=' || card[9] != ' ')
            continue;
        int i = 10;
        while (i < 80 && card[i] == ' ')
            ++i;
        if (i == 80 || card[i] != '\'')
            continue;
        bool closed = false;
        for (++i; i < 80; ++i) {
            if (card[i] != '\'')
                continue;
            if (i + 1 < 80 && card[i + 1] == '\'') {
                ++i; // a quote inside the string, written twice
                continue;
            }
            closed = true;
            break;
        }
        if (!closed)
            std::fill(card, card + 80, ' ');
    }
}

QString wcsProblem(int status)
{
    switch (status) {
    case WCSERR_SINGULAR_MTX:
        return QStringLiteral("its coordinate matrix is singular");
    case WCSERR_BAD_CTYPE:
        return QStringLiteral("its axis types (CTYPE) name no projection wcslib knows");
    default:
        break;
    }
    if (status > 0 && status <= WCSERR_UNSET)
        return QStringLiteral("wcslib reports \"%1\"").arg(QString::fromLatin1(wcs_errmsg[status]));
    return QStringLiteral("wcslib reports error %1").arg(status);
}

} // namespace

PictureWcs PictureWcs::none(const QString &reason)
{
    PictureWcs wcs;
    wcs.m_reason = reason;
    return wcs;
}

PictureWcs PictureWcs::fromHeader(const QByteArray &cards, qint64 width, qint64 height)
{
    const auto unusable = [](const QString &why) {
        return none(QStringLiteral("The file's sky coordinates are not used: %1.").arg(why));
    };
    if (cards.size() < 80 || width < 1 || height < 1)
        return none({});

    QByteArray header = cards.left(cards.size() / 80 * 80);
    keepWellFormedCards(header);
    int rejected = 0;
    int count = 0;
    wcsprm *all = nullptr;
    const int parsed = wcspih(header.data(), int(header.size() / 80), WCSHDR_all, 0, &rejected, &count, &all);
    if (parsed != 0) {
        if (all)
            wcsvfree(&count, &all);
        return unusable(QStringLiteral("wcslib cannot read the header (%1)").arg(parsed));
    }
    if (count == 0) {
        wcsvfree(&count, &all);
        return none({});
    }
    // The primary description (alternate ' ') when there is one.
    int chosen = 0;
    for (int i = 0; i < count; ++i) {
        if (all[i].alt[0] == ' ' || all[i].alt[0] == '\0') {
            chosen = i;
            break;
        }
    }

    auto impl = std::make_shared<Impl>();
    impl->height = double(height);
    impl->wcs.flag = -1;
    int axes[2] = {WCSSUB_LONGITUDE, WCSSUB_LATITUDE};
    int subAxes = 2;
    const int sub = wcssub(1, &all[chosen], &subAxes, axes, &impl->wcs);
    wcsvfree(&count, &all);
    impl->initialised = true; // wcsfree copes with a struct wcssub left unset
    if (sub != 0)
        return unusable(wcsProblem(sub));
    if (subAxes != 2)
        return none({});
    for (int k = 0; k < 2; ++k) {
        if (axes[k] != 1 && axes[k] != 2)
            return unusable(QStringLiteral("the sky axes are not the picture's first two axes"));
        impl->pixelAxis[size_t(k)] = axes[k];
    }
    if (impl->pixelAxis[0] == impl->pixelAxis[1])
        return unusable(QStringLiteral("the sky axes are not the picture's first two axes"));

    const int set = wcsset(&impl->wcs);
    if (set != 0)
        return unusable(wcsProblem(set));
    const QByteArray lngType(impl->wcs.lngtyp);
    const QByteArray latType(impl->wcs.lattyp);
    if (lngType != "RA" || latType != "DEC")
        return unusable(QStringLiteral("they are %1/%2, not right ascension and declination")
                            .arg(QString::fromLatin1(lngType), QString::fromLatin1(latType)));
    const QByteArray frame = QByteArray(impl->wcs.radesys).trimmed();
    const bool j2000 = frame == "ICRS" || (frame == "FK5" && (undefined(impl->wcs.equinox) || impl->wcs.equinox == 2000));
    if (!j2000) {
        const QString equinox = undefined(impl->wcs.equinox) ? QString() : QStringLiteral(" %1").arg(impl->wcs.equinox);
        return unusable(QStringLiteral("they are in the %1%2 frame, not J2000").arg(QString::fromLatin1(frame), equinox));
    }

    // Centre, scale and the directions of north and east from the local
    // derivatives at the centre, in the tangent plane there (east, north),
    // which stays well defined at a pole.
    const QPointF middle(width / 2.0, height / 2.0);
    const auto centre = impl->toSky(middle);
    if (!centre)
        return unusable(QStringLiteral("the picture's centre lies outside its projection"));
    const double ra = centre->raDeg * std::numbers::pi / 180;
    const double dec = centre->decDeg * std::numbers::pi / 180;
    const Vector east{-std::sin(ra), std::cos(ra), 0};
    const Vector north{-std::sin(dec) * std::cos(ra), -std::sin(dec) * std::sin(ra), std::cos(dec)};
    constexpr double Step = 0.5; // picture pixels either side of the centre
    double jacobian[2][2]; // rows east, north; columns x, y (radians per pixel)
    const QPointF steps[2] = {QPointF(Step, 0), QPointF(0, Step)};
    for (int column = 0; column < 2; ++column) {
        const auto after = impl->toSky(middle + steps[column]);
        const auto before = impl->toSky(middle - steps[column]);
        if (!after || !before)
            return unusable(QStringLiteral("the picture's centre lies at the edge of its projection"));
        const Vector a = unitVector(*after);
        const Vector b = unitVector(*before);
        const Vector d{a.x - b.x, a.y - b.y, a.z - b.z};
        jacobian[0][column] = dot(d, east) / (2 * Step);
        jacobian[1][column] = dot(d, north) / (2 * Step);
    }
    const double det = jacobian[0][0] * jacobian[1][1] - jacobian[0][1] * jacobian[1][0];
    // A matrix singular but for rounding has a determinant of rounding size.
    const double norm = jacobian[0][0] * jacobian[0][0] + jacobian[0][1] * jacobian[0][1]
                      + jacobian[1][0] * jacobian[1][0] + jacobian[1][1] * jacobian[1][1];
    if (!std::isfinite(det) || std::fabs(det) <= 1e-9 * norm)
        return unusable(QStringLiteral("its coordinate matrix is singular"));
    // Picture directions of one step north and one step east: J^-1 (0, 1)
    // and J^-1 (1, 0). Angles counter-clockwise from up on a y-down display.
    const double northX = -jacobian[0][1] / det, northY = jacobian[0][0] / det;
    const double eastX = jacobian[1][1] / det, eastY = -jacobian[1][0] / det;
    const double northAngle = std::atan2(-northX, -northY);
    const double eastAngle = std::atan2(-eastX, -eastY);

    impl->centre = *centre;
    impl->scale = degrees(std::sqrt(std::fabs(det))) * 3600;
    impl->north = degrees(northAngle);
    if (impl->north <= -180)
        impl->north += 360;
    impl->eastCcw = std::sin(eastAngle - northAngle) > 0;

    PictureWcs wcs;
    wcs.m_impl = std::move(impl);
    return wcs;
}

std::optional<SkyPoint> PictureWcs::pixelToSky(QPointF picturePoint) const
{
    if (!m_impl)
        return std::nullopt;
    const std::lock_guard lock(m_impl->mutex);
    return m_impl->toSky(picturePoint);
}

std::optional<QPointF> PictureWcs::skyToPixel(SkyPoint sky) const
{
    if (!m_impl)
        return std::nullopt;
    const std::lock_guard lock(m_impl->mutex);
    return m_impl->toPixel(sky);
}

SkyPoint PictureWcs::centre() const
{
    return m_impl ? m_impl->centre : SkyPoint{};
}

double PictureWcs::scaleArcsecPerPixel() const
{
    return m_impl ? m_impl->scale : 0;
}

double PictureWcs::northAngleDeg() const
{
    return m_impl ? m_impl->north : 0;
}

bool PictureWcs::eastIsCounterClockwise() const
{
    return m_impl ? m_impl->eastCcw : true;
}
