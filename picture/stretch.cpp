#include "stretch.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double ShadowsClipping = -2.8; // in robust standard deviations
constexpr double TargetBackground = 0.25;
constexpr double MadToSigma = 1.4826;    // MAD of a normal distribution x 1.4826 = its sigma

double medianOf(std::vector<float> &values)
{
    const auto middle = values.begin() + values.size() / 2;
    std::nth_element(values.begin(), middle, values.end());
    double median = *middle;
    if (values.size() % 2 == 0) {
        // The largest of the lower half, which nth_element left before it.
        const float below = *std::max_element(values.begin(), middle);
        median = (median + below) / 2;
    }
    return median;
}

} // namespace

PlaneStatistics planeStatistics(std::vector<float> &values)
{
    // Infinities (values beyond a float) would make the range endless.
    values.erase(std::remove_if(values.begin(), values.end(), [](float v) { return !std::isfinite(v); }), values.end());
    PlaneStatistics statistics;
    statistics.count = qsizetype(values.size());
    if (values.empty())
        return statistics;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    statistics.minimum = *low;
    statistics.maximum = *high;
    statistics.median = medianOf(values);
    for (float &v : values)
        v = float(std::fabs(double(v) - statistics.median));
    statistics.mad = medianOf(values);
    return statistics;
}

double midtonesTransfer(double m, double x)
{
    if (x <= 0)
        return 0;
    if (x >= 1)
        return 1;
    if (m == x)
        return 0.5;
    return (m - 1) * x / ((2 * m - 1) * x - m);
}

StretchCurve automaticCurve(const PlaneStatistics &statistics)
{
    StretchCurve curve = linearCurve(statistics);
    if (statistics.maximum <= statistics.minimum)
        return curve;
    const double sigma = MadToSigma * statistics.mad;
    if (sigma > 0)
        curve.black = std::clamp(statistics.median + ShadowsClipping * sigma, statistics.minimum, statistics.median);
    // The median's place between the black and white points after clipping;
    // the balance that sends it to the target background is MTF(target, a).
    const double a = (statistics.median - curve.black) / (curve.white - curve.black);
    if (a > 0 && a < 1)
        curve.midtones = midtonesTransfer(TargetBackground, a);
    return curve;
}

StretchCurve linearCurve(const PlaneStatistics &statistics)
{
    StretchCurve curve;
    curve.black = statistics.minimum;
    curve.white = statistics.maximum;
    curve.midtones = 0.5;
    return curve;
}

CurveMapper::CurveMapper(const StretchCurve &curve)
    : m_black(curve.black)
    , m_scale(curve.white > curve.black ? 1 / (curve.white - curve.black) : 0)
    , m_midtones(curve.midtones)
    , m_factor(255 * (curve.midtones - 1))
    , m_slope(2 * curve.midtones - 1)
    , m_identity(curve.midtones == 0.5)
{
}
