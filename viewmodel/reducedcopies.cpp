/*
 * Builds a chain of Grayscale8 copies, each half the one before. downTo halves its last copy until
 * the longer side is at most the limit, and each halving averages two-by-two blocks with rounding.
 */
#include "reducedcopies.h"

#include <algorithm>

namespace reducedcopies {

QImage halved(const QImage &grey)
{
    // A side of 1 stays 1: a 5x3 picture gives 2x1, and a 1x4 picture gives 1x2.
    const int width = std::max(1, grey.width() / 2);
    const int height = std::max(1, grey.height() / 2);
    QImage half(width, height, QImage::Format_Grayscale8);
    if (half.isNull())
        return half;
    const int lastRow = grey.height() - 1;
    const int lastColumn = grey.width() - 1;
    for (int y = 0; y < height; ++y) {
        // Row indices are clamped, so in a one-row picture the bottom row reuses the top row.
        const uchar *top = grey.constScanLine(std::min(2 * y, lastRow));
        const uchar *bottom = grey.constScanLine(std::min(2 * y + 1, lastRow));
        uchar *out = half.scanLine(y);
        // The fast path runs when every column 2x+1 exists; a one-column source takes the clamped
        // path instead.
        if (lastColumn >= 2 * width - 1) {
            // The +2 rounds to nearest: pixels 1, 2, 2 and 2 give (7+2)/4 = 2.
            for (int x = 0; x < width; ++x)
                out[x] = uchar((top[2 * x] + top[2 * x + 1] + bottom[2 * x] + bottom[2 * x + 1] + 2) / 4);
        } else {
            for (int x = 0; x < width; ++x) {
                const int left = std::min(2 * x, lastColumn), right = std::min(2 * x + 1, lastColumn);
                out[x] = uchar((top[left] + top[right] + bottom[left] + bottom[right] + 2) / 4);
            }
        }
    }
    return half;
}

std::vector<QImage> downTo(const QImage &grey, int longestSide)
{
    std::vector<QImage> copies;
    if (grey.format() != QImage::Format_Grayscale8)
        return copies;
    const QImage *last = &grey;
    // The loop also stops at a side of 1, where halving would no longer shrink that side.
    while (std::max(last->width(), last->height()) > longestSide && last->width() > 1 && last->height() > 1) {
        QImage half = halved(*last);
        if (half.isNull())
            break;
        copies.push_back(std::move(half));
        // `last` is taken again after each push_back, because growing the vector moves its
        // elements.
        last = &copies.back();
    }
    return copies;
}

} // namespace reducedcopies
