#include "curlget.h"

#include "curllibrary.h"

#include <QEventLoop>
#include <QIODevice>
#include <QSocketNotifier>

#include <cstring>

namespace {

// libcurl's receive block: the one fixed block a body passes through.
constexpr long BlockBytes = 256 * 1024;
// A transfer slower than this for the idle time-out's length is given up:
// a server may trickle bytes to keep the idle time-out from ever firing.
constexpr long LowSpeedBytesPerSecond = 1024;

QByteArray &extraAuthorities()
{
    static QByteArray pem;
    return pem;
}

// Set by the first run(); every call into libcurl comes after it.
const CurlLibrary *g_curl = nullptr;

const CurlLibrary &curl()
{
    return *g_curl;
}

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

CURL *easyOf(void *handle)
{
    return static_cast<CURL *>(handle);
}

CURLM *multiOf(void *handle)
{
    return static_cast<CURLM *>(handle);
}

} // namespace

CurlGet::CurlGet(const QUrl &url, QIODevice &sink, const Limits &limits, Progress progress)
    : m_url(url), m_sink(sink), m_limits(limits), m_progress(std::move(progress))
{
    m_curlTimer.setSingleShot(true);
    connect(&m_curlTimer, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
    m_idle.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, [this] { fail(QStringLiteral("Operation timed out")); });
}

CurlGet::~CurlGet()
{
    finish();
    if (m_easy)
        curl().easy_cleanup(easyOf(m_easy));
    if (m_multi)
        curl().multi_cleanup(multiOf(m_multi));
}

void CurlGet::setExtraCertificateAuthorities(const QByteArray &pem)
{
    extraAuthorities() = pem;
}

CurlGet::Result CurlGet::run()
{
    QString problem;
    g_curl = curlLibrary(problem);
    if (!g_curl) {
        fail(QStringLiteral("The network library could not be loaded: ") + problem);
        return m_result;
    }
    CURL *easy = curl().easy_init();
    CURLM *multi = curl().multi_init();
    m_easy = easy;
    m_multi = multi;
    if (!easy || !multi) {
        fail(QStringLiteral("The network library could not start"));
        return m_result;
    }

    // Every option's result is checked: one that libcurl refuses (an option
    // this build of it lacks, a value out of range) ends the request before
    // it is sent, naming the option, rather than sending it without the
    // limit or the check the option stood for.
    QString refused;
    const auto refusal = [&](const char *option, const char *reason) {
        if (refused.isEmpty())
            refused = QStringLiteral("%1 (%2)").arg(QLatin1String(option), QString::fromUtf8(reason));
    };
    const auto easyOption = [&](CURLoption option, const char *name, auto value) {
        if (const CURLcode code = curl().easy_setopt(easy, option, value); code != CURLE_OK)
            refusal(name, curl().easy_strerror(code));
    };
    const auto multiOption = [&](CURLMoption option, const char *name, auto value) {
        if (const CURLMcode code = curl().multi_setopt(multi, option, value); code != CURLM_OK)
            refusal(name, curl().multi_strerror(code));
    };
#define SET_EASY(option, value) easyOption(option, #option, value)
#define SET_MULTI(option, value) multiOption(option, #option, value)

    const QByteArray url = m_url.adjusted(QUrl::RemoveFragment).toEncoded();
    SET_EASY(CURLOPT_URL, url.constData());
    // The web's two schemes only; redirects come back to the caller, which
    // decides where they may lead.
    SET_EASY(CURLOPT_PROTOCOLS_STR, "http,https");
    SET_EASY(CURLOPT_FOLLOWLOCATION, 0L);
    // HTTP/1.1: its status line carries the reason phrase the user is shown.
    SET_EASY(CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    SET_EASY(CURLOPT_USERAGENT, "Mozilla/5.0");
    SET_EASY(CURLOPT_NOSIGNAL, 1L);
    SET_EASY(CURLOPT_ERRORBUFFER, m_errorBuffer);
    SET_EASY(CURLOPT_BUFFERSIZE, BlockBytes);
    SET_EASY(CURLOPT_HEADERFUNCTION, &CurlGet::onHeader);
    SET_EASY(CURLOPT_HEADERDATA, this);
    SET_EASY(CURLOPT_WRITEFUNCTION, &CurlGet::onBody);
    SET_EASY(CURLOPT_WRITEDATA, this);
    // Time: connecting, the whole transfer, and a floor under its speed.
    SET_EASY(CURLOPT_CONNECTTIMEOUT_MS, long(m_limits.idleMs));
    SET_EASY(CURLOPT_TIMEOUT_MS, long(m_limits.deadlineMs));
    SET_EASY(CURLOPT_LOW_SPEED_LIMIT, LowSpeedBytesPerSecond);
    SET_EASY(CURLOPT_LOW_SPEED_TIME, long(qMax(1, (m_limits.idleMs + 999) / 1000)));
    if (m_limits.maxBodyBytes >= 0)
        SET_EASY(CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_limits.maxBodyBytes));
    // Certificates and host names are checked (libcurl's default, stated);
    // proxies come from http_proxy, https_proxy, all_proxy and no_proxy,
    // with whatever authentication the proxy asks for.
    SET_EASY(CURLOPT_SSL_VERIFYPEER, 1L);
    SET_EASY(CURLOPT_SSL_VERIFYHOST, 2L);
    SET_EASY(CURLOPT_PROXYAUTH, long(CURLAUTH_ANY));
    if (!extraAuthorities().isEmpty()) {
        curl_blob blob{extraAuthorities().data(), size_t(extraAuthorities().size()), CURL_BLOB_COPY};
        SET_EASY(CURLOPT_CAINFO_BLOB, &blob);
    }

    SET_MULTI(CURLMOPT_SOCKETFUNCTION, &CurlGet::onSocket);
    SET_MULTI(CURLMOPT_SOCKETDATA, this);
    SET_MULTI(CURLMOPT_TIMERFUNCTION, &CurlGet::onTimer);
    SET_MULTI(CURLMOPT_TIMERDATA, this);

#undef SET_EASY
#undef SET_MULTI
    if (!refused.isEmpty()) {
        fail(QStringLiteral("The network library could not start: it refused ") + refused);
        return m_result;
    }

    QEventLoop loop;
    m_quit = [&loop] { loop.quit(); };
    m_idle.start(m_limits.idleMs);
    if (curl().multi_add_handle(multi, easy) != CURLM_OK)
        fail(QStringLiteral("The network library could not start"));
    if (!m_ended)
        loop.exec();
    m_quit = nullptr;
    return m_result;
}

