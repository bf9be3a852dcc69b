#pragma once

class QTextDocument;

// Web addresses written out in a text become links the reader can follow,
// whether the text came as RTF or as plain text.
namespace addresslinks {

// Makes every bare web address of the text ("http://...", "https://...",
// "www....") that is not already a link an anchor; "www." addresses get
// "http://" in front in their target.
void linkifyAddresses(QTextDocument &document);

} // namespace addresslinks
