#pragma once

#include "localpicture.h"
#include "picturesink.h"

#include <QByteArray>
#include <QString>

// Pictures that bring their own sky coordinates, or none, as the image
// window takes them (SourcePicture): the user's files and FITS pictures
// downloaded from the surveys.

// With sky coordinates, `shown` gets the header's centre and scale and the
// header's mapping (Sky::Centre); true then. Without, `shown` is untouched.
bool takeSkyFromWcs(const PictureWcs &wcs, SourcePicture &shown);

// A picture from one of the user's files. With sky coordinates the Object
// line gets the centre below the object ("Centre 05:35:17.3 -05:23:28").
// Without, the picture has none (Sky::None) and the scale is
// `scaleWithoutWcs`, the one the user typed (0: none, and no camera frame
// is drawn). No service gave it, so it has no origin.
SourcePicture ownSourcePicture(const LocalPicture &picture, double scaleWithoutWcs);

// "Centre 05:35:17.3 -05:23:28", as the info panel shows a picture's centre.
QString centreLine(const SkyPoint &centre);

// What the status bar says when the file's sky coordinates were refused
// (PictureWcs's reason, a sentence); empty when they are used or the file
// carries none.
QString skyCoordinatesNote(const PictureWcs &wcs);

// A survey's FITS reply: the picture from `body` with the automatic stretch
// and, when its header has usable sky coordinates, the sky from them; with
// none the centre and scale of the request already in `shown` stay (the
// services project about the asked centre). Raises KorvaneError with the
// reason when the body is no FITS picture the program reads.
void takeFitsBody(const QByteArray &body, SourcePicture &shown);
