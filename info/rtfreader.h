#pragma once

#include <QByteArrayView>
#include <QString>

class QTextDocument;

// Turns the rich-text files that come with the program (credits, about,
// what's new) into a QTextDocument. Only the part of RTF that such texts use
// is understood: groups, the font and colour tables, bold, italic,
// underline, strike-out, font size, colour, paragraph alignment and spacing,
// paragraphs, line breaks, tabs, \'hh bytes in Windows-1252, \uN with its
// fallback, and HYPERLINK fields, which become anchors. Destinations marked
// \* and the known non-text destinations (document information, pictures,
// style sheets, headers...) are skipped. Unknown control words are ignored.
// The reader never fails: whatever is not understood is left out.
namespace rtfreader {

// True when the bytes are RTF (they start with "{\rtf").
bool isRtf(QByteArrayView bytes);

// Replaces the document's content with the RTF text.
void readRtf(QByteArrayView bytes, QTextDocument &document);

// Text of a file that is not RTF: decoded by its byte-order mark (UTF-16 LE,
// UTF-16 BE, UTF-8) or, without one, as Windows-1252; line ends become '\n'.
QString decodePlainText(QByteArrayView bytes);

// Makes every bare web address of the text ("http://...", "https://...",
// "www....") that is not already a link an anchor; "www." addresses get
// "http://" in front in their target.
void linkifyAddresses(QTextDocument &document);

// Replaces the document's content with the file's bytes: RTF when they are
// RTF, else plain text; then links the bare web addresses.
void readDocument(QByteArrayView bytes, QTextDocument &document);

} // namespace rtfreader
