#pragma once

#include "sensorrecord.h"

#include "numbertext.h"

#include <QString>

// The four filters of the sensor list, by entry position; entry 0 of each
// is "*" (no filtering).
struct SensorFilter
{
    int manufacturerIndex = 0;
    QString manufacturer; // the selected entry's text, compared exactly
    int megapixelIndex = 0;  // 1 "<=1", 2 ">=1 & <=3", 3 ">=3 & <=8", 4 ">=8"
    int diagonalIndex = 0;   // 1 "<=1/4\"", 2 ">=1/4\" <=1/2\"", 3 ">=1/2\" <=1\"", 4 ">=1\""
    int technologyIndex = 0; // 1 "CCD", 2 "CMOS"
};

namespace sensorfilter {

// Megapixels as the filter sees them: the 32-bit product of the pixel
// counts divided by 1 000 000.
double megapixels(const sensore &record);
// Sensor diagonal in mm.
double diagonalMm(const sensore &record);

// Every bound is inclusive, so a value on a bound passes both neighbouring
// classes. The megapixel classes 3 and 4 meet at 10, not at the 8 of their
// captions; the diagonal classes use true inches.
bool passes(const sensore &record, const SensorFilter &filter);

// Grid cells: "4656x3520" and "3.8x3.8" (pattern "#.0", so 0.8 gives .8).
QString resolutionText(const sensore &record);
QString pixelSizeText(const sensore &record);
// The same with the "#.0" pattern read once, for a whole list.
QString pixelSizeText(const sensore &record, const numbertext::NumberPattern &oneDecimal);
numbertext::NumberPattern pixelSizePattern();

} // namespace sensorfilter
