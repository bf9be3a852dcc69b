#include "fitspicture.h"

#include "fitsfile.h"
#include "korvaneerror.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The share of the whole read done so far: each plane is read once to
// stretch it, once more for the linear stretch's exact range.
class ProgressSteps
{
public:
    ProgressSteps(ReadProgress *progress, qint64 totalRows)
        : m_progress(progress)
        , m_total(std::max<qint64>(1, totalRows))
    {
    }

    // `rows` more rows are read; stops the read when it was cancelled.
    void advance(qint64 rows)
    {
        if (!m_progress)
            return;
        if (m_progress->cancelled.load())
            throw PictureReadCancelled();
        m_done += rows;
        m_progress->permille.store(int(std::min<qint64>(1000, m_done * 1000 / m_total)));
    }

private:
    ReadProgress *m_progress;
    qint64 m_total;
    qint64 m_done = 0;
};

// About 4 MB of floats per strip, at least one row.
qint64 stripRows(qint64 width)
{
    return std::max<qint64>(1, (qint64(1) << 20) / width);
}

// Exact minimum and maximum of a plane, for the linear stretch.
PlaneStatistics exactRange(const FitsImageFile &file, int plane, PlaneStatistics statistics, ProgressSteps &steps)
{
    const auto &geometry = file.geometry();
    const qint64 rowsPerStrip = stripRows(geometry.width);
    std::vector<float> strip(size_t(rowsPerStrip * geometry.width));
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (qint64 row = 1; row <= geometry.height; row += rowsPerStrip) {
        const qint64 rows = std::min(rowsPerStrip, geometry.height - row + 1);
        file.readRows(plane, row, rows, strip.data());
        steps.advance(rows);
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

// The curve over every stored value of an 8- or 16-bit image, each turned
// into its physical value as readRows would (through a float), blank black.
std::vector<uchar> storedValueTable(const FitsImageFile &file, const CurveMapper &mapper)
{
    const auto &scaling = file.scaling();
    std::vector<uchar> table(65536);
    for (int stored = -32768; stored <= 32767; ++stored) {
        const bool blank = scaling.blank && *scaling.blank == stored;
        table[size_t(stored + 32768)] = blank ? 0 : mapper.map(float(scaling.zero + scaling.scale * stored));
    }
    return table;
}

// Stretches one plane strip by strip into the picture's bytes of that
// plane: the whole byte of a mono picture, one channel of a colour one.
template<typename Value, typename Read, typename Map>
void stretchPlane(QImage &picture, int plane, int planes, ProgressSteps &steps, Read read, Map map)
{
    const qint64 width = picture.width();
    const qint64 height = picture.height();
    const qint64 rowsPerStrip = stripRows(width);
    std::vector<Value> strip(size_t(rowsPerStrip * width));
    const int shift = 16 - 8 * (plane - 1); // red, green, blue in 0xffRRGGBB
    for (qint64 row = 1; row <= height; row += rowsPerStrip) {
        const qint64 rows = std::min(rowsPerStrip, height - row + 1);
        read(row, rows, strip.data());
        steps.advance(rows);
        for (qint64 r = 0; r < rows; ++r) {
            const Value *values = strip.data() + r * width;
            const int line = int(height - (row + r)); // FITS rows go up
            if (planes == 3) {
                auto *pixels = reinterpret_cast<quint32 *>(picture.scanLine(line));
                for (qint64 x = 0; x < width; ++x)
                    pixels[x] |= quint32(map(values[x])) << shift;
            } else {
                uchar *pixels = picture.scanLine(line);
                for (qint64 x = 0; x < width; ++x)
                    pixels[x] = map(values[x]);
            }
        }
    }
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

QImage stretchedFitsPicture(const FitsImageFile &file, StretchKind kind, ReadProgress *progress)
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

    ProgressSteps steps(progress, geometry.height * geometry.planes * (kind == StretchKind::Linear ? 2 : 1));
    for (int plane = 1; plane <= geometry.planes; ++plane) {
        steps.advance(0);
        PlaneStatistics statistics = sampledPlaneStatistics(file, plane);
        if (kind == StretchKind::Linear)
            statistics = exactRange(file, plane, statistics, steps);
        const CurveMapper mapper(kind == StretchKind::Linear ? linearCurve(statistics) : automaticCurve(statistics));
        if (file.hasSmallIntegers()) {
            const std::vector<uchar> table = storedValueTable(file, mapper);
            stretchPlane<qint16>(
                picture, plane, geometry.planes, steps,
                [&](qint64 row, qint64 rows, qint16 *into) { file.readStoredRows(plane, row, rows, into); },
                [&](qint16 stored) { return table[size_t(int(stored) + 32768)]; });
        } else {
            stretchPlane<float>(
                picture, plane, geometry.planes, steps,
                [&](qint64 row, qint64 rows, float *into) { file.readRows(plane, row, rows, into); },
                [&](float value) { return mapper.map(value); });
        }
    }
    return picture;
}
