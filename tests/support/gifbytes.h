#pragma once

#include <QByteArray>

// Qt reads GIF but does not write it. An uncompressed GIF: two colours,
// LZW codes of 8 bits that are the pixel values themselves, with a clear
// code often enough that the code width never grows.
inline QByteArray gifOf(int width, int height)
{
    auto word = [](QByteArray &b, int v) { b += char(v & 0xff); b += char(v >> 8); };
    QByteArray gif = "GIF89a";
    word(gif, width);
    word(gif, height);
    gif += char(0x80 | 0x70 | 0x06); // global colour table of 128 entries, 8 bits per primary
    gif += char(0);
    gif += char(0);
    for (int i = 0; i < 128; ++i)
        gif += i == 1 ? QByteArray("\xff\xd0\x20", 3) : QByteArray(3, '\0');
    gif += ',';
    word(gif, 0);
    word(gif, 0);
    word(gif, width);
    word(gif, height);
    gif += char(0);
    gif += char(7); // minimum code size: clear 128, end 129, codes of 8 bits
    QByteArray codes;
    const qint64 pixels = qint64(width) * height;
    for (qint64 i = 0; i < pixels; ++i) {
        if (i % 100 == 0)
            codes += char(0x80);
        const int x = int(i % width), y = int(i / width);
        codes += char((x / 64 + y / 64) % 2);
    }
    codes += char(0x81);
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        gif += char(block.size());
        gif += block;
    }
    gif += char(0);
    gif += ';';
    return gif;
}
