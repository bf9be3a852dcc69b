#pragma once

#include "fetch.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// The download routines: entries onto the one fetch path (fetch.h) for the
// requests the program makes most. Each routine reports its own failure in a
// message box (through the dialogs seam) and returns OK: false on any
// failure, true only at the end of a success. Every request reports to the
// installed DownloadObserver (the program's progress dialog with Cancel);
// transfer.h says what the transport checks.

// Body decoded as Windows-1252 into `text` (empty on failure).
// Messages: "Error: " + reason phrase, "Error downloading : " + error text.
bool DownloadText(const QString &url, QString &text, BodyKind kind);
// The same for a request of its own (through the picture cache, say); `note`
// gets the cache's note of a cached answer, or empty.
bool DownloadText(const FetchRequest &request, QString &text, QString *note = nullptr);

// Body into the file `path` through a temporary file in the same folder
// that replaces the target only after a complete 200 reply (and, with a
// check, an accepted digest). A folder that does not exist or cannot be
// written fails before any request is sent. The body is streamed, never
// held in memory.
// Messages: "Error: " + reason phrase, "Error downloading file: " + error text.
bool DownloadFile(const QString &url, const QString &path, const DigestCheck &check = {});

// The same into `directory` joined with `fileName` by the platform's
// separator. Error message prefix "Error downloading : ".
bool DownloadFile(const QString &url, const QString &directory, const QString &fileName,
                  const DigestCheck &check = {});

// Body decoded as a whole JPEG into `picture`, which is left as it was on
// failure (a JPEG cut short of its end is not a picture).
// Messages: "Error: " + reason phrase, "Error loading image: " + error text.
bool DownloadPicture(const QString &url, QImage &picture);
// The same for a request of its own (pictureRequest(), through the picture
// cache, another format); `note` as DownloadText's.
bool DownloadPicture(const FetchRequest &request, QImage &picture, QString *note = nullptr);

// Body decoded as GIF whatever the status. Shows nothing: a network or
// decoding error raises KorvaneError to the caller.
QImage DownloadGifPicture(const QString &url);

// One GET that shows nothing, for a file the server may not have: the body
// of a 200 reply; the status and reason phrase of another; or, when the
// transfer itself failed (a body past the cap of its kind included), the
// error text.
using QuietDownload = FetchOutcome;
QuietDownload DownloadQuietly(const QString &url, BodyKind kind);
