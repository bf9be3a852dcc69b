#pragma once

#include "imagecatalogue.h"

#include <QString>
#include <QVector>

// Builds the picture catalogue from data/pictures/catalogue.csv (columns
// file, object, author, camera, optics, mount, exposure, processing, tag1 to
// tag4, credits, secpix, md5) and the pictures next to it. The digest is
// computed from each picture file; a digest in the CSV that disagrees, a
// missing picture, a name that is not a plain file name or a text longer than
// its field is an error.
QVector<imgdata> picturesFromCsv(const QString &csvPath, const QString &pictureFolder);

// Writes images.lst and copies each picture as <nomefile>.jpg into `folder`.
void writePictureCatalogue(const QString &folder, const QVector<imgdata> &records,
                           const QString &pictureFolder);

// Builds images.wcs from data/pictures/wcs.csv (columns file, width, height,
// crval1, crval2, crpix1, crpix2, cd1_1, cd1_2, cd2_1, cd2_2, then columns
// the program does not read): one line per row, in the catalogue's order.
// A row naming no catalogue picture, giving another size than its picture
// has, or that images.wcs's reader would leave out is an error.
QByteArray pictureSkyFromCsv(const QString &csvPath, const QVector<imgdata> &catalogue,
                             const QString &pictureFolder);
