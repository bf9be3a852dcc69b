#pragma once

#include <QString>

// A short string field of a binary record: one length byte, then `capacity`
// bytes of Windows-1252 text of which the first `length` are the text.
namespace shortstring {

// A length byte above the capacity is taken as the capacity.
QString read(const char *field, int capacity);

// Writes the length byte and the text, cut to `capacity` bytes. The bytes
// after the text are left as they were, so a rewritten record keeps them.
void write(char *field, int capacity, const QString &text);

// Whether writing the text read from `field` over zero bytes gives `field`
// back: the length byte fits the room and every byte after the text is zero.
// (Windows-1252 text always survives its round trip.)
bool isCanonical(const char *field, int capacity);

} // namespace shortstring
