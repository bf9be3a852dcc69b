#pragma once

// Where the telescope pointed when a picture was taken, as capture programs
// write it into the FITS header: RA and DEC as numbers in degrees, or
// OBJCTRA ("05 34 31.94", hours) and OBJCTDEC ("-05 23 28.0"), or RA and
// DEC written as such texts ("05:34:31.9"). A hint for the plate solver
// only: neither the picture's centre nor sky coordinates to draw with.

#include <QString>

#include <functional>
#include <optional>

class FitsImageFile;

struct FitsPointing
{
    double raDeg = 0;
    double decDeg = 0;
};

// The header's keywords as FitsImageFile gives them: a text keyword's
// value, a number keyword's value; nothing when missing or of another type.
using TextKeyword = std::function<std::optional<QString>(const char *)>;
using NumberKeyword = std::function<std::optional<double>(const char *)>;

// Nothing when no pair of keywords is there whole, readable and in range
// (RA 0 to 360 degrees or 0 to 24 hours, Dec -90 to +90).
std::optional<FitsPointing> fitsPointing(const TextKeyword &text, const NumberKeyword &number);
std::optional<FitsPointing> fitsPointing(const FitsImageFile &file);
