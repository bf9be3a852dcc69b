#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// A downloaded body decoded strictly as the picture it must be, whether it
// has just arrived or comes back from the picture cache: the format is not
// guessed from the bytes, and a JPEG cut short of its end is no picture
// (Qt's decoder would fill the missing part with grey).
enum class PictureBodyFormat { Jpeg, Gif };

// The picture, or a null image with the decoder's text in `errorText`.
QImage decodePictureBody(const QByteArray &bytes, PictureBodyFormat format, QString &errorText);
