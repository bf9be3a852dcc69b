#include "jpegend.h"

#include <cstring>

namespace {

constexpr unsigned char Marker = 0xFF;
constexpr unsigned char StartOfImage = 0xD8;
constexpr unsigned char EndOfImage = 0xD9;
constexpr unsigned char StartOfScan = 0xDA;
constexpr unsigned char Temporary = 0x01;

bool isRestart(unsigned char code)
{
    return code >= 0xD0 && code <= 0xD7;
}

} // namespace

bool jpegRunsToItsEnd(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    if (size < 4 || data[0] != Marker || data[1] != StartOfImage)
        return false;
    qsizetype at = 2;
    bool scanned = false; // an end before any scan ends no picture
    for (;;) {
        // The next marker; a decoder skips stray bytes before it, so do we.
        const void *found = std::memchr(data + at, Marker, size_t(size - at));
        if (!found)
            return false;
        at = static_cast<const unsigned char *>(found) - data;
        while (at < size && data[at] == Marker)
            ++at; // fill bytes
        if (at >= size)
            return false;
        const unsigned char code = data[at++];
        if (code == EndOfImage)
            return scanned;
        if (code == 0x00 || code == StartOfImage || code == Temporary || isRestart(code))
            continue; // no length follows
        if (size - at < 2)
            return false;
        const qsizetype length = (qsizetype(data[at]) << 8) | data[at + 1];
        if (length < 2 || size - at < length)
            return false;
        at += length;
        if (code != StartOfScan)
            continue;
        scanned = true;
        // Entropy-coded data up to the next marker that is neither a
        // stuffed 0xFF 0x00 nor a restart.
        for (;;) {
            const void *next = std::memchr(data + at, Marker, size_t(size - at));
            if (!next)
                return false;
            at = static_cast<const unsigned char *>(next) - data;
            qsizetype after = at + 1;
            while (after < size && data[after] == Marker)
                ++after;
            if (after >= size)
                return false;
            if (data[after] == 0x00 || isRestart(data[after])) {
                at = after + 1;
                continue;
            }
            break; // a marker: the outer walk takes it from here
        }
    }
}
