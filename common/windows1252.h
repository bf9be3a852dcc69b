#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Text of the binary data files is 8-bit Windows-1252.
namespace windows1252 {

// 0x80..0x9F are the only bytes where Windows-1252 differs from Latin-1.
// The five undefined bytes map to the C1 control of the same value, as the
// Windows conversion does, so every byte survives a round trip.
inline constexpr char16_t HighTable[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

inline QChar decodeByte(unsigned char byte)
{
    return QChar(byte >= 0x80 && byte < 0xA0 ? HighTable[byte - 0x80] : char16_t(byte));
}

QString decode(QByteArrayView bytes);

// Characters with no Windows-1252 byte become '?'.
QByteArray encode(const QString &text);

} // namespace windows1252
