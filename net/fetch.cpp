#include "fetch.h"

#include "backgroundsync.h"
#include "dialogs.h"
#include "fetchmessages.h"
#include "korvaneerror.h"
#include "picturelimits.h"
#include "savefile.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>

namespace {

ReplyStore *g_store = nullptr;

constexpr qint64 RealTimeLifeSeconds = 60 * 60;

// A real-time entry stamped after `now` was fetched before the clock was set
// back (a computer without a clock battery): its age is unknown, so it is
// out of date rather than fresh until the clock passes it.
bool expired(const CacheEntry &entry, const QDateTime &now)
{
    return entry.freshness == Freshness::RealTime
           && (entry.fetched > now || entry.fetched.secsTo(now) > RealTimeLifeSeconds);
}

// The sink of a file body: writes straight through to the temporary file,
// which a BackgroundSync keeps syncing to disk while the transfer goes on,
// so the sync before the file replaces its target finds little left to do.
// With a digest check it also hashes what it writes.
class StreamedFile : public QIODevice
{
public:
    StreamedFile(QSaveFile &file, QCryptographicHash *hash)
        : m_file(file), m_hash(hash), m_sync(file.handle())
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        const qint64 written = m_file.write(data, size);
        if (written < 0) {
            setErrorString(m_file.errorString());
        } else {
            m_sync.written(written);
            if (m_hash)
                m_hash->addData(QByteArrayView(data, written));
        }
        return written;
    }

private:
    QSaveFile &m_file;
    QCryptographicHash *m_hash;
    BackgroundSync m_sync;
};

// Why a request ended without its body.
enum class Failure {
    None,
    Transfer,    // the transfer or the file failed: errorText
    Status,      // a reply whose status is not 200
    Told,        // the digest check refused the file and said why
    Undecodable, // the body is not what it must be: `reason`
};

struct Attempt
{
    FetchOutcome outcome;
    Failure failure = Failure::None;
    QString reason;      // Undecodable
    QString bodyFile;    // the file the body is in, when it went into one
};

void fromEntry(Attempt &attempt, const CacheEntry &entry, const ReplyStore &store, bool outOfDate)
{
    FetchOutcome &out = attempt.outcome;
    out.transferred = true;
    out.status = 200;
    out.body = entry.body;
    out.fromCache = true;
    out.description = entry.description;
    out.cacheNote = store.note(entry, outOfDate);
}

void takeTransfer(FetchOutcome &out, const Transfer &transfer)
{
    out.transferred = !transfer.failed;
    out.canceled = transfer.canceled;
    out.errorText = transfer.errorText;
    out.status = transfer.status;
    out.reason = transfer.reason;
}

// The body into the request's file: the temporary file replaces the target
// only after a complete 200 reply and an accepted digest, so a failed
// download never damages what was there. A folder that cannot take the file
// fails here, before any request is sent.
void intoFile(const FetchRequest &request, Attempt &attempt)
{
    FetchOutcome &out = attempt.outcome;
    // Unbuffered, so a short write shows at once: a buffered QSaveFile
    // reports success for it and would commit a truncated file.
    failWritesPastFileSizeLimit();
    QSaveFile file(request.file);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        out.errorText = file.errorString();
        attempt.failure = Failure::Transfer;
        return;
    }
    std::optional<QCryptographicHash> hash;
    if (request.digest.accept)
        hash.emplace(request.digest.algorithm);
    {
        // Its background syncs end before the file is committed or dropped.
        StreamedFile sink(file, hash ? &*hash : nullptr);
        takeTransfer(out, transferInto(request.url, sink, std::nullopt));
    }
    if (!out.transferred) {
        attempt.failure = Failure::Transfer;
    } else if (out.status != 200) {
        attempt.failure = Failure::Status;
    } else if (hash && !request.digest.accept(hash->result().toHex())) {
        // Checked before the file takes the target's place, so a refused
        // file never costs the user the one it would have replaced.
        attempt.failure = Failure::Told;
    } else if (!file.commit()) {
        out.transferred = false;
        out.errorText = file.errorString();
        attempt.failure = Failure::Transfer;
        return;
    } else {
        attempt.bodyFile = request.file;
        return;
    }
    file.cancelWriting();
}

void intoMemory(const FetchRequest &request, Attempt &attempt)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    FetchOutcome &out = attempt.outcome;
    takeTransfer(out, transferInto(request.url, buffer, request.kind));
    if (!out.transferred)
        attempt.failure = Failure::Transfer;
    else if (out.status != 200 && !request.anyStatus)
        attempt.failure = Failure::Status;
    else
        out.body = buffer.data();
}

