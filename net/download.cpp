#include "download.h"

#include "backgroundsync.h"
#include "dialogs.h"
#include "downloadobserver.h"
#include "httpget.h"
#include "korvaneerror.h"
#include "savefile.h"
#include "windows1252.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QSaveFile>
#include <QUrl>

namespace {

int g_timeoutMs = 60000;
constexpr int MaxRedirects = 5;

// The outcome of one GET. Either the transfer failed (network, TLS, time-out,
// cancel, a broken body, a sink that cannot be written) with `errorText`, or
// a reply arrived whole and its status decides.
struct Transfer
{
    bool failed = false;
    QString errorText;
    int status = 0;
    QString reason;
};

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
// is complete, the time-out fires or the user cancels.
//
// At most five redirects are followed, only to http and https, and never
// from HTTPS to plain HTTP; the status of the last reply decides.
Transfer fetch(const QString &url, QIODevice &sink)
{
    QUrl current(url);
    HttpGet *running = nullptr;
    ObservedDownload observed([&] {
        if (running)
            running->cancel();
    });

    for (int redirects = 0;; ++redirects) {
        if (!isWebScheme(current) || current.host().isEmpty())
            return {true, QStringLiteral("Protocol \"%1\" is not supported").arg(current.scheme())};
        HttpGet get(current, sink, g_timeoutMs,
                    [&](qint64 received, qint64 total) { observed.progressed(received, total); });
        running = &get;
        const HttpGet::Result reply = get.run();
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
}

enum class ImageFormat { Jpeg, Gif };

// Decodes `bytes` strictly as the given format; the decoder's text on failure.
QImage decode(const QByteArray &bytes, ImageFormat format, QString &errorText)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format == ImageFormat::Jpeg ? "jpeg" : "gif");
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    QImage image = reader.read();
    if (image.isNull())
        errorText = reader.errorString();
    return image;
}

// One GET whose body goes into `sink`: true for a complete 200 reply. Any
// other outcome is reported in a message box: "Error: " + the reason phrase
// for another status, `errorPrefix` + the client's or the sink's own text
// for a failed transfer.
bool fetchReported(const QString &url, QIODevice &sink, const QString &errorPrefix)
{
    const Transfer transfer = fetch(url, sink);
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
class StreamedFile : public QIODevice
{
public:
    explicit StreamedFile(QSaveFile &file) : m_file(file), m_sync(file.handle())
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        const qint64 written = m_file.write(data, size);
        if (written < 0)
            setErrorString(m_file.errorString());
        else
            m_sync.written(written);
        return written;
    }

private:
    QSaveFile &m_file;
    BackgroundSync m_sync;
};

bool downloadToFile(const QString &url, const QString &path, const QString &errorPrefix)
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
    bool fetched = false;
    {
        // Its background syncs end before the file is committed or dropped.
        StreamedFile sink(file);
        fetched = fetchReported(url, sink, errorPrefix);
    }
    if (!fetched) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        dialogs().message(errorPrefix + file.errorString());
        return false;
    }
    return true;
}

} // namespace

bool DownloadText(const QString &url, QString &text)
{
    text.clear();
    QBuffer body;
    body.open(QIODevice::WriteOnly);
    if (!fetchReported(url, body, QStringLiteral("Error downloading : ")))
        return false;
    text = windows1252::decode(body.data());
    return true;
}

bool DownloadFile(const QString &url, const QString &path)
{
    return downloadToFile(url, path, QStringLiteral("Error downloading file: "));
}

bool DownloadFile(const QString &url, const QString &directory, const QString &fileName)
{
    return downloadToFile(url, QDir(directory).filePath(fileName),
                          QStringLiteral("Error downloading : "));
}

bool DownloadPicture(const QString &url, QImage &picture)
{
    QBuffer body;
    body.open(QIODevice::WriteOnly);
    if (!fetchReported(url, body, QStringLiteral("Error loading image: ")))
        return false;
    QString errorText;
    QImage image = decode(body.data(), ImageFormat::Jpeg, errorText);
    if (image.isNull()) {
        dialogs().message(QStringLiteral("Error loading image: ") + errorText);
        return false;
    }
    picture = std::move(image);
    return true;
}

QImage DownloadGifPicture(const QString &url)
{
    QBuffer body;
    body.open(QIODevice::WriteOnly);
    const Transfer transfer = fetch(url, body);
    if (transfer.failed)
        throw KorvaneError(transfer.errorText);
    QString errorText;
    QImage image = decode(body.data(), ImageFormat::Gif, errorText);
    if (image.isNull())
        throw KorvaneError(errorText);
    return image;
}

QuietDownload DownloadQuietly(const QString &url)
{
    QBuffer body;
    body.open(QIODevice::WriteOnly);
    const Transfer transfer = fetch(url, body);
    QuietDownload result;
    result.transferred = !transfer.failed;
    result.errorText = transfer.errorText;
    result.status = transfer.status;
    result.reason = transfer.reason;
    if (result.transferred && result.status == 200)
        result.body = body.data();
    return result;
}

namespace download {

void setTimeoutMs(int milliseconds)
{
    g_timeoutMs = milliseconds;
}

int timeoutMs()
{
    return g_timeoutMs;
}

} // namespace download
