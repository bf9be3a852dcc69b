#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>

class QAbstractSocket;
class QIODevice;

// One HTTP/1.1 GET on a connection of its own (TLS for https), run in a
// local event loop until the reply is complete, the time-out fires or the
// request is canceled. The body goes to the sink as it arrives, through one
// fixed block, so no body is ever held in memory here.
//
// The reply's framing is checked here: a body shorter than its
// Content-Length, or a chunked body whose last chunk never came, is a
// failed transfer, never a complete one. Only a body without either ends
// with the connection.
//
// Redirects are not followed: a redirect's status and Location come back
// to the caller, and its body is not read.
class HttpGet : public QObject
{
    Q_OBJECT

public:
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

    HttpGet(const QUrl &url, QIODevice &sink, int timeoutMs, Progress progress);
    ~HttpGet() override;

    Result run();
    // Ends a running request with "Operation canceled".
    void cancel();

private:
    enum class State { StatusLine, Headers, Body, ChunkSize, ChunkData, ChunkEnd, Trailer, Done };
    enum class Framing { None, Length, Chunked, UntilClose };

    void sendRequest();
    void readAvailable();
    // Consumes what it can of `data`; false once the request has ended.
    bool consume(const char *data, qint64 size);
    bool takeLine(const char *&data, qint64 &size, QByteArray &line);
    bool headersDone();
    bool writeBody(const char *data, qint64 size);
    void connectionClosed();
    void fail(const QString &text);
    void finish();

    QUrl m_url;
    QIODevice &m_sink;
    int m_timeoutMs;
    Progress m_progress;
    QAbstractSocket *m_socket = nullptr;
    QTimer m_timeout;
    QString m_sslErrors;
    std::function<void()> m_quit;

    State m_state = State::StatusLine;
    Framing m_framing = Framing::None;
    QByteArray m_line;   // a header or chunk-size line being gathered
    qint64 m_headerBytes = 0;
    qint64 m_contentLength = -1;
    qint64 m_chunkLeft = 0;
    qint64 m_received = 0;
    bool m_chunked = false;
    bool m_redirect = false;
    bool m_ended = false;
    bool m_reading = false;
    QByteArray m_block; // what one read takes from the connection
    Result m_result;
};
