#pragma once

#include <QByteArrayView>
#include <QString>

// The shipped texts may also be plain text files, as a user may have saved
// them from an editor.
namespace plaintext {

// Text of a file that is not RTF: decoded by its byte-order mark (UTF-16 LE,
// UTF-16 BE, UTF-8) or, without one, as Windows-1252; line ends become '\n'.
QString decodePlainText(QByteArrayView bytes);

} // namespace plaintext
