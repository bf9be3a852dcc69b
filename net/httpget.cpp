/*
 * Runs one HTTP GET and writes the body into the caller's sink. run() makes the socket and
 * connects its signals, then waits in a local event loop until finish() quits it through m_quit.
 * Bytes go from readAvailable into consume, a state machine over status line, headers and body
 * framing. From there they pass to takeLine, headersDone and writeBody. Every ending goes through
 * fail() or finish(), which set m_ended once, so later signals, a cancel or the timer change
 * nothing.
 */
#include "httpget.h"

#include <QEventLoop>
#include <QIODevice>
#include <QSslError>
#include <QSslSocket>
#include <QTcpSocket>

namespace {

// This is the size of m_block, the one buffer every read reuses. One socket read takes at most
// this many bytes.
constexpr qint64 BlockBytes = 256 * 1024;
// Status line and headers together; a server sending more is not one we talk to.
constexpr qint64 MaxHeaderBytes = 64 * 1024;
// What the socket may read ahead of us from the connection.
constexpr qint64 SocketBufferBytes = 1024 * 1024;

// Only these statuses count as redirects, and only when a Location header came with them. Any
// other status is handed back with its body read.
bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

HttpGet::HttpGet(const QUrl &url, QIODevice &sink, int timeoutMs, Progress progress)
    : m_url(url), m_sink(sink), m_timeoutMs(timeoutMs), m_progress(std::move(progress))
{
    // The timer is restarted on connect, on sending the request and on each read, so it bounds the
    // silence between events, not the whole transfer.
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] { fail(QStringLiteral("Operation timed out")); });
}

HttpGet::~HttpGet()
{
    // run() creates the socket without a parent, so this object owns it. Deleting a null pointer,
    // when run() never ran, does nothing.
    delete m_socket;
}

HttpGet::Result HttpGet::run()
{
    // Only the https scheme gets TLS. Any other scheme, an empty one included, is sent as plain
    // HTTP on a TCP socket.
    const bool tls = m_url.scheme() == QLatin1String("https");
    if (tls) {
        auto *socket = new QSslSocket;
        // The certificate errors are only recorded here. The handshake failure that follows
        // reports them, joined with "; ", in place of the socket's generic text.
        connect(socket, &QSslSocket::sslErrors, this, [this](const QList<QSslError> &errors) {
            QStringList texts;
            for (const QSslError &error : errors)
                texts << error.errorString();
            m_sslErrors = texts.join(QStringLiteral("; "));
        });
        // The request is written only once the connection is usable: after the TLS handshake for
        // https, after the TCP connect otherwise.
        connect(socket, &QSslSocket::encrypted, this, &HttpGet::sendRequest);
        m_socket = socket;
    } else {
        m_socket = new QTcpSocket;
        connect(m_socket, &QTcpSocket::connected, this, &HttpGet::sendRequest);
    }
    // This bounds what waits unread in the socket to 1 MiB instead of letting it grow with the
    // body while readAvailable is busy.
    m_socket->setReadBufferSize(SocketBufferBytes);
    connect(m_socket, &QAbstractSocket::readyRead, this, &HttpGet::readAvailable);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        switch (error) {
        // A close by the server can be the normal end of a body framed by the connection, so it
        // takes the same path as disconnected instead of failing at once.
        case QAbstractSocket::RemoteHostClosedError:
            connectionClosed();
            break;
        case QAbstractSocket::HostNotFoundError:
            fail(QStringLiteral("Host %1 not found").arg(m_url.host()));
            break;
        case QAbstractSocket::ProxyAuthenticationRequiredError:
            // The proxy's 407: a status like any other.
            m_result.status = 407;
            m_result.reason = QStringLiteral("Proxy Authentication Required");
            finish();
            break;
        case QAbstractSocket::SslHandshakeFailedError:
            fail(QStringLiteral("SSL handshake failed: ")
                 + (m_sslErrors.isEmpty() ? m_socket->errorString() : m_sslErrors));
            break;
        default:
            fail(m_socket->errorString());
        }
    });
    connect(m_socket, &QAbstractSocket::disconnected, this, &HttpGet::connectionClosed);

    // finish() quits this loop through m_quit. The loop lives on run()'s stack, which is why
    // m_quit is cleared before returning.
    QEventLoop loop;
    m_quit = [&loop] { loop.quit(); };
    m_timeout.start(m_timeoutMs);
    // The URL's explicit port is used when it has one, otherwise 443 or 80 by scheme.
    const quint16 port = quint16(m_url.port(tls ? 443 : 80));
    if (tls)
        static_cast<QSslSocket *>(m_socket)->connectToHostEncrypted(m_url.host(), port);
    else
        m_socket->connectToHost(m_url.host(), port);
    // A quit() made before exec() does not stop a later exec(). So a request already ended by an
    // error signalled during the connect call must skip the loop, since its timer is stopped.
    if (!m_ended)
        loop.exec();
    m_quit = nullptr;
    return m_result;
}

