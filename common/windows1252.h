#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Text of the binary data files is 8-bit Windows-1252.
namespace windows1252 {

QString decode(QByteArrayView bytes);

// Characters with no Windows-1252 byte become '?'.
QByteArray encode(const QString &text);

} // namespace windows1252
