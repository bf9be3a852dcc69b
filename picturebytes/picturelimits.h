#pragma once

#include <QtGlobal>

// Caps on what a picture from outside the program (a download, a cache
// entry, a catalogue picture, the user's own file) may make the program
// allocate, checked against the size it declares before anything is
// allocated. README "Pictures and their limits" states them.
namespace picturelimits {

// The displayable picture: one byte per pixel for one plane, four for
// colour. 512 MB holds a 23,000 x 23,000 mono frame or a 130-megapixel
// colour one, far beyond today's astro cameras.
constexpr qint64 MaxDisplayBytes = qint64(512) * 1024 * 1024;

// A compressed picture (JPEG, PNG, TIFF, GIF) is held whole while it decodes,
// and is far smaller than its pixels: its bytes have the same cap.
constexpr qint64 MaxEncodedBytes = MaxDisplayBytes;

// Neither side may pass this, whatever the other is (a 1 x 500,000,000 picture
// is not one anybody frames on).
constexpr qint64 MaxSide = 65535;

// Pixels in one tile of a tile-compressed image: cfitsio decompresses a
// whole tile at a time into buffers of its size. Files are usually tiled by
// rows; this still admits a whole 64-megapixel frame as one tile.
constexpr qint64 MaxTilePixels = qint64(64) * 1024 * 1024;

// A gzip-compressed FITS file is uncompressed into memory whole (cfitsio
// reads it so): 2 GB holds a 32-bit float frame of 500 megapixels.
constexpr qint64 MaxUncompressedFitsBytes = qint64(2) * 1024 * 1024 * 1024;

// HDUs looked at for the first image before the file is given up.
constexpr int MaxHdus = 1000;

} // namespace picturelimits
