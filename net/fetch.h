#pragma once

#include "fetchmessages.h"
#include "picturedecoder.h"
#include "replystore.h"
#include "transfer.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>

// The one way the program fetches: every network access is one request
// described by a FetchRequest and run by fetch(), whose failures are worded
// in one place (fetchmessages.h). The routines of download.h, the picture
// cache and the source pages are entries onto it.

// A downloaded file's digest, checked before the file replaces its target:
// `accept` gets the body's digest in lower-case hex and says whether it may
// be kept; when it refuses, it has told the user why, and the target stays
// as it was.
struct DigestCheck
{
    QCryptographicHash::Algorithm algorithm = QCryptographicHash::Sha256;
    std::function<bool(const QByteArray &hexDigest)> accept;
};

// How a failure reaches the user.
enum class FailureReport {
    Message, // in a message box (the dialogs seam); fetch() returns a failed outcome
    Raise,   // as KorvaneError to the caller, who decides
    Quiet,   // not at all: the caller reads the outcome
};

struct FailureTelling
{
    FailureReport report = FailureReport::Message;
    FailureWording wording = FailureWording::Downloading;
};

// A body as the request's check sees it.
struct FetchedBody
{
    const QByteArray &bytes;  // empty for a body written to a file
    QString file;             // the file the body went into, or empty
    bool fromCache = false;
    QByteArray description;   // kept with a cached body
    QString cacheNote;        // of a cached body
};

struct FetchRequest
{
    QString url;

    // The body: held in memory under the cap of `kind`, or, with `file`,
    // streamed into that file through a temporary file in the same folder
    // that replaces it only when whole (and, with `digest`, accepted); a
    // folder that cannot take the file fails before any request is sent.
    BodyKind kind = BodyKind::Picture;
    QString file;
    DigestCheck digest;

    // The body decoded by the one picture decoder as this format, into the
    // outcome's `picture`. A body that does not decode is a failure.
    std::optional<PictureFormat> picture;
    // Any other check of the body (a FITS picture's decoding): raises
    // KorvaneError with the reason when the body is not what it must be.
    std::function<void(const FetchedBody &body)> check;

    // Through the installed ReplyStore, when set: a kept reply answers
    // without the network (a real-time one only within its hour, and never
    // one stamped after the store's clock); otherwise the request goes out,
    // and a complete 200 reply that decoded is kept with `description`. When
    // the transfer itself fails (no network, not an HTTP status) any kept
    // reply answers, marked out of date. A kept reply that no longer decodes
    // is dropped and the request goes out at once. A file body asked so is
    // held in memory under the cap of `kind` and kept in the store, not
    // written: the user's folder holds no second copy.
    std::optional<Freshness> cached;
    QByteArray description;

    // A reply of any status taken as the body (a GIF that says its error).
    bool anyStatus = false;

    FailureTelling onFailure;
    // How a body that does not decode (or fails `check`) is told, when not
    // as the other failures.
    std::optional<FailureTelling> onUndecodable;
};

// What one request came to.
struct FetchOutcome
{
    bool ok = false;          // the body was taken: complete, accepted, decoded
    bool transferred = false; // a reply arrived whole, or the store answered
    bool canceled = false;    // the user's Cancel ended it
    bool offline = false;     // the network failed and the store had no answer
    int status = 0;
    QString reason;
    QString errorText;        // of a failed transfer
    QByteArray body;          // held in memory: of a 200 reply (any status with anyStatus)
    QImage picture;           // with FetchRequest::picture
    bool fromCache = false;
    QByteArray description;   // kept with a cached body
    QString cacheNote;        // "from cache, 3 days old"; empty for a body fetched now
};

FetchOutcome fetch(const FetchRequest &request);

// Requests as the routines make them: a text of `kind` held in memory; a
// picture in `format` (a JPEG unless named).
FetchRequest textRequest(const QString &url, BodyKind kind);
FetchRequest pictureRequest(const QString &url, PictureFormat format = PictureFormat::Jpeg);
// `request` through the installed ReplyStore with `freshness`.
FetchRequest throughCache(FetchRequest request, Freshness freshness);
