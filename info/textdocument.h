#pragma once

#include <QByteArrayView>

class QTextDocument;

// What the information windows show of a text file: RTF when the bytes are
// RTF, else plain text, with its bare web addresses made links.
namespace textdocument {

// Replaces the document's content with the file's bytes: RTF when they are
// RTF, else plain text; then links the bare web addresses.
void readDocument(QByteArrayView bytes, QTextDocument &document);

} // namespace textdocument
