#pragma once

#include <QString>

// Number text of the request builders. Values typed by the user or taken
// from a list may carry a comma or a point; the services only understand a
// point, whatever the user's locale.

// Reads a decimal number: first with a comma as the decimal separator, then
// with a point; neither may be a thousands separator. "0,5" and "0.5" both
// give 0.5, "2" gives 2. Blanks around the number are allowed. A text that
// reads neither way (or names no finite number) raises KorvaneError.
double ParseDecimal(const QString &text);

// Fixed notation with `decimals` digits after a point, whatever the locale:
// no thousands separator, no plus sign, no padding, a leading minus only for
// values that do not round to zero. Halves go to the even neighbour.
QString FormatFixedPoint(double value, int decimals);