// Going through fail() means a cancel after the request ended leaves the result as it was.
void HttpGet::cancel()
{
    fail(QStringLiteral("Operation canceled"));
}

void HttpGet::sendRequest()
{
    // The request target is the encoded path and query. A URL of a bare host asks for "/".
    QByteArray target = m_url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (target.isEmpty())
        target = "/";
    QByteArray host = m_url.host(QUrl::FullyEncoded).toLatin1();
    // An IPv6 literal is bracketed in the Host header and an explicit port is appended: ::1 with
    // port 8080 gives [::1]:8080.
    if (host.contains(':'))
        host = '[' + host + ']';
    if (m_url.port() != -1)
        host += ':' + QByteArray::number(m_url.port());
    // One request per connection: the server closes it after the reply.
    m_socket->write("GET " + target + " HTTP/1.1\r\nHost: " + host
                    + "\r\nUser-Agent: Mozilla/5.0\r\nConnection: close\r\n\r\n");
    // The server gets the full time-out to answer, counted from the request's writing.
    m_timeout.start(m_timeoutMs);
}

void HttpGet::readAvailable()
{
    // The observer may run the event loop (a modal progress dialog does),
    // which can signal more data while a block is still being taken apart;
    // the loop below reads that too.
    if (m_reading)
        return;
    m_reading = true;
    // The block is allocated on the first read only, then reused for every later read.
    if (m_block.isEmpty())
        m_block.resize(BlockBytes);
    const qint64 before = m_received;
    while (!m_ended) {
        const qint64 got = m_socket->read(m_block.data(), BlockBytes);
        if (got <= 0)
            break;
        m_timeout.start(m_timeoutMs);
        // Once the request has ended, consume returns false and any bytes still in the socket stay
        // unread.
        if (!consume(m_block.constData(), got))
            break;
    }
    m_reading = false;
    // Progress is told once per batch of reads, and only when body bytes arrived and nothing
    // failed. The total is known only for a Content-Length body.
    if (m_progress && !m_result.failed && m_received != before)
        m_progress(m_received, m_framing == Framing::Length ? m_contentLength : -1);
}

bool HttpGet::takeLine(const char *&data, qint64 &size, QByteArray &line)
{
    // Takes bytes up to and including the next LF. Without one, everything is taken into m_line,
    // so a line split across reads is joined on the next call.
    const char *end = static_cast<const char *>(memchr(data, '\n', size_t(size)));
    const qint64 taken = end ? end - data + 1 : size;
    m_headerBytes += taken;
    // The check comes before storing, so one header section, or one chunk's framing, never puts
    // more than MaxHeaderBytes into m_line.
    if (m_headerBytes > MaxHeaderBytes) {
        fail(QStringLiteral("The reply's headers are too long"));
        return false;
    }
    m_line.append(data, taken);
    data += taken;
    size -= taken;
    if (!end)
        return false;
    // The line comes back without its LF and any CR: "Content-Length: 5\r\n" becomes
    // "Content-Length: 5".
    line = m_line.chopped(1);
    if (line.endsWith('\r'))
        line.chop(1);
    m_line.clear();
    return true;
}

