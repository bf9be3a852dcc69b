/*
 * Loads a file's bytes into the document as RTF or as decoded plain text, clearing it first for
 * plain text, then turns bare web addresses into links either way.
 */
#include "textdocument.h"

#include "addresslinks.h"
#include "plaintext.h"
#include "rtfreader.h"

#include <QTextCursor>
#include <QTextDocument>

namespace textdocument {

void readDocument(QByteArrayView bytes, QTextDocument &document)
{
    if (rtfreader::isRtf(bytes)) {
        rtfreader::readRtf(bytes, document);
    } else {
        document.clear();
        QTextCursor(&document).insertText(plaintext::decodePlainText(bytes));
    }
    addresslinks::linkifyAddresses(document);
}

} // namespace textdocument
