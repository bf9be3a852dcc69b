#include "download.h"

#include "backgroundsync.h"
#include "curlget.h"
#include "dialogs.h"
#include "downloadobserver.h"
#include "picturebody.h"
#include "korvaneerror.h"
#include "savefile.h"
#include "windows1252.h"

#include <QBuffer>
#include <QDir>
#include <QSaveFile>
#include <QUrl>

#include <optional>

namespace {

int g_timeoutMs = 60000;
// Long enough for the release archive on a slow line; a trickle slower than
// the lowest speed, or a body past its cap, ends long before.
int g_deadlineMs = 60 * 60 * 1000;
constexpr int MaxRedirects = 5;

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

// How large a body held in memory may be, and what it is called when it is larger.
struct Cap
{
    qint64 bytes;
    const char *what;
};

Cap capOf(BodyKind kind)
{
    constexpr qint64 KB = 1024;
    switch (kind) {
    case BodyKind::VersionFile: return {16 * KB, "a version file"};
    case BodyKind::Ps1FileTable: return {256 * KB, "a Pan-STARRS1 file table"};
    case BodyKind::MoonReply: return {256 * KB, "a Dial-a-Moon reply"};
    case BodyKind::ReleaseDigest: return {4 * KB, "a digest file"};
    case BodyKind::Picture: return {64 * KB * KB, "a picture"};
    // The surveys' 1800 x 1800 pictures: 13 MB as 32-bit floats, 78 MB for
    // a colour cube of 64-bit floats, the largest a service sends for them.
    case BodyKind::FitsPicture: return {128 * KB * KB, "a FITS picture"};
    }
    return {0, "a reply"};
}

QString sizeText(qint64 bytes)
{
    return bytes >= 1024 * 1024 ? QStringLiteral("%1 MB").arg(bytes / (1024 * 1024))
                                : QStringLiteral("%1 KB").arg(bytes / 1024);
}

CurlGet::Limits limitsFor(std::optional<BodyKind> kind)
{
    CurlGet::Limits limits;
    limits.idleMs = g_timeoutMs;
    limits.deadlineMs = g_deadlineMs;
    if (kind) {
        const Cap cap = capOf(*kind);
        limits.maxBodyBytes = cap.bytes;
        limits.tooLargeText = QStringLiteral("The reply is larger than %1, more than %2 may be")
                                  .arg(sizeText(cap.bytes), QLatin1String(cap.what));
    }
    return limits;
}

// Only the web's two schemes are fetched, first request and redirects alike:
// anything else (file:, ftp:, data:) would read what no server sent.
bool isWebScheme(const QUrl &url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

// Tells the installed observer, if any, that a download runs until this
// goes out of scope; `cancel` is what its Cancel does.
class ObservedDownload
{
public:
    explicit ObservedDownload(std::function<void()> cancel)
        : m_observer(downloadObserver())
    {
        if (m_observer)
            m_observer->started(std::move(cancel));
    }
    ~ObservedDownload()
    {
        if (m_observer)
            m_observer->finished();
    }
    void progressed(qint64 received, qint64 total)
    {
        if (m_observer)
            m_observer->progressed(received, total);
    }
    ObservedDownload(const ObservedDownload &) = delete;
    ObservedDownload &operator=(const ObservedDownload &) = delete;

private:
    DownloadObserver *m_observer;
};

// One GET of `url`; the body of the final reply goes into `sink` as it
// arrives, whatever the status. Blocks in a local event loop until the reply
// is complete, fails or the user cancels.
//
// At most five redirects are followed, only to http and https, and never
// from HTTPS to plain HTTP; the status of the last reply decides.
Transfer fetch(const QString &url, QIODevice &sink, const CurlGet::Limits &limits)
{
    QUrl current(url);
    CurlGet *running = nullptr;
    bool canceled = false;
    ObservedDownload observed([&] {
        canceled = true;
        if (running)
            running->cancel();
    });

    // The redirects followed; whatever ends them, a Cancel is told apart.
    const auto follow = [&]() -> Transfer {
        for (int redirects = 0;; ++redirects) {
            if (!isWebScheme(current) || current.host().isEmpty())
                return {true, QStringLiteral("Protocol \"%1\" is not supported").arg(current.scheme())};
            if (canceled)
                return {true, QStringLiteral("Operation canceled")};
            CurlGet get(current, sink, limits,
                        [&](qint64 received, qint64 total) { observed.progressed(received, total); });
            running = &get;
            const CurlGet::Result reply = get.run();
            running = nullptr;

            Transfer result{reply.failed, reply.errorText, reply.status, reply.reason};
            if (reply.failed || reply.location.isEmpty())
                return result;
            const QUrl next = current.resolved(QUrl::fromEncoded(reply.location));
            if (redirects == MaxRedirects)
                return {true, QStringLiteral("Too many redirects")};
            if (current.scheme() == QLatin1String("https") && next.scheme() != QLatin1String("https"))
                return {true, QStringLiteral("Insecure redirect")};
            current = next;
        }
    };
    Transfer transfer = follow();
    transfer.canceled = transfer.failed && canceled;
    return transfer;
}

// One GET whose body goes into `sink`: true for a complete 200 reply. Any
// other outcome is reported in a message box: "Error: " + the reason phrase
// for another status, `errorPrefix` + the client's or the sink's own text
// for a failed transfer.
bool fetchReported(const QString &url, QIODevice &sink, const CurlGet::Limits &limits,
                   const QString &errorPrefix)
{
    const Transfer transfer = fetch(url, sink, limits);
    if (transfer.failed) {
        dialogs().message(errorPrefix + transfer.errorText);
        return false;
    }
    if (transfer.status != 200) {
        dialogs().message(QStringLiteral("Error: ") + transfer.reason);
        return false;
    }
    return true;
}

// The sink of DownloadFile: writes straight through to the temporary file,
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

bool downloadToFile(const QString &url, const QString &path, const QString &errorPrefix,
                    const DigestCheck &check)
{
    // The body goes to a temporary file in the target's folder that replaces
    // the target only after a complete 200 reply: a failed download never
    // damages what was there. A folder that cannot take the file fails here,
    // before any request is sent.
    //
    // Unbuffered, so a short write shows at once: a buffered QSaveFile
    // reports success for it and would commit a truncated file.
    failWritesPastFileSizeLimit();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        dialogs().message(errorPrefix + file.errorString());
        return false;
    }
    std::optional<QCryptographicHash> hash;
    if (check.accept)
        hash.emplace(check.algorithm);
    bool fetched = false;
    {
        // Its background syncs end before the file is committed or dropped.
        StreamedFile sink(file, hash ? &*hash : nullptr);
        fetched = fetchReported(url, sink, limitsFor(std::nullopt), errorPrefix);
    }
    // The digest is checked before the file takes the target's place, so a
    // refused file never costs the user the one it would have replaced.
    if (!fetched || (hash && !check.accept(hash->result().toHex()))) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        dialogs().message(errorPrefix + file.errorString());
        return false;
    }
    return true;
}

