#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// images.wcs: where each catalogue picture lies on the sky, beside
// images.lst. Text, ASCII, lines ended by a line feed (a carriage return
// before it is allowed), fields separated by commas, numbers with a point:
//
//   file,width,height,crval1,crval2,crpix1,crpix2,cd1_1,cd1_2,cd2_1,cd2_2
//   m33,1024,1024,23.482941,30.662606,512.5,512.5,-9.6e-04,-8.2e-04,-8.2e-04,9.6e-04
//
// The first line names the columns. Each further line gives the FITS world
// coordinates of the picture `<file>.jpg` of width x height pixels: a
// gnomonic (TAN) projection, J2000, with FITS's pixel convention (pixel
// (1, 1) the centre of the bottom-left pixel as displayed), crval in
// degrees, the CD matrix in degrees per pixel.
//
// The file is optional and comes from the update server with the
// catalogue: a picture it does not list is drawn as it always was (north
// up, no sky coordinates), and so is one whose line cannot be read, so that
// a broken line costs only its own picture.
namespace cataloguewcs {

inline constexpr const char *FileName = "images.wcs";
// Far more than any catalogue needs (a line is about 120 bytes); a larger
// file is not read at all.
inline constexpr qint64 MaxFileBytes = 1 << 20;
inline constexpr int MaxPictureSide = 100000;

struct PictureSky
{
    int width = 0;
    int height = 0;
    double crval1 = 0;
    double crval2 = 0;
    double crpix1 = 0;
    double crpix2 = 0;
    double cd1_1 = 0;
    double cd1_2 = 0;
    double cd2_1 = 0;
    double cd2_2 = 0;

    bool operator==(const PictureSky &) const = default;
};

// The entries of a file's bytes by picture name (`nomefile`). A line with
// another number of fields, a name that is no plain file name, a number
// that does not read or is out of its range (a side of 1 to MaxPictureSide,
// right ascension 0 to 360, declination -90 to 90, a singular CD matrix)
// is left out; of a name given twice the last line counts.
QHash<QString, PictureSky> parse(const QByteArray &bytes);

// The text of `entries`, header first, in the order of `names` (entries not
// named are left out); parse() gives the entries back.
QByteArray format(const QHash<QString, PictureSky> &entries, const QStringList &names);

// images.wcs in `folder`: none when the file is missing, unreadable or
// larger than MaxFileBytes.
QHash<QString, PictureSky> read(const QString &folder);

} // namespace cataloguewcs
