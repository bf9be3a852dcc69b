#include "download.h"

#include "dialogs.h"
#include "downloadobserver.h"
#include "korvaneerror.h"
#include "windows1252.h"

#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>

namespace {

int g_timeoutMs = 60000;
constexpr int MaxRedirects = 5;
// What the client may hold of a body not yet written to its destination:
// past this it stops reading from the connection until the sink catches up,
// so a large file never sits in memory.
constexpr qint64 ReadBufferBytes = 512 * 1024;
constexpr qint64 CopyBlockBytes = 64 * 1024;

// The outcome of one GET. Either the transfer failed (network, TLS, time-out,
// cancel, a broken body, a sink that cannot be written) with `errorText`, or
// a reply arrived whose status decides.
struct Transfer
{
    bool failed = false;
    QString errorText;
    int status = 0;
    QString reason;
};

// Errors the client derives from an HTTP status of 400 or more; the reply
// itself arrived complete, so the status rule applies to it. A 407 comes
// from a server or a proxy alike and is a status like any other.
bool isStatusError(QNetworkReply::NetworkError error)
{
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || error == QNetworkReply::ProtocolInvalidOperationError
        || error == QNetworkReply::ProxyAuthenticationRequiredError
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

// Only the web's two schemes are fetched, first request and redirects alike:
// anything else (file:, ftp:, data:) would read what no server sent.
bool isWebScheme(const QUrl &url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

QString unsupportedSchemeText(const QUrl &url)
{
    return QStringLiteral("Protocol \"%1\" is not supported").arg(url.scheme());
}

// The target of a redirect reply, empty for any other reply.
QUrl redirectTarget(const QNetworkReply *reply)
{
    switch (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()) {
    case 301: case 302: case 303: case 307: case 308:
        return reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    default:
        return {};
    }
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

// One GET of `url` with a client of its own; the body of the final reply goes
// into `sink` as it arrives, whatever the status. Runs a local event loop
// until the reply is complete, the time-out fires or the user cancels.
//
// Redirects are followed here rather than by the client: Qt 6.4 following
// them itself at times sends a request twice. At most five are followed,
// only to http and https, and never from HTTPS to plain HTTP.
Transfer fetch(const QString &url, QIODevice &sink)
{
    QNetworkAccessManager manager;
    QUrl current(url);
    QNetworkReply *reply = nullptr;
    bool canceledByUser = false;
    ObservedDownload observed([&] {
        canceledByUser = true;
        if (reply)
            reply->abort();
    });

    for (int redirects = 0;; ++redirects) {
        if (!isWebScheme(current))
            return {true, unsupportedSchemeText(current)};
        QNetworkRequest request(current);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        request.setTransferTimeout(g_timeoutMs);
        // HTTP/1.1 only: an HTTP/2 reply has no reason phrase, and the
        // message for a failed status shows that phrase.
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);

        reply = manager.get(request);
        reply->setReadBufferSize(ReadBufferBytes);
        QString sinkError;
        qint64 bodyBytes = 0;
        // Copies what has arrived to the sink through one fixed block.
        auto drain = [&] {
            static char block[CopyBlockBytes];
            for (;;) {
                if (!reply->isReadable())
                    return; // aborted
                const qint64 got = reply->read(block, CopyBlockBytes);
                if (got <= 0 || !sinkError.isEmpty() || !redirectTarget(reply).isEmpty())
                    return;
                bodyBytes += got;
                const qint64 written = sink.write(block, got);
                if (written != got) {
                    // a short write without an error is a full disk or a file-size limit
                    sinkError = written < 0 ? sink.errorString()
                                            : QStringLiteral("The disk is full or the file is too large.");
                    reply->abort();
                    return;
                }
            }
        };
        {
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::readyRead, &loop, drain);
            QObject::connect(reply, &QNetworkReply::downloadProgress, &loop,
                             [&](qint64 received, qint64 total) { observed.progressed(received, total); });
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            if (!reply->isFinished())
                loop.exec();
        }
        drain();

        Transfer result;
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        const QNetworkReply::NetworkError error = reply->error();
        const QUrl next = current.resolved(redirectTarget(reply));
        const bool redirect = !redirectTarget(reply).isEmpty();
        const QString errorString = reply->errorString();
        // The client drops Content-Length for a body it decompresses, so a
        // length that is there counts the bytes that reach the sink.
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        delete reply; // with its connections, before another request starts
        reply = nullptr;

        if (!sinkError.isEmpty()) {
            result.failed = true;
            result.errorText = sinkError;
        } else if (error == QNetworkReply::OperationCanceledError && !canceledByUser) {
            // Qt reports its transfer time-out as a cancel; say what happened.
            result.failed = true;
            result.errorText = QStringLiteral("Operation timed out");
        } else if (error != QNetworkReply::NoError
                   && !(isStatusError(error) && result.status != 0 && result.status != 200)) {
            result.failed = true;
            result.errorText = errorString;
        } else if (!redirect && announced.isValid() && bodyBytes < announced.toLongLong()) {
            // The client at times reports a connection closed mid-body as
            // the body's end; the announced length tells.
            result.failed = true;
            result.errorText = QStringLiteral("Connection closed before the whole body arrived "
                                              "(%1 of %2 bytes)")
                                   .arg(bodyBytes)
                                   .arg(announced.toLongLong());
        } else if (redirect && redirects == MaxRedirects) {
            result.failed = true;
            result.errorText = QStringLiteral("Too many redirects");
        } else if (redirect && current.scheme() == QLatin1String("https")
                   && next.scheme() != QLatin1String("https")) {
            result.failed = true;
            result.errorText = QStringLiteral("Insecure redirect");
        } else if (redirect) {
            current = next;
            continue;
        }
        return result;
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

bool downloadToFile(const QString &url, const QString &path, const QString &errorPrefix)
{
    // The body goes to a temporary file in the target's folder that replaces
    // the target only after a complete 200 reply: a failed download never
    // damages what was there. A folder that cannot take the file fails here,
    // before any request is sent.
    //
    // Unbuffered, so a short write shows at once: a buffered QSaveFile
    // reports success for it and would commit a truncated file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        dialogs().message(errorPrefix + file.errorString());
        return false;
    }
    if (!fetchReported(url, file, errorPrefix)) {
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
