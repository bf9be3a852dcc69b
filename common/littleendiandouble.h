#pragma once

#include <QtEndian>

#include <cstring>

// Doubles in the binary data files: IEEE 754 binary64, little-endian, at
// any byte offset. The bits are copied as they are, so a NaN keeps its
// payload and a rewritten record keeps every byte.
inline double readLittleEndianDouble(const char *at)
{
    const quint64 bits = qFromLittleEndian<quint64>(at);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline void writeLittleEndianDouble(char *at, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    qToLittleEndian(bits, at);
}
