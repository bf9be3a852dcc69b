#include "transfer.h"

#include "curlget.h"
#include "downloadobserver.h"

#include <QIODevice>
#include <QUrl>

#include <functional>

namespace {

int g_timeoutMs = 60000;
// Long enough for the release archive on a slow line; a trickle slower than
// the lowest speed, or a body past its cap, ends long before.
int g_deadlineMs = 60 * 60 * 1000;
constexpr int MaxRedirects = 5;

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
    // As much as the catalogue reads of it (viewmodel/cataloguewcs.h).
    case BodyKind::CatalogueSky: return {1024 * KB, "a catalogue sky file"};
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

} // namespace

Transfer transferInto(const QString &url, QIODevice &sink, std::optional<BodyKind> kind)
{
    const CurlGet::Limits limits = limitsFor(kind);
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
