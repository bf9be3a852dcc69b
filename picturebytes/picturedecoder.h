#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

// Picture bytes from outside the program decoded one way, whoever brought
// them: a download or a picture-cache entry, a catalogue picture, the
// user's own JPEG, PNG or TIFF file. The caller names the format (never
// guessed from the bytes: a reply or a file of another kind is refused by
// the decoder of the named one), and the same limits hold for all
// (picturelimits.h): the bytes' own size, then the size they declare, both
// before anything is decoded; a JPEG must run whole to its end-of-image
// marker (jpegend.h), since Qt's reader fills a cut-off JPEG with grey
// without failing; and the picture must come out at the size it declared.
enum class PictureFormat { Jpeg, Gif, Png, Tiff };

struct DecodedPicture
{
    enum class Fault {
        None,
        TooManyBytes, // the bytes themselves pass picturelimits::MaxEncodedBytes
        TooLarge,     // the declared size passes MaxSide or MaxDisplayBytes
        CutShort,     // a JPEG that stops before its end, or fewer pixels than declared
        Undecodable,  // the reader's own error, in `readerText`
    };

    QImage image; // null unless `fault` is None
    Fault fault = Fault::None;
    QSize declared; // the size the bytes declare, when the reader found one
    QString readerText;

    bool ok() const { return fault == Fault::None; }
};

DecodedPicture decodePicture(const QByteArray &bytes, PictureFormat format);

// What a fault is, in words that follow a caller's own prefix: "the picture
// is cut short", "the picture is 70000 x 20 pixels, larger than Korvane
// shows", "the file is larger than Korvane reads (512 MB)", or the reader's
// text.
QString pictureFaultText(const DecodedPicture &decoded);

// The format a file's extension names (.jpg/.jpeg, .gif, .png, .tif/.tiff),
// whatever its case; none for any other.
std::optional<PictureFormat> pictureFormatOfName(const QString &path);

// Qt's name of a format ("jpeg", "gif", "png", "tiff").
QByteArray pictureFormatName(PictureFormat format);
