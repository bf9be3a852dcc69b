#pragma once

#include "readprogress.h"
#include "stretch.h"

#include <QImage>

class FitsImageFile;

// The displayable picture of a FITS image: 8 bits a pixel (Grayscale8 for one
// plane, RGB32 for three, each plane stretched by its own statistics), top
// row first, so FITS row 1 is the bottom row as astronomers display it.
//
// The pixels are read twice over in strips, never held whole: a sample of
// rows gives the statistics, then each strip is stretched straight into the
// picture, so memory is the picture plus a strip. The linear stretch reads
// the whole image once more for its exact minimum and maximum. With
// `progress`, how far it has come is reported there strip by strip, and a
// cancel stops it (PictureReadCancelled).
QImage stretchedFitsPicture(const FitsImageFile &file, StretchKind kind, ReadProgress *progress = nullptr);

// The statistics of one plane (1-based) from an even sample of its rows of
// about `sampleSize` values (every row when the plane is that small).
PlaneStatistics sampledPlaneStatistics(const FitsImageFile &file, int plane, qsizetype sampleSize = 1 << 20);
