#include "fitspicture.h"

#include "fitsfile.h"
#include "korvaneerror.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// About 4 MB of floats per strip, at least one row.
qint64 stripRows(qint64 width)
{
    return std::max<qint64>(1, (qint64(1) << 20) / width);
}

// Exact minimum and maximum of a plane, for the linear stretch.
PlaneStatistics exactRange(const FitsImageFile &file, int plane, PlaneStatistics statistics)
{
    const auto &geometry = file.geometry();
    const qint64 rowsPerStrip = stripRows(geometry.width);
    std::vector<float> strip(size_t(rowsPerStrip * geometry.width));
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (qint64 row = 1; row <= geometry.height; row += rowsPerStrip) {
        const qint64 rows = std::min(rowsPerStrip, geometry.height - row + 1);
        file.readRows(plane, row, rows, strip.data());
        for (qint64 i = 0; i < rows * geometry.width; ++i) {
            const float v = strip[size_t(i)];
            if (!std::isfinite(v))
                continue;
            if (v < low)
                low = v;
            if (v > high)
                high = v;
        }
    }
    if (low <= high) {
        statistics.minimum = low;
        statistics.maximum = high;
    }
    return statistics;
}

} // namespace

PlaneStatistics sampledPlaneStatistics(const FitsImageFile &file, int plane, qsizetype sampleSize)
{
    const auto &geometry = file.geometry();
    const qint64 wantedRows = std::max<qint64>(1, sampleSize / geometry.width);
    const qint64 rowStep = std::max<qint64>(1, geometry.height / wantedRows);
    const qint64 columnStep = std::max<qint64>(1, geometry.width / sampleSize);
    std::vector<float> row(size_t(geometry.width));
    std::vector<float> sample;
    sample.reserve(size_t(std::min<qint64>(geometry.height / rowStep + 1, wantedRows + 1)
                          * (geometry.width / columnStep + 1)));
    // Rows from the middle of each step, so a two-row step does not always
    // take the bottom row.
    for (qint64 r = 1 + rowStep / 2; r <= geometry.height; r += rowStep) {
        file.readRows(plane, r, 1, row.data());
        for (qint64 x = columnStep / 2; x < geometry.width; x += columnStep)
            sample.push_back(row[size_t(x)]);
    }
    return planeStatistics(sample);
}

QImage stretchedFitsPicture(const FitsImageFile &file, StretchKind kind)
{
    const auto &geometry = file.geometry();
    const bool colour = geometry.planes == 3;
    QImage picture(int(geometry.width), int(geometry.height), colour ? QImage::Format_RGB32 : QImage::Format_Grayscale8);
    if (picture.isNull())
        throw KorvaneError(QStringLiteral("there is not enough memory for a picture of %1 x %2 pixels")
                               .arg(geometry.width)
                               .arg(geometry.height));
    if (colour)
        picture.fill(0xff000000u);

    const qint64 rowsPerStrip = stripRows(geometry.width);
    std::vector<float> strip(size_t(rowsPerStrip * geometry.width));
    for (int plane = 1; plane <= geometry.planes; ++plane) {
        PlaneStatistics statistics = sampledPlaneStatistics(file, plane);
        if (kind == StretchKind::Linear)
            statistics = exactRange(file, plane, statistics);
        const CurveMapper mapper(kind == StretchKind::Linear ? linearCurve(statistics) : automaticCurve(statistics));
        const int shift = 16 - 8 * (plane - 1); // red, green, blue in 0xffRRGGBB

        for (qint64 row = 1; row <= geometry.height; row += rowsPerStrip) {
            const qint64 rows = std::min(rowsPerStrip, geometry.height - row + 1);
            file.readRows(plane, row, rows, strip.data());
            for (qint64 r = 0; r < rows; ++r) {
                const float *values = strip.data() + r * geometry.width;
                const int line = int(geometry.height - (row + r)); // FITS rows go up
                if (colour) {
                    auto *pixels = reinterpret_cast<quint32 *>(picture.scanLine(line));
                    for (qint64 x = 0; x < geometry.width; ++x)
                        pixels[x] |= quint32(mapper.map(values[x])) << shift;
                } else {
                    uchar *pixels = picture.scanLine(line);
                    for (qint64 x = 0; x < geometry.width; ++x)
                        pixels[x] = mapper.map(values[x]);
                }
            }
        }
    }
    return picture;
}
