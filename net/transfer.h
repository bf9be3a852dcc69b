#pragma once

#include <QString>

#include <optional>

class QIODevice;

// The transport under the one fetch path (fetch.h): one GET on libcurl
// (curlget.h) with its redirects, reported to the installed
// DownloadObserver. Redirects are followed at most 5 times, only to http
// and https, never from HTTPS down to HTTP; a request fails after 60 s
// without a byte, below 1 KB/s over the same 60 s, or past its deadline (an
// hour); TLS certificates are checked; a body cut short of its
// Content-Length or of its last chunk is a failed transfer.

// What a body held in memory is. Each kind has its own cap (bodyCap, listed
// in the README): a larger body fails before it is held, with a text that
// names the kind.
enum class BodyKind {
    VersionFile,    // v.txt
    Ps1FileTable,   // the Pan-STARRS1 file table
    MoonReply,      // the Dial-a-Moon reply
    ReleaseDigest,  // the release archive's ".sha256"
    Picture,        // a JPEG, GIF or TIFF picture
    FitsPicture,    // a survey's FITS picture (pixels as numbers, with the header)
    CatalogueSky,   // images.wcs, the catalogue pictures' sky coordinates
};

// The outcome of one GET. Either the transfer failed (network, TLS, time-out,
// cancel, a broken body, a body past its cap, a sink that cannot be written)
// with `errorText`, or a reply arrived whole and its status decides.
struct Transfer
{
    bool failed = false;
    QString errorText;
    int status = 0;
    QString reason;
    bool canceled = false; // failed because the user canceled
};

// One GET of `url`; the body of the final reply goes into `sink` as it
// arrives, whatever the status, under the cap of `kind` (none without one).
// Blocks in a local event loop until the reply is complete, fails or the
// user cancels.
Transfer transferInto(const QString &url, QIODevice &sink, std::optional<BodyKind> kind);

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