// A picture body decoded by the one decoder; a file's bytes read under its cap.
void decodePictureBody(PictureFormat format, Attempt &attempt)
{
    QByteArray fromFile;
    if (!attempt.bodyFile.isEmpty()) {
        QFile file(attempt.bodyFile);
        if (!file.open(QIODevice::ReadOnly)) {
            attempt.failure = Failure::Undecodable;
            attempt.reason = file.errorString();
            return;
        }
        if (file.size() > picturelimits::MaxEncodedBytes) {
            DecodedPicture tooMany;
            tooMany.fault = DecodedPicture::Fault::TooManyBytes;
            attempt.failure = Failure::Undecodable;
            attempt.reason = fetchmessages::pictureFault(tooMany, format);
            return;
        }
        fromFile = file.readAll();
    }
    const DecodedPicture decoded =
        decodePicture(attempt.bodyFile.isEmpty() ? attempt.outcome.body : fromFile, format);
    if (!decoded.ok()) {
        attempt.failure = Failure::Undecodable;
        attempt.reason = fetchmessages::pictureFault(decoded, format);
        return;
    }
    attempt.outcome.picture = decoded.image;
}

void decodeBody(const FetchRequest &request, Attempt &attempt)
{
    if (request.picture) {
        decodePictureBody(*request.picture, attempt);
        if (attempt.failure != Failure::None)
            return;
    }
    if (request.check) {
        const FetchOutcome &out = attempt.outcome;
        try {
            request.check({out.body, attempt.bodyFile, out.fromCache, out.description, out.cacheNote});
        } catch (const KorvaneError &error) {
            attempt.failure = Failure::Undecodable;
            attempt.reason = error.message();
        }
    }
}

// One try: the store's answer, or the network's.
Attempt attempt(const FetchRequest &request, ReplyStore *store)
{
    Attempt attempt;
    std::optional<CacheEntry> entry;
    if (store) {
        entry = store->find(request.url);
        if (entry && !expired(*entry, store->now())) {
            fromEntry(attempt, *entry, *store, false);
            return attempt;
        }
    }
    if (request.file.isEmpty() || store)
        intoMemory(request, attempt);
    else
        intoFile(request, attempt);
    FetchOutcome &out = attempt.outcome;
    // The network failed (the user's Cancel is no failure of it): the newest
    // copy answers, marked as old; without one the message says so.
    if (store && attempt.failure == Failure::Transfer && !out.canceled) {
        if (entry) {
            attempt = {};
            fromEntry(attempt, *entry, *store, true);
        } else {
            out.offline = true;
        }
    }
    return attempt;
}

void tell(const FailureTelling &telling, const QString &text)
{
    switch (telling.report) {
    case FailureReport::Message: dialogs().message(text); break;
    case FailureReport::Raise: throw KorvaneError(text);
    case FailureReport::Quiet: break;
    }
}

} // namespace

ReplyStore *replyStore()
{
    return g_store;
}

ReplyStore *installReplyStore(ReplyStore *store)
{
    ReplyStore *previous = g_store;
    g_store = store;
    return previous;
}

FetchOutcome fetch(const FetchRequest &request)
{
    ReplyStore *store = request.cached ? g_store : nullptr;
    for (bool retried = false;; retried = true) {
        Attempt tried = attempt(request, store);
        if (tried.failure == Failure::None)
            decodeBody(request, tried);
        FetchOutcome &out = tried.outcome;
        switch (tried.failure) {
        case Failure::None:
            out.ok = true;
            if (store && !out.fromCache && out.status == 200)
                store->store({request.url, store->now(), *request.cached, request.description, out.body});
            return out;
        case Failure::Transfer:
            tell(request.onFailure,
                 fetchmessages::transferFailed(request.onFailure.wording, out.errorText, out.offline));
            break;
        case Failure::Status: tell(request.onFailure, fetchmessages::refused(out.reason)); break;
        case Failure::Told: break;
        case Failure::Undecodable: {
            // A kept reply that no longer decodes (a decoder that changed with
            // a library update, bytes damaged before they were written) is
            // dropped and asked again, which goes out in the same click; once
            // only, and only when it could be removed.
            if (out.fromCache && !retried && store->drop(request.url))
                continue;
            const FailureTelling telling = request.onUndecodable.value_or(request.onFailure);
            tell(telling, fetchmessages::undecodable(telling.wording, tried.bodyFile, tried.reason));
            break;
        }
        }
        out.body.clear();
        out.picture = {};
        return out;
    }
}

FetchRequest textRequest(const QString &url, BodyKind kind)
{
    FetchRequest request;
    request.url = url;
    request.kind = kind;
    request.onFailure.wording = FailureWording::Downloading;
    return request;
}

FetchRequest pictureRequest(const QString &url, PictureFormat format)
{
    FetchRequest request;
    request.url = url;
    request.kind = BodyKind::Picture;
    request.picture = format;
    request.onFailure.wording = FailureWording::LoadingImage;
    return request;
}

FetchRequest throughCache(FetchRequest request, Freshness freshness)
{
    request.cached = freshness;
    return request;
}
