#pragma once

#include "infolines.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// images.lst: the program's picture catalogue, 440-byte little-endian
// records one after another, no header. Each record credits one picture,
// <nomefile>.jpg in the same folder.
inline constexpr int ImgdataSize = 440;

struct imgdata
{
    QString nomefile;      // picture file name without ".jpg", at most 16 bytes
    QString ogg;           // object name: the list entry and the key of FindCatalogueImage, 36
    QString author;        // 24
    QString cam;           // camera, 36
    QString obi;           // optics, 36
    QString mont;          // mount, 36
    QString esp;           // exposure, 18
    QString Elabo;         // processing, 18
    QString tag1, tag2, tag3, tag4; // list filter tags, 12 each
    QString altro;         // others/credits, 36
    QByteArray riserva;    // 75 reserved bytes, kept as read
    double secpix = 0;     // arc-seconds per picture pixel
    qint32 pix = 0;        // kept as read, not used
    QString md5;           // the picture's MD5, 32 upper-case hexadecimal digits
    bool presente = false; // set by readImageCatalogue from the presence test
    QByteArray filler;     // 2 bytes, kept as read

    // The whole record as read (empty for a new one): encodeImgdata writes the
    // fields over it, so the bytes after each text survive a rewrite.
    QByteArray bytes;
};

namespace imagecatalogue {
inline constexpr const char *FileName = "images.lst";
inline constexpr const char *PictureExtension = ".jpg";
// What a record stores for a picture file that is not there; it matches no
// digest.
inline constexpr const char *NoFileDigest = "NONESISTE";
// The pictures' digests remembered across starts (PictureDigests), beside
// images.lst.
inline constexpr const char *DigestIndexFileName = "images.idx";
} // namespace imagecatalogue

// `record` points at exactly ImgdataSize bytes. presente is the stored byte
// (not 0), which readImageCatalogue replaces by the presence test.
imgdata decodeImgdata(const char *record);

// ImgdataSize bytes; a decoded record comes back byte for byte.
QByteArray encodeImgdata(const imgdata &record);

// Reads <folder>/images.lst whole (records = size / 440, a trailing partial
// record ignored) and sets each record's presente from the MD5 test against
// <folder>/<nomefile>.jpg, whose digest comes from <folder>/images.idx when
// the file is unchanged since it was remembered there (the index is then
// brought up to date, if the folder can be written). Throws KorvaneError with the file error text when
// the file is missing or unreadable; on any error nothing is returned, so the
// caller keeps its previous catalogue.
QVector<imgdata> readImageCatalogue(const QString &folder);

// fileMd5 as a catalogue record stores it (datagen writes it to images.lst):
// "NONESISTE" when there is no such file or it cannot be read.
QString FileMd5Hex(const QString &path);

// nomefile comes from a file the update server supplies and becomes a local
// file name and a URL path. Empty when it is a plain file name; otherwise a
// short reason for the user, such as "the picture name holds a path
// separator"; the name of the program's own placeholder ("fov") is refused
// too. A record whose name fails is never present: its picture is
// never read, written or requested.
QString pictureNameProblem(const QString &nomefile);

// The list box entries for a filter: every record's ogg, in file order,
// duplicates included, when the filter is exactly "*"; otherwise those whose
// tag1..tag4 joined contain the filter (case-sensitive; an empty filter
// matches nothing).
QStringList imageListEntries(const QVector<imgdata> &images, const QString &filter);

// Index of the last record whose ogg equals name exactly; -1 if none.
int FindCatalogueImage(const QVector<imgdata> &images, const QString &name);

// The five info panel texts for a catalogue entry: author; ogg; cam, obi,
// mont on three lines; esp, Elabo on two; altro. Lines break with "\r\n",
// empty fields keep their line breaks.
InfoLines catalogueInfoLines(const imgdata &record);
