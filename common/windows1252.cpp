#include "windows1252.h"

#include <array>

namespace {

// 0x80..0x9F are the only bytes where Windows-1252 differs from Latin-1.
// The five undefined bytes map to the C1 control of the same value, as the
// Windows conversion does, so every byte survives a round trip.
constexpr std::array<char16_t, 32> HighTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char encodeChar(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (std::size_t i = 0; i < HighTable.size(); ++i)
        if (HighTable[i] == c)
            return static_cast<char>(0x80 + i);
    return '?';
}

} // namespace

namespace windows1252 {

QString decode(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        text.append(QChar(b >= 0x80 && b < 0xA0 ? HighTable[b - 0x80] : char16_t(b)));
    }
    return text;
}

QByteArray encode(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text) {
        if (c.isHighSurrogate())
            continue; // the low half that follows becomes the one '?'
        bytes.append(encodeChar(c.unicode()));
    }
    return bytes;
}

} // namespace windows1252
