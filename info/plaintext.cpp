/*
 * Decodes the bytes of a non-RTF file, choosing the encoding by a leading byte-order mark and
 * dropping the mark.
 */
#include "plaintext.h"

#include "windows1252.h"

#include <QStringDecoder>

namespace plaintext {

QString decodePlainText(QByteArrayView bytes)
{
    QString text;
    const auto decodeWith = [&](QStringConverter::Encoding encoding, qsizetype bomSize) -> QString {
        QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
        return decoder.decode(bytes.sliced(bomSize));
    };
    if (bytes.startsWith("\xFF\xFE"))
        text = decodeWith(QStringConverter::Utf16LE, 2);
    else if (bytes.startsWith("\xFE\xFF"))
        text = decodeWith(QStringConverter::Utf16BE, 2);
    else if (bytes.startsWith("\xEF\xBB\xBF"))
        text = decodeWith(QStringConverter::Utf8, 3);
    else
        text = windows1252::decode(bytes);
    // "\r\n" is replaced first so that it becomes one '\n' and not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace plaintext
