#pragma once

#include "replyheaders.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>

class QIODevice;
class QSocketNotifier;

// One HTTP/1.1 GET made by libcurl, driven from the thread's Qt event loop
// through libcurl's multi-socket interface (a socket notifier per socket
// libcurl watches and one timer; no thread of ours), run in a local event
// loop until the reply is complete, fails or is canceled. libcurl does the
// framing and TLS: a body cut short of its Content-Length or last chunk,
// a malformed chunk, a header past libcurl's size limit, a certificate that
// does not verify all fail the transfer.
//
// The body goes to the sink as libcurl hands it over, through libcurl's one
// receive block; a body larger than `Limits::maxBodyBytes` fails before its
// bytes past the limit reach the sink (before any of them when the
// Content-Length already says so).
//
// Redirects are not followed here: a redirect's status and Location come
// back to the caller, and its body is not read.
class CurlGet : public QObject
{
    Q_OBJECT

public:
    struct Limits
    {
        int idleMs = 60000;        // no byte received for this long
        int deadlineMs = 3600000;  // the whole transfer, body included
        qint64 maxBodyBytes = -1;  // negative: no limit
        QString tooLargeText;      // the failure's text when a body passes it
    };

    struct Result
    {
        bool failed = false; // the transfer failed: errorText says why
        QString errorText;
        int status = 0;
        QString reason;
        QByteArray location; // of a 301, 302, 303, 307 or 308 reply
    };

    // Bytes of the body received so far and the total, negative when unknown.
    using Progress = std::function<void(qint64 received, qint64 total)>;

    CurlGet(const QUrl &url, QIODevice &sink, const Limits &limits, Progress progress);
    ~CurlGet() override;

    Result run();
    // Ends a running request with "Operation canceled". Never called from
    // inside libcurl: the observer hears of progress only between its calls.
    void cancel();

    // Certificate authorities trusted besides the system's, as PEM; empty
    // in the program. Tests add the certificate of their loopback server.
    static void setExtraCertificateAuthorities(const QByteArray &pem);

private:
    // libcurl's callbacks, static trampolines to the members below.
    static size_t onHeader(char *data, size_t size, size_t count, void *self);
    static size_t onBody(char *data, size_t size, size_t count, void *self);
    static int onSocket(void *easy, int fd, int what, void *self, void *socketData);
    static int onTimer(void *multi, long timeoutMs, void *self);

    size_t header(const char *data, size_t size);
    size_t body(const char *data, size_t size);
    void watchSocket(int fd, int what);
    // Lets libcurl act on `fd` (or on its time-outs for -1).
    void act(int fd, int events);
    void reportProgress();
    void collectResult();
    void fail(const QString &text);
    void finish();

    QUrl m_url;
    QIODevice &m_sink;
    Limits m_limits;
    Progress m_progress;
    void *m_multi = nullptr;
    void *m_easy = nullptr;
    struct Watch
    {
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
    };
    QHash<int, Watch> m_watches;
    QTimer m_curlTimer; // what libcurl asked to be woken for
    QTimer m_idle;
    char m_errorBuffer[256] = {};
    ReplyHead m_head;
    bool m_redirect = false;
    bool m_bodyStarted = false;
    qint64 m_received = 0;
    qint64 m_total = -1;
    qint64 m_reported = -1;
    bool m_reporting = false;
    bool m_ended = false;
    std::function<void()> m_quit;
    // Why our own callbacks stopped libcurl, if they did.
    QString m_stoppedBecause;
    Result m_result;
};
