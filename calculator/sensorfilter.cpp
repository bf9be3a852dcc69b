/*
 * Decides whether a sensor record passes the four list filters and formats its grid cells. passes
 * checks the manufacturer text first, then the megapixel, diagonal and technology classes. An
 * index of 0, or any index outside a switch, lets every record through.
 */
#include "sensorfilter.h"

#include "numbertext.h"

#include <cmath>

namespace {

bool inRange(double value, double low, double high)
{
    return low <= value && value <= high;
}

bool passesMegapixels(double mp, int index)
{
    switch (index) {
    // The bounds overlap: exactly 1 MP passes both class 1 and class 2.
    case 1: return mp <= 1;
    case 2: return inRange(mp, 1, 3);
    case 3: return inRange(mp, 3, 10);
    case 4: return mp >= 10;
    default: return true;
    }
}

bool passesDiagonal(double d, int index)
{
    switch (index) {
    // The bounds are quarter, half and one inch in mm.
    case 1: return d <= 6.35;
    case 2: return inRange(d, 6.35, 12.7);
    case 3: return inRange(d, 12.7, 25.4);
    case 4: return d >= 25.4;
    default: return true;
    }
}

bool passesTechnology(const QString &caratt, int index)
{
    switch (index) {
    // The match is case-sensitive, so "cmos sensor" passes neither class.
    case 1: return caratt.startsWith(QLatin1String("CCD"), Qt::CaseSensitive);
    case 2: return caratt.startsWith(QLatin1String("CMOS"), Qt::CaseSensitive);
    default: return true;
    }
}

} // namespace

namespace sensorfilter {

double megapixels(const sensore &record)
{
    // The product wraps as a 32-bit integer would; sensors above 2147
    // megapixels are outside the data model.
    const auto product = static_cast<qint32>(static_cast<quint32>(record.numpx) * static_cast<quint32>(record.numpy));
    return product / 1000000.0;
}

double diagonalMm(const sensore &record)
{
    // micpx is a double, so the division is not an integer one. 3.8 µm x 4656 gives 17.6928 mm and
    // 3.8 x 3520 gives 13.376 mm, a diagonal of about 22.18 mm, which is class 3.
    const double width = record.micpx * record.numpx / 1000;
    const double height = record.micpy * record.numpy / 1000;
    return std::sqrt(width * width + height * height);
}

bool passes(const sensore &record, const SensorFilter &filter)
{
    // Comparing against the entry text means a manufacturer differing only in case fails.
    if (filter.manufacturerIndex != 0 && record.produtt != filter.manufacturer)
        return false;
    return passesMegapixels(megapixels(record), filter.megapixelIndex)
        && passesDiagonal(diagonalMm(record), filter.diagonalIndex)
        && passesTechnology(record.caratt, filter.technologyIndex);
}

QString resolutionText(const sensore &record)
{
    return QString::number(record.numpx) + QLatin1Char('x') + QString::number(record.numpy);
}

numbertext::NumberPattern pixelSizePattern()
{
    return numbertext::NumberPattern(QStringLiteral("#.0"));
}

QString pixelSizeText(const sensore &record, const numbertext::NumberPattern &oneDecimal)
{
    return oneDecimal.format(record.micpx) + QLatin1Char('x') + oneDecimal.format(record.micpy);
}

QString pixelSizeText(const sensore &record)
{
    return pixelSizeText(record, pixelSizePattern());
}

} // namespace sensorfilter