// A body of `kind` held in memory: never more than its cap.
class MemoryBody
{
public:
    MemoryBody() { m_buffer.open(QIODevice::WriteOnly); }
    QIODevice &sink() { return m_buffer; }
    const QByteArray &bytes() const { return m_buffer.data(); }

private:
    QBuffer m_buffer;
};

} // namespace

bool DownloadText(const QString &url, QString &text, BodyKind kind)
{
    text.clear();
    MemoryBody body;
    if (!fetchReported(url, body.sink(), limitsFor(kind), QStringLiteral("Error downloading : ")))
        return false;
    text = windows1252::decode(body.bytes());
    return true;
}

bool DownloadFile(const QString &url, const QString &path, const DigestCheck &check)
{
    return downloadToFile(url, path, QStringLiteral("Error downloading file: "), check);
}

bool DownloadFile(const QString &url, const QString &directory, const QString &fileName,
                  const DigestCheck &check)
{
    return downloadToFile(url, QDir(directory).filePath(fileName), QStringLiteral("Error downloading : "),
                          check);
}

bool DownloadPicture(const QString &url, QImage &picture)
{
    MemoryBody body;
    if (!fetchReported(url, body.sink(), limitsFor(BodyKind::Picture), QStringLiteral("Error loading image: ")))
        return false;
    QString errorText;
    QImage image = decodePictureBody(body.bytes(), PictureBodyFormat::Jpeg, errorText);
    if (image.isNull()) {
        dialogs().message(QStringLiteral("Error loading image: ") + errorText);
        return false;
    }
    picture = std::move(image);
    return true;
}

QImage DownloadGifPicture(const QString &url)
{
    MemoryBody body;
    const Transfer transfer = fetch(url, body.sink(), limitsFor(BodyKind::Picture));
    if (transfer.failed)
        throw KorvaneError(transfer.errorText);
    QString errorText;
    QImage image = decodePictureBody(body.bytes(), PictureBodyFormat::Gif, errorText);
    if (image.isNull())
        throw KorvaneError(errorText);
    return image;
}

QuietDownload DownloadQuietly(const QString &url, BodyKind kind)
{
    MemoryBody body;
    const Transfer transfer = fetch(url, body.sink(), limitsFor(kind));
    QuietDownload result;
    result.transferred = !transfer.failed;
    result.canceled = transfer.canceled;
    result.errorText = transfer.errorText;
    result.status = transfer.status;
    result.reason = transfer.reason;
    if (result.transferred && result.status == 200)
        result.body = body.bytes();
    return result;
}

namespace download {

qint64 bodyCap(BodyKind kind)
{
    return capOf(kind).bytes;
}

void setTimeoutMs(int milliseconds)
{
    g_timeoutMs = milliseconds;
}

int timeoutMs()
{
    return g_timeoutMs;
}

void setDeadlineMs(int milliseconds)
{
    g_deadlineMs = milliseconds;
}

int deadlineMs()
{
    return g_deadlineMs;
}

} // namespace download
