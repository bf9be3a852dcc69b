#pragma once

#include <QByteArray>

// Whether JPEG bytes run whole to their end-of-image marker, walking the
// marker segments and the entropy-coded data between them. Qt's decoder
// fills what a cut stream lacks with grey and still returns a picture, so
// a reply cut short (whatever its Content-Length said) would otherwise be
// shown as a new one. An end-of-image before the first scan (bytes with no
// picture data) is not a whole picture. Bytes after the marker do not matter.
bool jpegRunsToItsEnd(const QByteArray &bytes);
