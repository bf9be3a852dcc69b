// A horizon file, as a user may have written it: parsing never fails
// otherwise than by naming a line and a reason, and an accepted profile is
// sorted, in range and interpolates within its points.

#include "fuzzsupport.h"
#include "site.h"

#include <algorithm>
#include <cmath>

// Parses the input as a horizon profile, checks a refusal for a reason and a non-negative line,
// checks an accepted profile's points for range and azimuth order, samples its interpolation
// against the points' altitude span, then re-reads the same bytes from a scratch file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const HorizonParse parse = parseHorizon(bytes);
    if (!parse.profile) {
        fuzzsupport::require(!parse.problem.reason.isEmpty(), "a refusal names its reason");
        fuzzsupport::require(parse.problem.line >= 0, "the line is not negative");
        return 0;
    }
    const std::vector<HorizonPoint> &points = parse.profile->points();
    fuzzsupport::require(points.size() <= 10000, "at most 10,000 points");
    // Both are set from the first point, so with no points they stay 0 and every sample must then
    // be 0.
    double low = 0, high = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        fuzzsupport::require(points[i].azimuthDeg >= 0 && points[i].azimuthDeg < 360, "azimuth in [0, 360)");
        fuzzsupport::require(points[i].altitudeDeg >= -90 && points[i].altitudeDeg <= 90, "altitude in range");
        fuzzsupport::require(i == 0 || points[i - 1].azimuthDeg <= points[i].azimuthDeg, "sorted by azimuth");
        low = i == 0 ? points[i].altitudeDeg : std::min(low, points[i].altitudeDeg);
        high = i == 0 ? points[i].altitudeDeg : std::max(high, points[i].altitudeDeg);
    }
    // 148 samples, from -360 up to 713.1, so azimuths below 0 and beyond 360 are tested too.
    for (double az = -360; az <= 720; az += 7.3) {
        const double alt = parse.profile->altitudeAt(az);
        fuzzsupport::require(std::isfinite(alt), "a finite altitude");
        // The 1e-9 slack allows for rounding in the interpolation.
        fuzzsupport::require(alt >= low - 1e-9 && alt <= high + 1e-9, "within the points' altitudes");
    }
    const QString path = fuzzsupport::writeScratch(QStringLiteral("horizon.txt"), data, size);
    QString problem;
    const std::optional<HorizonProfile> read = readHorizonFile(path, &problem);
    // Only the point count is compared with the in-memory parse.
    fuzzsupport::require(read && read->points().size() == points.size(), "the file reads as its bytes parse");
    return 0;
}
