#include "requesturl.h"

QUrl RequestUrl(const QString &text)
{
    QByteArray encoded = text.toUtf8();
    encoded.replace(' ', "%20");
    // Tolerant: the text's own escapes are kept as they are, and characters
    // a strict reader would refuse are escaped rather than making the URL
    // invalid.
    return QUrl::fromEncoded(encoded, QUrl::TolerantMode);
}
