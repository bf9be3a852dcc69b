#pragma once

#include <QByteArrayView>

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

} // namespace rtfreader
