// Short strings: one length byte, then the text bytes in Windows-1252.
// A field whose length byte fits its capacity survives a read and a write
// byte for byte; any field reads to at most `capacity` characters.

#include "fuzzsupport.h"
#include "shortstring.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const int capacity = data[0] % 255 + 1;
    QByteArray field(reinterpret_cast<const char *>(data + 1), int(size - 1));
    field.resize(capacity + 1, '\0');

    const QString text = shortstring::read(field.constData(), capacity);
    fuzzsupport::require(text.size() <= capacity, "text within capacity");

    QByteArray rewritten = field;
    shortstring::write(rewritten.data(), capacity, text);
    if (quint8(field[0]) <= capacity)
        fuzzsupport::require(rewritten == field, "field survives read and write");
    fuzzsupport::require(shortstring::read(rewritten.constData(), capacity) == text, "rewritten field reads the same");
    return 0;
}