void CurlGet::cancel()
{
    // A Cancel that comes while the last bytes are being told still counts:
    // the user chose it before the routine returned.
    if (m_ended && !m_result.failed) {
        m_result = Result();
        m_result.failed = true;
        m_result.errorText = QStringLiteral("Operation canceled");
        return;
    }
    fail(QStringLiteral("Operation canceled"));
}

size_t CurlGet::onHeader(char *data, size_t size, size_t count, void *self)
{
    return static_cast<CurlGet *>(self)->header(data, size * count);
}

size_t CurlGet::onBody(char *data, size_t size, size_t count, void *self)
{
    return static_cast<CurlGet *>(self)->body(data, size * count);
}

int CurlGet::onSocket(void *, int fd, int what, void *self, void *)
{
    static_cast<CurlGet *>(self)->watchSocket(fd, what);
    return 0;
}

int CurlGet::onTimer(void *, long timeoutMs, void *self)
{
    auto *get = static_cast<CurlGet *>(self);
    if (timeoutMs < 0)
        get->m_curlTimer.stop();
    else
        get->m_curlTimer.start(int(qMin(timeoutMs, long(INT_MAX))));
    return 0;
}

// Returning anything but `size` from here or body() stops the transfer;
// m_stoppedBecause (or m_redirect) then says why.
size_t CurlGet::header(const char *data, size_t size)
{
    m_idle.start(m_limits.idleMs);
    if (!m_head.addLine(QByteArray(data, qsizetype(size)))) {
        m_stoppedBecause = m_head.problem();
        return 0;
    }
    if (!m_head.complete() || m_head.status().status < 200)
        return size; // more lines, or an interim reply whose real one follows
    const StatusLine &status = m_head.status();
    if (isRedirectStatus(status.status) && !m_head.location().isEmpty()) {
        // The redirect's body is never read.
        m_redirect = true;
        m_result.status = status.status;
        m_result.reason = status.reason;
        m_result.location = m_head.location();
        return 0;
    }
    curl_off_t length = -1;
    if (curl().easy_getinfo(easyOf(m_easy), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK)
        m_total = length;
    if (m_limits.maxBodyBytes >= 0 && m_total > m_limits.maxBodyBytes) {
        m_stoppedBecause = m_limits.tooLargeText;
        return 0;
    }
    m_bodyStarted = true;
    return size;
}

size_t CurlGet::body(const char *data, size_t size)
{
    m_idle.start(m_limits.idleMs);
    if (m_limits.maxBodyBytes >= 0 && m_received + qint64(size) > m_limits.maxBodyBytes) {
        m_stoppedBecause = m_limits.tooLargeText;
        return 0;
    }
    const qint64 written = m_sink.write(data, qint64(size));
    if (written != qint64(size)) {
        // a short write without an error is a full disk or a file-size limit
        m_stoppedBecause = written < 0 ? m_sink.errorString()
                                       : QStringLiteral("The disk is full or the file is too large.");
        return 0;
    }
    m_received += qint64(size);
    return size;
}

void CurlGet::watchSocket(int fd, int what)
{
    if (what == CURL_POLL_REMOVE) {
        const Watch watch = m_watches.take(fd);
        for (QSocketNotifier *notifier : {watch.read, watch.write}) {
            if (notifier) {
                // It may be the one whose signal is being handled right now.
                notifier->setEnabled(false);
                notifier->deleteLater();
            }
        }
        return;
    }
    Watch &watch = m_watches[fd];
    if (!watch.read) {
        watch.read = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(watch.read, &QSocketNotifier::activated, this, [this, fd] { act(fd, CURL_CSELECT_IN); });
        watch.write = new QSocketNotifier(fd, QSocketNotifier::Write, this);
        connect(watch.write, &QSocketNotifier::activated, this, [this, fd] { act(fd, CURL_CSELECT_OUT); });
    }
    watch.read->setEnabled(what == CURL_POLL_IN || what == CURL_POLL_INOUT);
    watch.write->setEnabled(what == CURL_POLL_OUT || what == CURL_POLL_INOUT);
}

void CurlGet::act(int fd, int events)
{
    if (m_ended)
        return;
    int running = 0;
    curl().multi_socket_action(multiOf(m_multi), curl_socket_t(fd), events, &running);
    collectResult();
    reportProgress();
}

// The observer may run the event loop (a modal progress dialog does), which
// may call act() again: it is only ever told between libcurl's calls, never
// from inside one, and a report running already takes no second one.
void CurlGet::reportProgress()
{
    // The last bytes are told even when they completed the transfer.
    if (m_result.failed || !m_progress || !m_bodyStarted || m_reporting || m_received == m_reported)
        return;
    m_reporting = true;
    m_reported = m_received;
    m_progress(m_received, m_total);
    m_reporting = false;
}

void CurlGet::collectResult()
{
    int queued = 0;
    while (CURLMsg *message = curl().multi_info_read(multiOf(m_multi), &queued)) {
        if (message->msg != CURLMSG_DONE || m_ended)
            continue;
        const CURLcode code = message->data.result;
        if (m_redirect) {
            finish();
        } else if (!m_stoppedBecause.isEmpty()) {
            fail(m_stoppedBecause);
        } else if (code == CURLE_OK) {
            long status = 0;
            curl().easy_getinfo(easyOf(m_easy), CURLINFO_RESPONSE_CODE, &status);
            m_result.status = int(status);
            m_result.reason = m_head.status().reason;
            finish();
        } else {
            const QString detail = QString::fromUtf8(m_errorBuffer).trimmed();
            const QString text = detail.isEmpty() ? QString::fromUtf8(curl().easy_strerror(code)) : detail;
            switch (code) {
            case CURLE_OPERATION_TIMEDOUT:
                // A connection or transfer past its time; a transfer too slow keeps libcurl's word.
                fail(detail.startsWith(QLatin1String("Operation too slow")) ? detail
                                                                             : QStringLiteral("Operation timed out"));
                break;
            case CURLE_COULDNT_RESOLVE_HOST:
                fail(QStringLiteral("Host %1 not found").arg(m_url.host()));
                break;
            case CURLE_COULDNT_CONNECT: {
                long osError = 0;
                curl().easy_getinfo(easyOf(m_easy), CURLINFO_OS_ERRNO, &osError);
                fail(osError ? QString::fromLocal8Bit(std::strerror(int(osError))) : text);
                break;
            }
            case CURLE_FILESIZE_EXCEEDED:
                fail(m_limits.tooLargeText);
                break;
            case CURLE_PARTIAL_FILE:
                fail(m_total >= 0 ? QStringLiteral("Connection closed before the whole body arrived (%1 of %2 bytes)")
                                        .arg(m_received)
                                        .arg(m_total)
                                  : QStringLiteral("Connection closed before the last chunk of the body arrived"));
                break;
            case CURLE_PEER_FAILED_VERIFICATION:
            case CURLE_SSL_CONNECT_ERROR:
            case CURLE_SSL_CERTPROBLEM:
            case CURLE_SSL_CIPHER:
            case CURLE_SSL_CACERT_BADFILE:
            case CURLE_SSL_ISSUER_ERROR:
            case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            case CURLE_SSL_INVALIDCERTSTATUS:
                fail(QStringLiteral("SSL handshake failed: ") + text);
                break;
            default:
                fail(text);
            }
        }
    }
}

void CurlGet::fail(const QString &text)
{
    if (m_ended)
        return;
    m_result.failed = true;
    m_result.errorText = text;
    finish();
}

void CurlGet::finish()
{
    if (m_ended)
        return;
    m_ended = true;
    m_curlTimer.stop();
    m_idle.stop();
    // Never from inside a libcurl callback: finish() runs from the event
    // loop (a notifier, a timer, the observer's Cancel) after libcurl returned.
    if (m_multi && m_easy)
        curl().multi_remove_handle(multiOf(m_multi), easyOf(m_easy));
    for (auto it = m_watches.begin(); it != m_watches.end(); ++it) {
        for (QSocketNotifier *notifier : {it->read, it->write}) {
            if (notifier) {
                notifier->setEnabled(false);
                notifier->deleteLater();
            }
        }
    }
    m_watches.clear();
    if (m_quit)
        m_quit();
}
