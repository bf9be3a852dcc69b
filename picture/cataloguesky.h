#pragma once

#include "cataloguewcs.h"
#include "picturewcs.h"

#include <QSize>

// A catalogue picture's line of images.wcs as its world coordinates: the
// keywords a FITS header would carry, read by the same wcslib path as a
// FITS file's, so a catalogue picture maps, turns its frames and lists its
// panels as an own FITS picture does.

// The header cards (80 characters each) of `sky`: RA---TAN/DEC--TAN, ICRS,
// CRVAL, CRPIX, CD.
QByteArray catalogueWcsCards(const cataloguewcs::PictureSky &sky);

// The picture's WCS when `sky` describes a picture of `picture`'s size;
// none otherwise (a picture replaced by one of another size keeps no
// coordinates that were made for the old one).
PictureWcs catalogueWcs(const cataloguewcs::PictureSky &sky, QSize picture);
