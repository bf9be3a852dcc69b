#pragma once

#include <QByteArray>
#include <QString>

// Replaces a file with new content through a temporary file in the same
// folder, so the previous file stays as it was unless the new content is
// complete. Raises KorvaneError naming the file and the system's reason.
//
// The write is unbuffered and its count checked: a buffered QSaveFile
// reports success for a short write (a full disk or a file-size limit) and
// would commit a truncated file.
void writeFileAtomically(const QString &path, const QByteArray &content);

// A write past the process's file-size limit raises SIGXFSZ, whose default
// action ends the process. Ignored, the write fails (EFBIG) and the
// short-write checks report it like a full disk. Every routine that writes
// a file calls this first; it is cheap and may be called again.
void failWritesPastFileSizeLimit();