bool HttpGet::consume(const char *data, qint64 size)
{
    QByteArray line;
    while (size > 0 && !m_ended) {
        switch (m_state) {
        case State::StatusLine:
            if (!takeLine(data, size, line))
                break;
            if (line.isEmpty())
                break; // a stray blank line before the status line
            {
                // "HTTP/1.1 404 Not Found"
                const QList<QByteArray> parts = line.split(' ');
                bool number = false;
                // The second space-separated field is the status: "HTTP/1.1 404 Not Found" gives
                // 404. A line with no numeric second field is not HTTP.
                const int status = parts.value(1).toInt(&number);
                if (!line.startsWith("HTTP/") || !number || status < 100) {
                    fail(QStringLiteral("The server's reply is not HTTP"));
                    return false;
                }
                m_result.status = status;
                // The reason is whatever follows the second space; "HTTP/1.1 204" leaves it empty.
                const qsizetype reasonAt = line.indexOf(' ', line.indexOf(' ') + 1);
                m_result.reason = reasonAt < 0 ? QString() : QString::fromLatin1(line.mid(reasonAt + 1));
                // These are reset for each status line, so headers of an interim 1xx reply never
                // carry over to the final one.
                m_contentLength = -1;
                m_chunked = false;
                m_result.location.clear();
                m_state = State::Headers;
            }
            break;
        case State::Headers:
            if (!takeLine(data, size, line))
                break;
            if (line.isEmpty()) {
                if (!headersDone())
                    return false;
                break;
            }
            {
                const qsizetype colon = line.indexOf(':');
                // A line without a colon, or starting with one, is skipped, not refused.
                if (colon <= 0)
                    break;
                const QByteArray name = line.left(colon).trimmed().toLower();
                const QByteArray value = line.mid(colon + 1).trimmed();
                if (name == "content-length") {
                    bool number = false;
                    const qint64 length = value.toLongLong(&number);
                    // A repeated Content-Length is accepted only with the same value. Two
                    // different lengths fail the transfer.
                    if (!number || length < 0 || (m_contentLength >= 0 && length != m_contentLength)) {
                        fail(QStringLiteral("The reply's Content-Length is not valid"));
                        return false;
                    }
                    m_contentLength = length;
                } else if (name == "transfer-encoding") {
                    // The body is chunked only when the Transfer-Encoding value ends in chunked,
                    // compared without regard to case.
                    m_chunked = value.toLower().endsWith("chunked");
                } else if (name == "location") {
                    m_result.location = value;
                }
            }
            break;
        case State::Body: {
            // A Length body takes no more than its remainder. With Content-Length 100 and 60 bytes
            // written, a 50-byte read writes 10, finish() ends the request, and the 40 bytes after
            // it are dropped.
            const qint64 take = m_framing == Framing::Length ? qMin(size, m_contentLength - m_received) : size;
            if (!writeBody(data, take))
                return false;
            data += take;
            size -= take;
            if (m_framing == Framing::Length && m_received == m_contentLength)
                finish();
            break;
        }
        case State::ChunkSize:
            if (!takeLine(data, size, line))
                break;
            {
                // "1a2b" or "1a2b;name=value"
                bool number = false;
                // Any extension after ';' is ignored and the size is read as hex: "1a;x=y" gives
                // 26.
                const qint64 chunk = line.split(';').value(0).trimmed().toLongLong(&number, 16);
                if (!number || chunk < 0) {
                    fail(QStringLiteral("The reply's chunked body is malformed"));
                    return false;
                }
                m_chunkLeft = chunk;
                // A zero-size chunk is the last one, and trailer lines follow it.
                m_state = chunk == 0 ? State::Trailer : State::ChunkData;
                m_headerBytes = 0; // the limit is for one chunk's framing, not the body's
            }
            break;
        case State::ChunkData: {
            const qint64 take = qMin(size, m_chunkLeft);
            if (!writeBody(data, take))
                return false;
            data += take;
            size -= take;
            m_chunkLeft -= take;
            if (m_chunkLeft == 0)
                m_state = State::ChunkEnd;
            break;
        }
        case State::ChunkEnd:
            // The line ending each chunk's data is taken without its content being checked.
            if (!takeLine(data, size, line))
                break;
            m_state = State::ChunkSize;
            m_headerBytes = 0;
            break;
        case State::Trailer:
            // Trailer header lines are read and thrown away until the blank line.
            if (!takeLine(data, size, line))
                break;
            if (line.isEmpty())
                finish(); // the last chunk and its trailer: the body is whole
            break;
        case State::Done:
            return false;
        }
    }
    return !m_ended;
}

