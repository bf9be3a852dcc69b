#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QImage>
#include <QString>

#include <functional>

// The download routines: every network access of the program is one GET
// made by one of these. Each routine reports its own failure in a message
// box (through the dialogs seam) and returns OK: false on any failure, true
// only at the end of a success.
//
// Each request reports to the installed DownloadObserver (the program's
// progress dialog with Cancel). Redirects are followed (at most 5, only to
// http and https, never from HTTPS down to HTTP); a request fails after 60 s
// without a byte, below 1 KB/s over the same 60 s, or past its deadline
// (an hour); TLS certificates are checked; and a body cut short of its
// Content-Length or of its last chunk is a failed transfer.

// What a body held in memory is. Each kind has its own cap (bodyCap, listed
// in the README): a larger body fails before it is held, with a message
// that names the kind.
enum class BodyKind {
    VersionFile,    // v.txt
    Ps1FileTable,   // the Pan-STARRS1 file table
    MoonReply,      // the Dial-a-Moon reply
    ReleaseDigest,  // the release archive's ".sha256"
    Picture,        // a JPEG or GIF picture
    FitsPicture,    // a survey's FITS picture (pixels as numbers, with the header)
};

// Body decoded as Windows-1252 into `text` (empty on failure).
// Messages: "Error: " + reason phrase, "Error downloading : " + error text.
bool DownloadText(const QString &url, QString &text, BodyKind kind);

// A downloaded file's digest, checked before the file replaces its target:
// `accept` gets the body's digest in lower-case hex and says whether it may
// be kept; when it refuses, it has told the user why, and the target stays
// as it was.
struct DigestCheck
{
    QCryptographicHash::Algorithm algorithm = QCryptographicHash::Sha256;
    std::function<bool(const QByteArray &hexDigest)> accept;
};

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

// Body decoded as GIF whatever the status. Shows nothing: a network or
// decoding error raises KorvaneError to the caller.
QImage DownloadGifPicture(const QString &url);

// One GET that shows nothing, for a file the server may not have: the body
// of a 200 reply; the status and reason phrase of another; or, when the
// transfer itself failed (a body past the cap of its kind included), the
// error text.
struct QuietDownload
{
    bool transferred = false; // a reply arrived whole
    bool canceled = false;    // the user's Cancel ended it
    int status = 0;
    QString reason;
    QString errorText;
    QByteArray body; // of a 200 reply only
};
QuietDownload DownloadQuietly(const QString &url, BodyKind kind);

namespace download {
// The most bytes a body of `kind` may have.
qint64 bodyCap(BodyKind kind);

// The idle time-out (no byte for this long; also the connection's time),
// 60000 ms, and the whole transfer's deadline, 3600000 ms; tests shorten them.
void setTimeoutMs(int milliseconds);
int timeoutMs();
void setDeadlineMs(int milliseconds);
int deadlineMs();
}
