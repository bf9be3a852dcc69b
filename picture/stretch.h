#pragma once

#include <QtGlobal>

#include <vector>

// The display stretch of a raw frame: physical pixel values to 0..255.
// Raw astronomical frames hold a faint sky a little above the background, so
// a straight min/max mapping shows them nearly black. The automatic stretch
// takes the black point a little below the background (median minus a few
// robust standard deviations) and bends the midtones so that the background
// lands at a quarter of full brightness, which is how such frames are
// usually inspected; the linear stretch maps the minimum to black and the
// maximum to white.

enum class StretchKind { Automatic, Linear };

// Robust statistics of one plane (NaN and infinite values are left out).
struct PlaneStatistics
{
    double median = 0;
    double mad = 0;     // median absolute deviation from the median
    double minimum = 0;
    double maximum = 0;
    qsizetype count = 0; // finite values the figures come from
};

// Statistics of `values`, which it reorders.
PlaneStatistics planeStatistics(std::vector<float> &values);

// value -> x = (value - black) / (white - black), clamped to 0..1, then the
// midtones transfer function with balance `midtones` (0.5 is the identity).
struct StretchCurve
{
    double black = 0;
    double white = 1;
    double midtones = 0.5;
};

// The midtones transfer function: 0 -> 0, m -> 0.5, 1 -> 1.
double midtonesTransfer(double m, double x);

// Shadows clipped at median - 2.8 MADN (MADN = 1.4826 MAD, the robust
// standard deviation), the median brought to 0.25. A plane without spread
// (MAD zero) falls back to its minimum as the black point.
StretchCurve automaticCurve(const PlaneStatistics &statistics);
// minimum -> black, maximum -> white.
StretchCurve linearCurve(const PlaneStatistics &statistics);

// Applies a curve to many values; NaN gives 0 (black).
class CurveMapper
{
public:
    explicit CurveMapper(const StretchCurve &curve);

    uchar map(float value) const
    {
        const double x = (double(value) - m_black) * m_scale;
        if (!(x > 0))
            return 0;
        if (x >= 1)
            return 255;
        if (m_identity)
            return uchar(x * 255 + 0.5);
        return uchar(m_factor * x / (m_slope * x - m_midtones) + 0.5);
    }

private:
    double m_black;
    double m_scale;
    double m_midtones;
    double m_factor; // 255 (m - 1)
    double m_slope;  // 2m - 1
    bool m_identity;
};
