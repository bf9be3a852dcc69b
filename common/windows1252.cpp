#include "windows1252.h"

#include <iterator>

namespace {

char encodeChar(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (std::size_t i = 0; i < std::size(windows1252::HighTable); ++i)
        if (windows1252::HighTable[i] == c)
            return static_cast<char>(0x80 + i);
    return '?';
}

} // namespace

namespace windows1252 {

QString decode(QByteArrayView bytes)
{
    // The decoder runs for every text of every record. Windows-1252 differs
    // from Latin-1 only in 0x80..0x9F: a text without those bytes (nearly
    // every one) takes the library's vectorised Latin-1 conversion; the
    // test has no early exit, so the compiler can vectorise it too.
    bool differsFromLatin1 = false;
    for (const char byte : bytes)
        differsFromLatin1 |= (static_cast<unsigned char>(byte) & 0xE0) == 0x80;
    if (!differsFromLatin1)
        return QString::fromLatin1(bytes);
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes)
        *out++ = decodeByte(static_cast<unsigned char>(byte));
    return text;
}

QByteArray encode(const QString &text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char *out = bytes.data();
    for (const QChar c : text) {
        if (c.isHighSurrogate())
            continue; // the low half that follows becomes the one '?'
        *out++ = encodeChar(c.unicode());
    }
    bytes.truncate(out - bytes.constData());
    return bytes;
}

} // namespace windows1252
