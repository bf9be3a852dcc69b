/*
 * Reads and writes length-prefixed Windows-1252 string fields of binary records, and checks
 * whether a field is in the form a write would produce.
 */
#include "shortstring.h"

#include "windows1252.h"

#include <algorithm>
#include <cstring>

namespace shortstring {

QString read(const char *field, int capacity)
{
    // A length byte of 200 in a field of capacity 30 reads 30 characters.
    const int length = std::min<int>(static_cast<unsigned char>(field[0]), capacity);
    return windows1252::decode(QByteArrayView(field + 1, length));
}

void write(char *field, int capacity, const QString &text)
{
    const QByteArray bytes = windows1252::encode(text).left(capacity);
    // The length byte counts the encoded bytes after the cut to capacity.
    field[0] = static_cast<char>(bytes.size());
    std::memcpy(field + 1, bytes.constData(), bytes.size());
}

bool isCanonical(const char *field, int capacity)
{
    const int length = static_cast<unsigned char>(field[0]);
    if (length > capacity)
        return false;
    static constexpr char Zeros[256] = {}; // the largest room a length byte can give
    return std::memcmp(field + 1 + length, Zeros, capacity - length) == 0;
}

} // namespace shortstring
