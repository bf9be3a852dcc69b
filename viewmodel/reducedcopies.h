#pragma once

#include <QImage>

#include <vector>

// Reduced copies of an 8-bit grey picture, each half the size of the one
// before (half, quarter, ...): a view that shows a large picture at half its
// size or less is drawn from one of them, never from a 32-bit copy of the
// whole picture. Widget-free, so that a large picture's copies can be made
// on the worker that reads it.
namespace reducedcopies {

// Half the size, each pixel the mean of the two by two it covers (an odd
// last row or column is left out). Null when there is no memory for it.
QImage halved(const QImage &grey);

// The copies down to one whose longer side is at most `longestSide`
// pixels; none for a picture already that small or not Grayscale8.
std::vector<QImage> downTo(const QImage &grey, int longestSide = 1500);

} // namespace reducedcopies