bool HttpGet::headersDone()
{
    const int status = m_result.status;
    // A 1xx other than 101 is interim, so parsing returns to the status line. m_headerBytes is not
    // reset, so interim and final headers share one limit.
    if (status < 200 && status != 101) {
        m_state = State::StatusLine; // an interim reply; the real one follows
        return true;
    }
    m_headerBytes = 0;
    // A redirect status without Location is read like any reply, body included. Location is
    // returned only for a redirect.
    m_redirect = isRedirectStatus(status) && !m_result.location.isEmpty();
    if (!m_redirect)
        m_result.location.clear();
    // These end at their headers without failing: the result keeps status and reason, and no body
    // byte is written.
    if (m_redirect || status == 204 || status == 304 || status == 101) {
        finish(); // no body, or one nobody reads
        return false;
    }
    // Chunked framing wins when a Content-Length came too.
    if (m_chunked) {
        m_framing = Framing::Chunked;
        m_state = State::ChunkSize;
    } else if (m_contentLength >= 0) {
        m_framing = Framing::Length;
        m_state = State::Body;
        // A zero length must end here, because no body byte will ever reach consume to call
        // finish().
        if (m_contentLength == 0) {
            finish();
            return false;
        }
    } else {
        m_framing = Framing::UntilClose;
        m_state = State::Body;
    }
    // An observer learns the total, when known, before any body byte arrives.
    if (m_progress)
        m_progress(0, m_framing == Framing::Length ? m_contentLength : -1);
    return true;
}

bool HttpGet::writeBody(const char *data, qint64 size)
{
    if (size <= 0)
        return true;
    // A write that returns an error uses the sink's own text. A short write without one is told as
    // a full disk or a size limit.
    const qint64 written = m_sink.write(data, size);
    if (written != size) {
        // a short write without an error is a full disk or a file-size limit
        fail(written < 0 ? m_sink.errorString()
                         : QStringLiteral("The disk is full or the file is too large."));
        return false;
    }
    // Only bytes the sink took count toward m_received, which both framing and progress read.
    m_received += size;
    return true;
}

void HttpGet::connectionClosed()
{
    if (m_ended)
        return;
    // Bytes that arrived with the close still count.
    readAvailable();
    // The bytes just read may have completed the body and ended the request.
    if (m_ended)
        return;
    // A body framed by the connection is complete at the close. Any other state means the reply
    // was cut off, and the message says where.
    if (m_state == State::Body && m_framing == Framing::UntilClose) {
        finish();
    } else if (m_state == State::StatusLine || m_state == State::Headers) {
        fail(QStringLiteral("Connection closed"));
    } else if (m_framing == Framing::Length) {
        fail(QStringLiteral("Connection closed before the whole body arrived (%1 of %2 bytes)")
                 .arg(m_received)
                 .arg(m_contentLength));
    } else {
        fail(QStringLiteral("Connection closed before the last chunk of the body arrived"));
    }
}

void HttpGet::fail(const QString &text)
{
    // Only the first ending counts: a time-out or cancel after finish() leaves the result
    // untouched.
    if (m_ended)
        return;
    m_result.failed = true;
    m_result.errorText = text;
    finish();
}

void HttpGet::finish()
{
    if (m_ended)
        return;
    m_ended = true;
    m_state = State::Done;
    m_timeout.stop();
    if (m_socket) {
        // Signals from the socket to this object are cut before abort(), so the abort's own error
        // or disconnected signals cannot re-enter.
        m_socket->disconnect(this);
        m_socket->abort();
    }
    // m_quit is null once run() has returned, so an ending after that quits nothing.
    if (m_quit)
        m_quit();
}
